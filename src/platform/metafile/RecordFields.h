#pragma once
// The values metafile records are made of, as both formats store them: points,
// boxes and lists of points, read from a record only where they lie inside it.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/metafile/RecordView.h"

namespace vcl {

struct TPointL {
  std::int32_t X = 0, Y = 0;
};

// Two corners, as the records give them (not normalised).
struct TRectL {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// How wide each coordinate of a point list is.
enum class TCoordinateSize : std::size_t { Long = 4, Short = 2 };

// Points stored x then y, found inside a record when the list was made.
class TPointList {
 public:
  TPointList() = default;
  // None when `count` points do not fit at `offset`.
  static std::optional<TPointList> At(const TRecordView& record, std::uint64_t offset, std::uint64_t count,
                                      TCoordinateSize size) {
    const std::size_t coordinate = static_cast<std::size_t>(size);
    if (!record.HasArray(offset, count, 2 * coordinate)) return std::nullopt;
    return TPointList(record.Data() + offset, static_cast<std::size_t>(count), size);
  }

  std::size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  TPointL operator[](std::size_t i) const {
    if (size_ == TCoordinateSize::Long) {
      const std::uint8_t* p = data_ + 8 * i;
      return {TByteReader::Load<std::int32_t>(p), TByteReader::Load<std::int32_t>(p + 4)};
    }
    const std::uint8_t* p = data_ + 4 * i;
    return {TByteReader::Load<std::int16_t>(p), TByteReader::Load<std::int16_t>(p + 2)};
  }

 private:
  TPointList(const std::uint8_t* data, std::size_t count, TCoordinateSize size)
      : data_(data), count_(count), size_(size) {}

  const std::uint8_t* data_ = nullptr;
  std::size_t count_ = 0;
  TCoordinateSize size_ = TCoordinateSize::Long;
};

}  // namespace vcl
