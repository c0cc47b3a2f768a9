// Big buffers and the tables in them: zero bytes that nothing wrote, room
// made usable from either end, memory given back when a buffer shrinks or
// goes, and a table that keeps its values through every growth.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/memory/BigBuffer.h"
#include "platform/memory/BigVector.h"

namespace {

using vcl::TBigBuffer;
using vcl::TBigVector;

constexpr std::size_t MiB = std::size_t{1} << 20;

bool AllZero(const char* p, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (p[i] != 0) return false;
  return true;
}

// How many of the pages of [p, p + size) have memory behind them; -1 where
// the range is not mapped at all.
long ResidentPages(const char* p, std::size_t size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + page - 1) / page);
  if (::mincore(const_cast<char*>(p), size, resident.data()) != 0) return errno == ENOMEM ? -1 : -2;
  long count = 0;
  for (unsigned char r : resident) count += r & 1;
  return count;
}

struct TSizeCase {
  const char* Name;
  std::size_t Size;
};

class BigBufferSizes : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(BigBufferSizes, AllocatedBytesAreZeroAndWritableToTheLast) {
  TBigBuffer buffer = TBigBuffer::Allocate(GetParam().Size);
  ASSERT_EQ(buffer.Size(), GetParam().Size);
  ASSERT_EQ(buffer.Capacity(), GetParam().Size);
  if (buffer.Size() == 0) return;
  EXPECT_TRUE(AllZero(buffer.Data(), buffer.Size()));
  buffer.Data()[0] = 'a';
  buffer.Data()[buffer.Size() - 1] = 'z';
  EXPECT_EQ(buffer.Data()[buffer.Size() - 1], 'z');
}

INSTANTIATE_TEST_SUITE_P(Table, BigBufferSizes,
                         ::testing::Values(TSizeCase{"Empty", 0}, TSizeCase{"OnTheHeap", 100},
                                           TSizeCase{"LargestOnTheHeap", TBigBuffer::MappedFrom - 1},
                                           TSizeCase{"SmallestMapped", TBigBuffer::MappedFrom},
                                           TSizeCase{"LargePagesAndABit", 3 * MiB + 5},
                                           TSizeCase{"Forty", 40 * MiB}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The flags the system lists for the mapping that starts at `address`.
std::string MappingFlags(const void* address) {
  char start[32];
  std::snprintf(start, sizeof start, "%lx-", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)));
  std::ifstream smaps("/proc/self/smaps");
  bool found = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.rfind(start, 0) == 0) found = true;
    if (found && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return {};
}

// A mapped buffer starts on a large page, so that all of it can be backed
// by large pages, and asks the system for them ("hg").
TEST(BigBuffer, MappedBufferStartsOnALargePageAndAsksForLargePages) {
  TBigBuffer buffer = TBigBuffer::Allocate(5 * MiB);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.Data()) % TBigBuffer::LargePage, 0u);
  EXPECT_NE(MappingFlags(buffer.Data()).find(" hg"), std::string::npos) << MappingFlags(buffer.Data());
}

TEST(BigBuffer, ResizeKeepsTheBytesAndAddsZeros) {
  TBigBuffer buffer = TBigBuffer::Reserve(20 * MiB);
  EXPECT_EQ(buffer.Size(), 0u);
  buffer.Resize(3 * MiB);
  std::memset(buffer.Data(), 'x', 3 * MiB);
  buffer.Resize(9 * MiB + 1);
  EXPECT_EQ(buffer.Data()[3 * MiB - 1], 'x');
  EXPECT_TRUE(AllZero(buffer.Data() + 3 * MiB, 6 * MiB + 1));
  buffer.Resize(100);
  EXPECT_EQ(buffer.Size(), 100u);
  EXPECT_EQ(std::string(buffer.Data(), 100), std::string(100, 'x'));
}

// Shrinking gives whole large pages back at once, and the memory of a
// buffer goes back to the system when the buffer goes.
TEST(BigBuffer, MemoryGoesBackWhenShrunkAndWhenFreed) {
  const char* data = nullptr;
  {
    TBigBuffer buffer = TBigBuffer::Allocate(16 * MiB);
    data = buffer.Data();
    std::memset(buffer.Data(), 'x', buffer.Size());
    EXPECT_GT(ResidentPages(data + 8 * MiB, 8 * MiB), 0);
    buffer.Resize(5 * MiB);
    EXPECT_EQ(ResidentPages(data + 6 * MiB, 10 * MiB), 0);
    EXPECT_EQ(buffer.Data()[5 * MiB - 1], 'x');
  }
  EXPECT_EQ(ResidentPages(data, 16 * MiB), -1);  // unmapped
}

