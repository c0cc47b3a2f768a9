#pragma once
// Bytes that grow towards their front: new bytes go before the first one, and
// a byte's distance from the end never changes.
//
// The lines of a reversed load arrive last line first, each put before the
// ones already held. Growing a block by copying touches every byte again at
// each step (about three times the text in all, each time on fresh pages).
// Instead the buffer reserves address space once (a big buffer, without
// memory behind it), and makes its end usable as the bytes arrive: nothing is
// ever copied. (Fresh memory comes in large pages, one fault per 2 MiB; a
// thread that backed pages ahead of the writer no longer gained anything.)
// Where the address space cannot be had (a limit on it, a small reservation
// outgrown), it falls back to a block moved to a larger one, grown by half.
#include <cstddef>

#include "platform/memory/BigBuffer.h"

namespace vcl {

class TFrontGrowingBuffer {
 public:
  // Address space asked for at the first growth; 0 always moves.
  static constexpr std::size_t DefaultReservation = std::size_t{1} << 32;

  explicit TFrontGrowingBuffer(std::size_t reservation = DefaultReservation);
  TFrontGrowingBuffer(const TFrontGrowingBuffer&) = delete;
  TFrontGrowingBuffer& operator=(const TFrontGrowingBuffer&) = delete;

  // Makes room for `count` bytes before the first and returns where they go.
  // Raises std::bad_alloc when no memory is left; the bytes held stay.
  char* GrowFront(std::size_t count) {
    // Lines arrive one at a time and mostly fit the room already made usable.
    if (count <= usable_ - length_) {
      length_ += count;
      return end_ - length_;
    }
    return GrowFrontBeyondUsable(count);
  }
  // The bytes held are [End() - Length(), End()). End() may move when the
  // buffer grows; offsets from it do not.
  const char* End() const { return end_; }
  std::size_t Length() const { return length_; }
  // Drops the bytes and gives the memory back.
  void Clear();

 private:
  char* GrowFrontBeyondUsable(std::size_t count);
  bool Reserve();
  bool UseMoreOfReservation(std::size_t need);
  void GrowByMoving(std::size_t need);

  std::size_t reservation_;
  bool reservationTried_ = false;
  bool reserved_ = false;     // bytes_ is the reservation, else a block grown by moving
  TBigBuffer bytes_;          // the bytes held end at its end
  std::size_t usable_ = 0;    // bytes at the end of bytes_ that may be written
  char* end_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace vcl
