#pragma once
// A checked little-endian cursor over bytes held in memory. Every read can fail;
// nothing is ever read outside [data, data + size).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace vcl {

class TByteReader {
 public:
  TByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Remaining() const { return size_ - pos_; }
  std::size_t Position() const { return pos_; }
  std::size_t Size() const { return size_; }
  const std::uint8_t* Data() const { return data_; }

  // Moves to an absolute offset; false when it lies beyond the end.
  bool Seek(std::size_t offset) {
    if (offset > size_) return false;
    pos_ = offset;
    return true;
  }
  bool Skip(std::size_t count) {
    if (count > Remaining()) return false;
    pos_ += count;
    return true;
  }
  bool ReadBytes(void* out, std::size_t count) {
    if (count > Remaining()) return false;
    if (count) std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
  }
  std::optional<std::uint8_t> U8() { return Read<std::uint8_t>(); }
  std::optional<std::uint16_t> U16() { return Read<std::uint16_t>(); }
  std::optional<std::uint32_t> U32() { return Read<std::uint32_t>(); }
  std::optional<std::int16_t> I16() { return Read<std::int16_t>(); }
  std::optional<std::int32_t> I32() { return Read<std::int32_t>(); }

  // Little-endian load of a fixed-width integer at `offset` of any buffer.
  template <typename T>
  static T Load(const std::uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    return static_cast<T>(v);
  }

 private:
  template <typename T>
  std::optional<T> Read() {
    if (sizeof(T) > Remaining()) return std::nullopt;
    T v = Load<T>(data_ + pos_);
    pos_ += sizeof(T);
    return v;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Overflow-checked size arithmetic for header fields.
inline bool CheckedMul(std::uint64_t a, std::uint64_t b, std::uint64_t* out) {
  return !__builtin_mul_overflow(a, b, out);
}
inline bool CheckedAdd(std::uint64_t a, std::uint64_t b, std::uint64_t* out) {
  return !__builtin_add_overflow(a, b, out);
}

}  // namespace vcl