// A buffer filled from its end: bytes are made usable there and nowhere else.
TEST(BigBuffer, CommitMakesBytesAtTheEndUsable) {
  TBigBuffer buffer = TBigBuffer::Reserve(64 * MiB);
  char* end = buffer.Data() + buffer.Capacity();
  buffer.Commit(buffer.Capacity() - 100, buffer.Capacity());
  std::memcpy(end - 3, "abc", 3);
  buffer.Commit(buffer.Capacity() - 5 * MiB, buffer.Capacity());
  end[-5 * static_cast<std::ptrdiff_t>(MiB)] = 'q';
  EXPECT_EQ(std::string(end - 3, 3), "abc");
  EXPECT_TRUE(AllZero(end - 5 * MiB + 1, 5 * MiB - 4));
  EXPECT_EQ(buffer.Size(), 0u);
}

TEST(BigBuffer, RefusesWhatItCannotHoldAndKeepsItsBytes) {
  EXPECT_THROW(TBigBuffer::Reserve(SIZE_MAX / 2), std::bad_alloc);
  for (std::size_t capacity : {std::size_t{64}, 4 * MiB}) {
    TBigBuffer buffer = TBigBuffer::Reserve(capacity);
    buffer.Resize(2);
    std::memcpy(buffer.Data(), "ok", 2);
    EXPECT_THROW(buffer.Resize(capacity + 1), std::bad_alloc);
    EXPECT_THROW(buffer.Commit(0, capacity + 1), std::bad_alloc);
    ASSERT_EQ(buffer.Size(), 2u);
    EXPECT_EQ(std::string(buffer.Data(), 2), "ok");
  }
}

TEST(BigBuffer, MovingHandsTheBytesOn) {
  TBigBuffer first = TBigBuffer::Allocate(2 * MiB);
  first.Data()[7] = 'm';
  const char* data = first.Data();
  TBigBuffer second = std::move(first);
  EXPECT_EQ(first.Data(), nullptr);
  EXPECT_EQ(first.Size(), 0u);
  EXPECT_EQ(second.Data(), data);
  EXPECT_EQ(second.Data()[7], 'm');
  second = TBigBuffer::Allocate(10);
  EXPECT_EQ(second.Size(), 10u);
  EXPECT_EQ(ResidentPages(data, 2 * MiB), -1);
}

// Spares kept for the length of a test, and given back after it.
struct TKeepingSpares {
  TKeepingSpares() { TBigBuffer::KeepSpares(true); }
  ~TKeepingSpares() { TBigBuffer::KeepSpares(false); }
};

