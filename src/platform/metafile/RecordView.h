#pragma once
// One record's bytes, and the two ways its fields are read. The fixed fields
// go through TFixedRecord, whose offsets are checked against the record's
// smallest size when the program is compiled; everything whose place or count
// the record itself gives goes through a check that can fail (Has, Value,
// TValues), so no field is ever read from outside the record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/system/ByteReader.h"

namespace vcl {

class TRecordView {
 public:
  TRecordView() = default;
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

  // A value at an offset the record gives; none when it lies outside.
  template <typename T>
  std::optional<T> Value(std::uint64_t offset) const {
    if (!Has(offset, sizeof(T))) return std::nullopt;
    return TByteReader::Load<T>(data_ + offset);
  }

  // The bytes from `offset` to the record's end; empty when it lies past the end.
  TRecordView Tail(std::uint64_t offset) const {
    if (offset > size_) return {};
    return {data_ + offset, size_ - static_cast<std::size_t>(offset)};
  }
  // `count` bytes at `offset`; none when they do not lie inside.
  std::optional<TRecordView> Part(std::uint64_t offset, std::uint64_t count) const {
    if (!Has(offset, count)) return std::nullopt;
    return TRecordView(data_ + offset, static_cast<std::size_t>(count));
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// A record that holds at least `MinSize` bytes. Each field is named by its
// offset, and an offset whose field would end past `MinSize` does not compile:
// a reader cannot take more than the size its dispatch row checked.
template <std::size_t MinSize>
class TFixedRecord {
 public:
  static constexpr std::size_t Size = MinSize;

  // None when the record is shorter than `MinSize`.
  static std::optional<TFixedRecord> Of(const TRecordView& record) {
    if (record.Size() < MinSize) return std::nullopt;
    return TFixedRecord(record);
  }
  // A record known to hold more holds this much too.
  template <std::size_t More>
    requires(More >= MinSize)
  TFixedRecord(const TFixedRecord<More>& larger) : view_(larger.View()) {}

  const TRecordView& View() const { return view_; }

  // The `Size` bytes at `At` as a record of their own (a block inside the fixed part).
  template <std::size_t At, std::size_t Size>
  TFixedRecord<Size> Part() const {
    static_assert(At + Size <= MinSize, "a fixed block must lie inside the record's smallest size");
    return TFixedRecord<Size>(view_.Tail(At));
  }

  // `count` items of `MinSize` bytes each from `offset` on, each read by
  // `read`; none when they do not all lie inside the record.
  template <typename Read>
  static auto Items(const TRecordView& record, std::uint64_t offset, std::uint64_t count, Read&& read)
      -> std::optional<std::vector<std::invoke_result_t<Read&, const TFixedRecord&>>> {
    if (!record.HasArray(offset, count, MinSize)) return std::nullopt;
    std::vector<std::invoke_result_t<Read&, const TFixedRecord&>> items;
    items.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i)
      items.push_back(read(TFixedRecord(record.Tail(offset + i * MinSize))));
    return items;
  }

  template <std::size_t At> std::uint8_t U8() const { return Load<std::uint8_t, At>(); }
  template <std::size_t At> std::uint16_t U16() const { return Load<std::uint16_t, At>(); }
  template <std::size_t At> std::int16_t I16() const { return Load<std::int16_t, At>(); }
  template <std::size_t At> std::uint32_t U32() const { return Load<std::uint32_t, At>(); }
  template <std::size_t At> std::int32_t I32() const { return Load<std::int32_t, At>(); }
  template <std::size_t At> float F32() const {
    const std::uint32_t bits = U32<At>();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  template <std::size_t>
  friend class TFixedRecord;
  explicit TFixedRecord(const TRecordView& view) : view_(view) {}

  template <typename T, std::size_t At>
  T Load() const {
    static_assert(At + sizeof(T) <= MinSize, "a fixed field must lie inside the record's smallest size");
    return TByteReader::Load<T>(view_.Data() + At);
  }

  TRecordView view_;
};

// `count` values of T, each in its own `stride` bytes, all found inside a
// record when they were made; an index below Count() reads inside it.
template <typename T>
class TValues {
 public:
  TValues() = default;
  // None when they do not all lie inside the record.
  static std::optional<TValues> At(const TRecordView& record, std::uint64_t offset, std::uint64_t count,
                                   std::size_t stride = sizeof(T)) {
    if (stride < sizeof(T) || !record.HasArray(offset, count, stride)) return std::nullopt;
    return TValues(record.Data() + offset, static_cast<std::size_t>(count), stride);
  }

  std::size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  T operator[](std::size_t i) const { return TByteReader::Load<T>(data_ + i * stride_); }

 private:
  TValues(const std::uint8_t* data, std::size_t count, std::size_t stride)
      : data_(data), count_(count), stride_(stride) {}

  const std::uint8_t* data_ = nullptr;
  std::size_t count_ = 0;
  std::size_t stride_ = sizeof(T);
};

}  // namespace vcl
