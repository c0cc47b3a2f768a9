#pragma once
// A table of plain values that grows one value at a time, in a big buffer:
// the offsets of a text's line breaks, a few million of them for a big file.
// It reserves address space once, for more values than any text the program
// meets, and makes it usable as the values come, so growing copies nothing;
// only a table that outgrows that (or where the system will not give as much
// address space) moves to a larger buffer. A value is read only once pushed,
// so the room past the last value may hold anything.
#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/memory/BigBuffer.h"

namespace vcl {

template <typename T>
class TBigVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // The first reservation: a gigabyte of address space (a text of hundreds of
  // millions of lines) costs nothing until used; past it the table moves.
  static constexpr std::size_t DefaultReservation = std::size_t{1} << 30;

  // `maxCount` bounds the values the table is ever asked to hold; address
  // space for `reservation` bytes of them is asked for at the first value.
  explicit TBigVector(std::size_t maxCount = 0, std::size_t reservation = DefaultReservation)
      : maxCount_(maxCount), reservation_(reservation) {}
  TBigVector(TBigVector&& other) noexcept { swap(other); }
  TBigVector& operator=(TBigVector&& other) noexcept {
    TBigVector(std::move(other)).swap(*this);
    return *this;
  }

  void push_back(T value) {
    if (size_ == usable_) Grow(size_ + 1);
    data()[size_++] = value;
  }
  // Whether `count` more values fit the room made already.
  bool HasRoom(std::size_t count) const { return usable_ - size_ >= count; }
  // Room for `count` values in all, so that pushing them cannot fail.
  void reserve(std::size_t count) {
    if (count > usable_) Grow(count);
  }
  // Drops every value and gives the memory back.
  void clear() {
    buffer_ = TBigBuffer();
    size_ = usable_ = 0;
  }
  void swap(TBigVector& other) noexcept {
    std::swap(buffer_, other.buffer_);
    std::swap(size_, other.size_);
    std::swap(usable_, other.usable_);
    std::swap(maxCount_, other.maxCount_);
    std::swap(reservation_, other.reservation_);
  }

  T* data() { return reinterpret_cast<T*>(buffer_.Data()); }
  const T* data() const { return reinterpret_cast<const T*>(buffer_.Data()); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

 private:
  // Usable room is added a large page's worth of values at a time.
  static constexpr std::size_t Step = TBigBuffer::LargePage / sizeof(T);

  void Grow(std::size_t need) {
    if (need > maxCount_) throw std::bad_alloc();
    if (buffer_.Capacity() == 0) {
      try {
        buffer_ = TBigBuffer::Reserve(std::min(maxCount_, std::max(need, reservation_ / sizeof(T))) * sizeof(T),
                                      TNewBytes::Overwritten);
      } catch (const std::bad_alloc&) {
        // No such room at once: start with what is asked.
        buffer_ = TBigBuffer::Reserve(std::min(maxCount_, std::max(need, Step)) * sizeof(T), TNewBytes::Overwritten);
      }
    }
    if (need * sizeof(T) > buffer_.Capacity()) {
      const std::size_t count = std::min(maxCount_, std::max(need, buffer_.Capacity() / sizeof(T) * 2));
      TBigBuffer larger = TBigBuffer::Reserve(count * sizeof(T), TNewBytes::Overwritten);
      larger.Resize(size_ * sizeof(T));
      std::copy(data(), data() + size_, reinterpret_cast<T*>(larger.Data()));
      buffer_ = std::move(larger);
    }
    const std::size_t count = std::min(buffer_.Capacity() / sizeof(T), (need + Step - 1) / Step * Step);
    buffer_.Resize(count * sizeof(T));
    usable_ = count;
  }

  TBigBuffer buffer_;
  std::size_t size_ = 0;
  std::size_t usable_ = 0;
  std::size_t maxCount_ = 0;
  std::size_t reservation_ = DefaultReservation;
};

}  // namespace vcl
