#pragma once
// Bytes that grow towards their front: new bytes go before the first one, and
// a byte's distance from the end never changes.
//
// The lines of a reversed load arrive last line first, each put before the
// ones already held. Growing a block by copying touches every byte again at
// each step (about three times the text in all, each time on fresh pages).
// Instead the buffer reserves address space once (a big buffer, without
// memory behind it), and makes its end usable as the bytes arrive: nothing is
// ever copied. Fresh memory comes in large pages, one fault per 2 MiB; while
// a run of lines comes in, the memory just ahead of the writer can be backed
// on another processor (ReadyAhead), a few megabytes at a time so that no
// more is held than the lines need.
// Where the address space cannot be had (a limit on it, a small reservation
// outgrown), it falls back to a block moved to a larger one, grown by half.
#include <cstddef>

#include "platform/memory/BigBuffer.h"
#include "platform/memory/PageReadier.h"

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
  // Makes room for `count` bytes before the first without putting them there.
  // Raises std::bad_alloc as GrowFront does.
  void MakeRoom(std::size_t count) {
    if (HasRoom(count)) return;
    GrowFrontBeyondUsable(count);
    length_ -= count;
  }
  // Whether `count` bytes fit before the first without making room.
  bool HasRoom(std::size_t count) const { return count <= usable_ - length_; }
  // The bytes held are [End() - Length(), End()). End() may move when the
  // buffer grows; offsets from it do not.
  const char* End() const { return end_; }
  std::size_t Length() const { return length_; }
  // Drops the bytes and gives the memory back.
  void Clear();
  // While on, the room made next is backed by memory ahead of the writer on a
  // thread of its own; turning it off waits for that thread.
  void ReadyAhead(bool on) noexcept;
  // How far ahead of the bytes held memory is backed at most.
  static constexpr std::size_t ReadyAheadLimit = std::size_t{8} << 20;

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
  bool readyAhead_ = false;
  TPageReadier readier_;  // last: stopped before the bytes go
};

}  // namespace vcl
