/*
 * Checks a block of bytes as an enhanced metafile and, when it passes, moves it into a
 * TMetafileData whose frame, record size and palette are already read out. Width and Height later
 * derive pixel sizes from that frame.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/MetafileData.h"
#include "platform/metafile/RecordWalk.h"

namespace vcl {

int HundredthsMmToPixels(std::int64_t value) {
  // 96 pixels per 2540 hundredths of a millimetre, rounded half away from zero.
  double pixels = std::round(static_cast<double>(value) * 96.0 / 2540.0);
  // A double outside int's range has no defined conversion to int, so the clamp must come before
  // the cast.
  pixels = std::clamp(pixels, static_cast<double>(std::numeric_limits<int>::min()),
                      static_cast<double>(std::numeric_limits<int>::max()));
  return static_cast<int>(pixels);
}

int TMetafileData::Width() const {
  // Widened before subtracting, since edges far apart could overflow 32 bits. Left 0 and Right
  // 2540 give 96 pixels.
  return HundredthsMmToPixels(static_cast<std::int64_t>(frame_.Right) - frame_.Left);
}

int TMetafileData::Height() const {
  return HundredthsMmToPixels(static_cast<std::int64_t>(frame_.Bottom) - frame_.Top);
}

std::unique_ptr<TMetafileData> TMetafileData::SetEnhMetaFileBits(std::vector<std::uint8_t> bytes) {
  if (bytes.size() < emr::HeaderBytes) return nullptr;
  // The size test above makes this view, and the unchecked dereferences below, valid.
  const TRecordView first(bytes.data(), emr::HeaderBytes);
  const emr::THeader header = emr::THeader::Read(*TFixedRecord<emr::THeader::MinSize>::Of(first));
  if (*first.Value<std::uint32_t>(0) != emr::Header || header.Signature != emr::Signature) return nullptr;
  const std::uint32_t headerSize = *first.Value<std::uint32_t>(4);
  const std::uint32_t total = header.Bytes;
  if (total < emr::HeaderBytes || total > bytes.size()) return nullptr;
  // Headers written before the pixel-format fields existed take 88 bytes.
  if (headerSize < emr::MinimumHeaderRecord || headerSize % 4 != 0 || headerSize > total) return nullptr;
  // The callback does nothing: the walk only proves that the records reach an end record within
  // total, ignoring bytes after it.
  const TWalkResult walk = WalkEnhancedRecords(bytes.data(), total, nullptr, [](std::uint32_t, const TRecordView&) {});
  if (walk.End != TWalkEnd::EndRecord) return nullptr;

  std::unique_ptr<TMetafileData> result(new TMetafileData);
  result->format_ = TMetafileFormat::Enhanced;
  result->frame_ = {header.Frame.Left, header.Frame.Top, header.Frame.Right, header.Frame.Bottom};
  result->recordBytes_ = total;
  // The metafile's own palette is kept in its end record.
  if (const auto eof = TFixedRecord<emr::TEof::MinSize>::Of(walk.EndRecord))
    result->palette_ = emr::TEof::Read(*eof).Palette;
  result->bytes_ = std::move(bytes);
  return result;
}

}  // namespace vcl
