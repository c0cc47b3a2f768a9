// The buffer that grows towards its front: bytes keep their distance from the
// end through every growth, on reserved address space, on the heap, and when a
// reservation is outgrown and the bytes move to the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "platform/textpane/FrontGrowingBuffer.h"

namespace {

using vcl::TFrontGrowingBuffer;

struct TGrowthCase {
  const char* Name;
  std::size_t Reservation;
};

class FrontGrowth : public ::testing::TestWithParam<TGrowthCase> {};

// Chunks of growing sizes put at the front one after another, checked against a
// plain string after every step.
TEST_P(FrontGrowth, KeepsEveryByteInOrder) {
  TFrontGrowingBuffer buffer(GetParam().Reservation);
  std::string expected;
  for (std::size_t step = 0; step < 400; ++step) {
    std::string chunk(step * 37 % 5000, static_cast<char>('a' + step % 26));
    if (!chunk.empty()) chunk.back() = '#';
    char* front = buffer.GrowFront(chunk.size());
    if (!chunk.empty()) std::memcpy(front, chunk.data(), chunk.size());
    expected.insert(0, chunk);
    ASSERT_EQ(buffer.Length(), expected.size());
    ASSERT_EQ(std::string(buffer.End() - buffer.Length(), buffer.Length()), expected) << "step " << step;
  }
  buffer.Clear();
  EXPECT_EQ(buffer.Length(), 0u);
  // Usable again after being cleared.
  std::memcpy(buffer.GrowFront(3), "xyz", 3);
  EXPECT_EQ(std::string(buffer.End() - 3, 3), "xyz");
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrontGrowth,
    ::testing::Values(TGrowthCase{"ReservedAddressSpace", TFrontGrowingBuffer::DefaultReservation},
                      TGrowthCase{"HeapOnly", 0},
                      // About 1 MB of bytes in all: outgrows this one part way.
                      TGrowthCase{"ReservationOutgrown", 256 * 1024}),
    [](const auto& info) { return std::string(info.param.Name); });

// Tens of megabytes in line-sized pieces: many steps of the reservation made
// usable, and in one case the reservation outgrown and the bytes moved.
TEST_P(FrontGrowth, KeepsTensOfMegabytesWrittenWhilePagesAreBackedAhead) {
  std::size_t reservation = GetParam().Reservation == 256 * 1024 ? std::size_t{24} << 20 : GetParam().Reservation;
  TFrontGrowingBuffer buffer(reservation);
  const std::size_t total = std::size_t{40} << 20;
  std::size_t written = 0;
  for (std::uint32_t line = 0; written < total; ++line) {
    std::size_t size = 40 + line % 90;
    char* front = buffer.GrowFront(size);
    std::memset(front, 'a' + static_cast<int>(line % 26), size);
    std::memcpy(front, &line, sizeof line);  // each piece says which it is
    written += size;
  }
  ASSERT_EQ(buffer.Length(), written);
  // Walk from the end: the first piece written is the last in the buffer.
  const char* piece = buffer.End();
  for (std::uint32_t line = 0; piece > buffer.End() - written; ++line) {
    std::size_t size = 40 + line % 90;
    piece -= size;
    std::uint32_t said = 0;
    std::memcpy(&said, piece, sizeof said);
    ASSERT_EQ(said, line);
    ASSERT_EQ(piece[size - 1], 'a' + static_cast<int>(line % 26)) << "piece " << line;
  }
  buffer.Clear();
  std::memcpy(buffer.GrowFront(2), "ok", 2);
  EXPECT_EQ(std::string(buffer.End() - 2, 2), "ok");
}

std::size_t ThreadsOfThisProcess() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Texts that grow past a megabyte, one after another, cleared in between:
// loads one after another leave no threads behind.
TEST(FrontGrowingBuffer, LeavesNoThreadBehindAcrossTexts) {
  const std::size_t before = ThreadsOfThisProcess();
  {
    TFrontGrowingBuffer buffer;
    for (int text = 0; text < 5; ++text) {
      for (int piece = 0; piece < 40; ++piece) std::memset(buffer.GrowFront(64 * 1024), 'x', 64 * 1024);
      EXPECT_LE(ThreadsOfThisProcess(), before + 1) << "text " << text;
      buffer.Clear();
      EXPECT_EQ(ThreadsOfThisProcess(), before) << "text " << text;
    }
    std::memset(buffer.GrowFront(std::size_t{3} << 20), 'y', std::size_t{3} << 20);
  }
  EXPECT_EQ(ThreadsOfThisProcess(), before);
}

// Readied ahead, the memory backed stays within a few megabytes of the
// bytes written, and turning it off, or clearing, leaves no thread behind.
TEST(FrontGrowingBuffer, ReadiedAheadHoldsLittleMoreAndLeavesNoThreadBehind) {
  const std::size_t before = ThreadsOfThisProcess();
  constexpr std::size_t MiB = std::size_t{1} << 20;
  {
    TFrontGrowingBuffer buffer(std::size_t{256} << 20);
    for (int text = 0; text < 2; ++text) {
      buffer.ReadyAhead(true);
      for (int piece = 0; piece < 48 * 16; ++piece) std::memset(buffer.GrowFront(64 * 1024), 'x', 64 * 1024);
      EXPECT_LE(ThreadsOfThisProcess(), before + 1) << "text " << text;
      if (text == 0) {
        buffer.ReadyAhead(false);
      } else {
        buffer.Clear();
      }
      EXPECT_EQ(ThreadsOfThisProcess(), before) << "text " << text;
    }
    buffer.ReadyAhead(true);
    std::memset(buffer.GrowFront(48 * MiB), 'y', 48 * MiB);
    buffer.ReadyAhead(false);
    // Pages that hold memory below the bytes: at most the limit and a large page.
    const char* front = buffer.End() - buffer.Length();
    const std::size_t below = TFrontGrowingBuffer::ReadyAheadLimit + 4 * MiB;
    std::vector<unsigned char> resident(below / 4096);
    ASSERT_EQ(::mincore(const_cast<char*>(front - below), below, resident.data()), 0);
    std::size_t held = 0;
    for (unsigned char r : resident) held += (r & 1) * 4096;
    EXPECT_LE(held, TFrontGrowingBuffer::ReadyAheadLimit + 2 * MiB);
  }
  EXPECT_EQ(ThreadsOfThisProcess(), before);
}

TEST(FrontGrowingBuffer, ImpossibleSizeRaisesAndKeepsBytes) {
  TFrontGrowingBuffer buffer;
  std::memcpy(buffer.GrowFront(2), "ok", 2);
  EXPECT_THROW(buffer.GrowFront(SIZE_MAX), std::bad_alloc);
  ASSERT_EQ(buffer.Length(), 2u);
  EXPECT_EQ(std::string(buffer.End() - 2, 2), "ok");
}

}  // namespace
