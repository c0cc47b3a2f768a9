#pragma once
// One record's bytes with checked little-endian field access: a field that lies
// outside the record reads as zero, and Has() tells whether a span is inside.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/ByteReader.h"

namespace vcl {

class TRecordView {
 public:
  TRecordView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t Size() const { return size_; }
  const std::uint8_t* Data() const { return data_; }

  // Whether [offset, offset + count) lies inside the record, without overflow.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    std::uint64_t end = 0;
    return CheckedAdd(offset, count, &end) && end <= size_;
  }
  // Whether `count` items of `itemSize` bytes fit at `offset`.
  bool HasArray(std::uint64_t offset, std::uint64_t count, std::uint64_t itemSize) const {
    std::uint64_t bytes = 0;
    return CheckedMul(count, itemSize, &bytes) && Has(offset, bytes);
  }

  std::uint8_t U8(std::size_t offset) const { return Get<std::uint8_t>(offset); }
  std::uint16_t U16(std::size_t offset) const { return Get<std::uint16_t>(offset); }
  std::int16_t I16(std::size_t offset) const { return Get<std::int16_t>(offset); }
  std::uint32_t U32(std::size_t offset) const { return Get<std::uint32_t>(offset); }
  std::int32_t I32(std::size_t offset) const { return Get<std::int32_t>(offset); }
  float F32(std::size_t offset) const {
    std::uint32_t bits = U32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  template <typename T>
  T Get(std::size_t offset) const {
    return Has(offset, sizeof(T)) ? TByteReader::Load<T>(data_ + offset) : T{0};
  }

  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace vcl
