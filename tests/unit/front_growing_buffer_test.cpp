// The buffer that grows towards its front: bytes keep their distance from the
// end through every growth, on reserved address space, on the heap, and when a
// reservation is outgrown and the bytes move to the heap.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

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

TEST(FrontGrowingBuffer, ImpossibleSizeRaisesAndKeepsBytes) {
  TFrontGrowingBuffer buffer;
  std::memcpy(buffer.GrowFront(2), "ok", 2);
  EXPECT_THROW(buffer.GrowFront(SIZE_MAX), std::bad_alloc);
  ASSERT_EQ(buffer.Length(), 2u);
  EXPECT_EQ(std::string(buffer.End() - 2, 2), "ok");
}

}  // namespace
