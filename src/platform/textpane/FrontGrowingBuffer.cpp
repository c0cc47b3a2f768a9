#include "platform/textpane/FrontGrowingBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace vcl {

namespace {

// Making room in large steps keeps the calls few; pages are only backed by
// memory once written, so a step ahead costs address space, not memory.
constexpr std::size_t MinimumCommit = std::size_t{1} << 20;

}  // namespace

TFrontGrowingBuffer::TFrontGrowingBuffer(std::size_t reservation) : reservation_(reservation) {}

char* TFrontGrowingBuffer::GrowFrontBeyondUsable(std::size_t count) {
  if (count > SIZE_MAX - length_) throw std::bad_alloc();
  const std::size_t need = length_ + count;
  if (need > usable_ && !UseMoreOfReservation(need)) GrowByMoving(need);
  length_ = need;
  return end_ - need;
}

bool TFrontGrowingBuffer::UseMoreOfReservation(std::size_t need) {
  if (!Reserve() || need > bytes_.Capacity()) return false;
  const std::size_t capacity = bytes_.Capacity();
  // Readied ahead, the room grows in steps that the memory backed ahead of
  // the writer may fill: never more than ReadyAheadLimit past what is needed.
  const std::size_t wanted =
      readyAhead_ ? std::min(capacity, std::max(need, MinimumCommit) + std::min(std::max(usable_, MinimumCommit), ReadyAheadLimit))
                  : std::min(capacity, std::max({need, usable_ * 2, MinimumCommit}));
  // Where the system will not promise the larger step, ask for what is needed.
  for (std::size_t size : {wanted, need}) {
    try {
      bytes_.Commit(capacity - size, capacity);
      usable_ = size;
      // The writer is about to write down to `need`; below it, the rest of
      // the new room is readied from its top, nearest the writer.
      if (readyAhead_ && size > need) readier_.Ready(bytes_.Data() + capacity - size, size - need);
      return true;
    } catch (const std::bad_alloc&) {
    }
  }
  throw std::bad_alloc();
}

bool TFrontGrowingBuffer::Reserve() {
  if (reserved_) return true;
  // Bytes that moved to a block of their own stay there.
  if (reservationTried_ || reservation_ == 0 || length_ > 0) return false;
  reservationTried_ = true;
  try {
    bytes_ = TBigBuffer::Reserve(reservation_, TNewBytes::Overwritten);  // every byte written as it comes
  } catch (const std::bad_alloc&) {
    return false;
  }
  reserved_ = true;
  usable_ = 0;
  end_ = bytes_.Data() + bytes_.Capacity();
  return true;
}

void TFrontGrowingBuffer::GrowByMoving(std::size_t need) {
  readier_.Stop();  // the bytes move: nothing is readied where they were
  // Grow by half: amortised constant per byte, and at most half again of the
  // bytes held in reserve.
  const std::size_t capacity = std::max({need, usable_ + usable_ / 2, std::size_t{65536}});
  TBigBuffer grown = TBigBuffer::Allocate(capacity);
  char* grownEnd = grown.Data() + capacity;
  if (length_) std::memcpy(grownEnd - length_, end_ - length_, length_);
  // A reservation outgrown hands its bytes on.
  reserved_ = false;
  bytes_ = std::move(grown);
  usable_ = capacity;
  end_ = grownEnd;
}

void TFrontGrowingBuffer::ReadyAhead(bool on) noexcept {
  readyAhead_ = on;
  if (!on) readier_.Stop();
}

void TFrontGrowingBuffer::Clear() {
  readyAhead_ = false;
  readier_.Stop();
  bytes_ = TBigBuffer();
  reserved_ = false;
  reservationTried_ = false;
  usable_ = 0;
  end_ = nullptr;
  length_ = 0;
}

}  // namespace vcl
