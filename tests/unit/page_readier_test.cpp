// The readier backs pages on its own thread without changing a byte, and
// its thread is gone once Stop returns.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/memory/BigBuffer.h"
#include "platform/memory/PageReadier.h"
#include "platform/system/Streams.h"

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

// A range as an owner hands it: from its buffer's start or not, of whole
// pages or not (a file's bytes seldom are).
struct TRangeCase {
  const char* Name;
  std::size_t Offset;
  std::size_t Size;
};
void PrintTo(const TRangeCase& c, std::ostream* os) { *os << c.Name; }

class PageReadierRanges : public testing::TestWithParam<TRangeCase> {};

TEST_P(PageReadierRanges, BacksThePagesOfTheRangeAndKeepsItsBytes) {
  if (!vcl::TPageReadier::Worthwhile()) GTEST_SKIP() << "one processor: no readier is started";
  const TRangeCase& c = GetParam();
  vcl::TBigBuffer buffer = vcl::TBigBuffer::Reserve(16 * MiB, vcl::TNewBytes::Overwritten);
  buffer.Resize(16 * MiB);
  // The owner's bytes, written before and while the range is readied.
  std::memset(buffer.Data(), 'a', MiB);
  vcl::TPageReadier readier;
  readier.Ready(buffer.Data() + c.Offset, c.Size);
  std::memset(buffer.Data() + MiB, 'b', MiB);
  // The pages that hold the range's first and last bytes are whole pages.
  const std::size_t first = c.Offset / 4096 * 4096;
  const std::size_t last = (c.Offset + c.Size + 4095) / 4096 * 4096;
  // Stop drops what is left: wait for the work first, as a slow machine may need.
  for (int i = 0; i < 2000 && readier.ReadiedBytes() < last - first; ++i) ::usleep(1000);
  readier.Stop();
  EXPECT_EQ(readier.ReadiedBytes(), last - first);
  EXPECT_EQ(ResidentBytes(buffer.Data() + first, last - first), last - first);
  for (std::size_t i = 0; i < 16 * MiB; i += 4096)
    ASSERT_EQ(buffer.Data()[i], i < MiB ? 'a' : i < 2 * MiB ? 'b' : '\0') << "offset " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, PageReadierRanges,
                         testing::Values(TRangeCase{"WholeLargePages", 0, 16 * MiB},
                                         TRangeCase{"EndsInsideAPage", 0, 16 * MiB - 1},
                                         TRangeCase{"StartsInsideAPage", 100, 16 * MiB - 100},
                                         TRangeCase{"InsideOnePage", 5000, 10},
                                         TRangeCase{"NeitherEndOnAPage", 3 * MiB + 7, 9 * MiB + 4321}),
                         [](const testing::TestParamInfo<TRangeCase>& info) { return info.param.Name; });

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

TEST(PageReadier, OffWhenNotAllowedOrOnOneProcessor) {
  vcl::TPageReadier::Allow(false);
  EXPECT_FALSE(vcl::TPageReadier::Worthwhile());
  vcl::TPageReadier::Allow(true);
  // As under taskset -c 0: this thread may run on its current processor only.
  cpu_set_t all, one;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  CPU_SET(::sched_getcpu(), &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const bool onOne = vcl::TPageReadier::Worthwhile();
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_FALSE(onOne);
}

// The whole-text load's one read request into a buffer that the readier
// backs from its end meanwhile: every byte is the file's.
TEST(PageReadier, ReadIntoABufferReadiedMeanwhileHoldsTheFile) {
  char name[] = "/tmp/velmora-readier-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  std::string bytes(24 * MiB + 12345, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  const std::size_t before = vcl::TPageReadier::RangesAskedInAll();
  std::string got;
  {
    vcl::TFileStream stream(name);
    vcl::TBigBuffer buffer = stream.ReadRestToBuffer(2 * bytes.size());
    got.assign(buffer.Data(), buffer.Size());
  }
  ::unlink(name);
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes);
  if (vcl::TPageReadier::Worthwhile()) {
    EXPECT_GT(vcl::TPageReadier::RangesAskedInAll(), before);
  }
}

}  // namespace
