// The readier backs pages on its own thread without changing a byte, and
// its thread is gone once Stop returns.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memory/BigBuffer.h"
#include "platform/memory/PageReadier.h"

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// Pages of the range that hold memory.
std::size_t ResidentBytes(const char* at, std::size_t size) {
  const std::size_t page = 4096;
  std::vector<unsigned char> resident(size / page);
  if (::mincore(const_cast<char*>(at), size, resident.data()) != 0) return 0;
  std::size_t count = 0;
  for (unsigned char r : resident) count += r & 1;
  return count * page;
}

TEST(PageReadier, BacksTheRangeAndKeepsItsBytes) {
  if (!vcl::TPageReadier::Worthwhile()) GTEST_SKIP() << "one processor: no readier is started";
  vcl::TBigBuffer buffer = vcl::TBigBuffer::Reserve(16 * MiB, vcl::TNewBytes::Overwritten);
  buffer.Resize(16 * MiB);
  // The owner's bytes, written before and while the range is readied.
  std::memset(buffer.Data(), 'a', MiB);
  vcl::TPageReadier readier;
  readier.Ready(buffer.Data(), 16 * MiB);
  std::memset(buffer.Data() + MiB, 'b', MiB);
  // Stop drops what is left: wait for the work first, as a slow machine may need.
  for (int i = 0; i < 2000 && readier.ReadiedBytes() < 16 * MiB; ++i) ::usleep(1000);
  readier.Stop();
  EXPECT_EQ(readier.ReadiedBytes(), 16 * MiB);
  EXPECT_EQ(ResidentBytes(buffer.Data(), 16 * MiB), 16 * MiB);
  for (std::size_t i = 0; i < 16 * MiB; i += 4096)
    ASSERT_EQ(buffer.Data()[i], i < MiB ? 'a' : i < 2 * MiB ? 'b' : '\0') << "offset " << i;
}

TEST(PageReadier, StopEndsTheWorkAndANewRangeStartsItAgain) {
  vcl::TBigBuffer buffer = vcl::TBigBuffer::Reserve(64 * MiB, vcl::TNewBytes::Overwritten);
  buffer.Resize(64 * MiB);
  vcl::TPageReadier readier;
  readier.Ready(buffer.Data(), 64 * MiB);
  readier.Stop();  // returns with the thread joined, however far it got
  const std::size_t afterStop = readier.ReadiedBytes();
  EXPECT_LE(afterStop, 64 * MiB);
  ::usleep(20000);
  EXPECT_EQ(readier.ReadiedBytes(), afterStop);  // nothing runs on
  readier.Ready(buffer.Data(), 2 * MiB);
  for (int i = 0; i < 2000 && readier.ReadiedBytes() < afterStop + 2 * MiB; ++i) ::usleep(1000);
  readier.Stop();
  if (vcl::TPageReadier::Worthwhile()) {
    EXPECT_EQ(readier.ReadiedBytes(), afterStop + 2 * MiB);
  }
}

TEST(PageReadier, OffWhenNotAllowed) {
  vcl::TPageReadier::Allow(false);
  EXPECT_FALSE(vcl::TPageReadier::Worthwhile());
  vcl::TPageReadier::Allow(true);
}

}  // namespace