// The pages of a buffer that goes are the next buffer's: they are already
// resident when it makes its bytes usable (no fresh memory, no fault), and
// read as zero unless the owner said it overwrites them, in which case they
// are passed on as they are.
TEST(BigBufferSpares, TheNextBufferTakesThePagesOfTheLast) {
  TKeepingSpares keeping;
  const char* old = nullptr;
  {
    TBigBuffer first = TBigBuffer::Allocate(16 * MiB);
    std::memset(first.Data(), 'x', first.Size());
    old = first.Data();
  }
  EXPECT_EQ(TBigBuffer::SpareBytes(), 16 * MiB);

  TBigBuffer zeroed = TBigBuffer::Reserve(64 * MiB);
  zeroed.Resize(10 * MiB);
  EXPECT_EQ(ResidentPages(zeroed.Data(), 10 * MiB), static_cast<long>(10 * MiB / ::sysconf(_SC_PAGESIZE)));
  EXPECT_TRUE(AllZero(zeroed.Data(), 10 * MiB));
  EXPECT_EQ(TBigBuffer::SpareBytes(), 6 * MiB);

  // Filled from its end, by an owner that writes every byte.
  TBigBuffer overwritten = TBigBuffer::Reserve(64 * MiB, vcl::TNewBytes::Overwritten);
  overwritten.Commit(60 * MiB, 64 * MiB);
  char* end = overwritten.Data() + overwritten.Capacity();
  EXPECT_EQ(ResidentPages(end - 4 * MiB, 4 * MiB), static_cast<long>(4 * MiB / ::sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(end[-1], 'x');
  EXPECT_EQ(TBigBuffer::SpareBytes(), 2 * MiB);

  // Growing at its front, the buffer gets the last spares next to the bytes
  // it has, where it writes next; past the spares, fresh memory as before.
  overwritten.Commit(54 * MiB, 64 * MiB);
  EXPECT_EQ(TBigBuffer::SpareBytes(), 0u);
  EXPECT_EQ(ResidentPages(end - 6 * MiB, 2 * MiB), static_cast<long>(2 * MiB / ::sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(ResidentPages(end - 10 * MiB, 4 * MiB), 0);
  std::memset(end - 10 * MiB, 'y', 10 * MiB);
  EXPECT_EQ(ResidentPages(old, 16 * MiB), -1);  // every page moved away from where it was
}

// Only pages that hold memory become spares: room made usable but never
// written would be fresh memory to the next buffer all the same.
TEST(BigBufferSpares, OnlyPagesThatHoldMemoryAreKept) {
  TKeepingSpares keeping;
  {
    TBigBuffer buffer = TBigBuffer::Reserve(64 * MiB, vcl::TNewBytes::Overwritten);
    buffer.Resize(16 * MiB);
    std::memset(buffer.Data(), 'x', 3 * MiB);                 // the first two large pages
    std::memset(buffer.Data() + 12 * MiB, 'y', 2 * MiB);      // and a seventh
  }
  EXPECT_EQ(TBigBuffer::SpareBytes(), 6 * MiB);
}

// Spares go back to the system when released, and are not kept at all unless
// asked for.
TEST(BigBufferSpares, GoBackWhenReleasedAndAreKeptOnlyWhenAsked) {
  const char* old = nullptr;
  {
    TKeepingSpares keeping;
    {
      TBigBuffer buffer = TBigBuffer::Allocate(8 * MiB);
      std::memset(buffer.Data(), 'x', buffer.Size());
      old = buffer.Data();
    }
    EXPECT_EQ(TBigBuffer::SpareBytes(), 8 * MiB);
    EXPECT_GT(ResidentPages(old, 8 * MiB), 0);
    TBigBuffer::ReleaseSpares();
    EXPECT_EQ(TBigBuffer::SpareBytes(), 0u);
    EXPECT_EQ(ResidentPages(old, 8 * MiB), -1);
  }
  { TBigBuffer buffer = TBigBuffer::Allocate(8 * MiB); }
  EXPECT_EQ(TBigBuffer::SpareBytes(), 0u);
}

// A table that grows on spare pages, again and again, keeps what it wrote
// through every growth.
TEST(BigBufferSpares, TablesOnSparePagesKeepTheirValues) {
  TKeepingSpares keeping;
  for (int round = 0; round < 3; ++round) {
    TBigVector<std::uint32_t> table(10'000'000);
    for (std::uint32_t i = 0; i < 3'000'000; ++i) table.push_back(i ^ round);
    for (std::uint32_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], i ^ round) << "round " << round;
  }
  EXPECT_GT(TBigBuffer::SpareBytes(), 0u);
}

struct TTableCase {
  const char* Name;
  std::size_t Reservation;  // bytes asked for at the first value
};

class BigVectorGrowth : public ::testing::TestWithParam<TTableCase> {};

// Three million values one at a time, in one reservation or moving from a
// small one again and again: every value stays where it was put.
TEST_P(BigVectorGrowth, KeepsEveryValueInOrder) {
  TBigVector<std::uint32_t> table(10'000'000, GetParam().Reservation);
  for (std::uint32_t i = 0; i < 3'000'000; ++i) table.push_back(i * 7);
  ASSERT_EQ(table.size(), 3'000'000u);
  for (std::uint32_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], i * 7) << i;
  EXPECT_EQ(table.back(), 2'999'999u * 7);
  EXPECT_EQ(table.end() - table.begin(), 3'000'000);
  table.clear();
  EXPECT_TRUE(table.empty());
  table.push_back(5);
  EXPECT_EQ(table[0], 5u);
}

INSTANTIATE_TEST_SUITE_P(Table, BigVectorGrowth,
                         ::testing::Values(TTableCase{"OneReservation", TBigVector<std::uint32_t>::DefaultReservation},
                                           TTableCase{"MovesWhenOutgrown", 4096}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(BigVector, NoMoreThanItsMostValues) {
  TBigVector<std::uint32_t> table(3);
  for (std::uint32_t v : {1u, 2u, 3u}) table.push_back(v);
  EXPECT_THROW(table.push_back(4), std::bad_alloc);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[2], 3u);
  TBigVector<std::uint32_t> none;
  EXPECT_THROW(none.push_back(1), std::bad_alloc);
}

TEST(BigVector, MovingHandsTheValuesOn) {
  TBigVector<std::uint32_t> first(100);
  first.push_back(42);
  TBigVector<std::uint32_t> second = std::move(first);
  EXPECT_TRUE(first.empty());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], 42u);
  second.push_back(43);  // the most it may hold came along
  EXPECT_EQ(second.back(), 43u);
}

}  // namespace
