/*
 * Turns the raw bytes of a Windows metafile into a TMetafileData, or gives null when the header or
 * the record walk rejects them. The header is checked first, then one pass over the records judges
 * them and picks up a fallback size. The picture's frame comes from the caller's hints, else the
 * placeable box, else that fallback, and the default window from the box or the frame. The byte
 * buffer moves into the result last, since the earlier steps read from it.
 */
#include <cstdlib>
#include <optional>

#include "platform/metafile/MetafileData.h"
#include "platform/metafile/RecordWalk.h"
#include "platform/metafile/WmfRecords.h"
#include "platform/system/ByteReader.h"

namespace vcl {

namespace {

// The first window extent the records set: what a picture without a
// placeable header measures.
std::optional<TPointL> FirstWindowExtent(const std::uint8_t* data, std::size_t total, bool* sound) {
  std::optional<TPointL> extent;
  // The callback cannot stop the walk, so it runs on after the extent is found; the verdict in
  // `sound` therefore covers the later records too.
  const TWalkResult walk = WalkWindowsRecords(data, total, nullptr, [&](std::uint16_t function, const TRecordView& r) {
    if (function != meta::SetWindowExt || extent) return;
    if (const auto fixed = TFixedRecord<meta::TPointRecord::MinSize>::Of(r))
      extent = meta::TPointRecord::Read(*fixed).Point;
  });
  *sound = walk.End != TWalkEnd::Malformed;
  return extent;
}

// Widening before the subtraction keeps extreme int values from overflowing, and the absolute
// value lets a mirrored box count by its size.
std::int64_t Span(int from, int to) { return std::llabs(static_cast<std::int64_t>(to) - from); }

}  // namespace

std::unique_ptr<TMetafileData> TMetafileData::SetWinMetaFileBits(std::vector<std::uint8_t> wmfBytes,
                                                               int hintWidth, int hintHeight,
                                                               const TPlaceableInfo* placeable) {
  // Must come before the loads below, which read the header at fixed offsets.
  if (wmfBytes.size() < meta::HeaderBytes) return nullptr;
  const std::uint8_t* h = wmfBytes.data();
  std::uint16_t type = TByteReader::Load<std::uint16_t>(h);
  std::uint16_t headerWords = TByteReader::Load<std::uint16_t>(h + 2);
  std::uint16_t version = TByteReader::Load<std::uint16_t>(h + 4);
  if ((type != 1 && type != 2) || headerWords != 9) return nullptr;
  if (version != 0x0100 && version != 0x0300) return nullptr;
  bool sound = false;
  const std::optional<TPointL> windowExtent = FirstWindowExtent(wmfBytes.data(), wmfBytes.size(), &sound);
  if (!sound) return nullptr;

  std::unique_ptr<TMetafileData> result(new TMetafileData);
  result->format_ = TMetafileFormat::Windows;
  result->objectCount_ = TByteReader::Load<std::uint16_t>(h + 10);

  // Also guards the divisions by UnitsPerInch below.
  const bool hasBox = placeable && placeable->UnitsPerInch > 0 &&
                      Span(placeable->BoundingBox.Left, placeable->BoundingBox.Right) > 0 &&
                      Span(placeable->BoundingBox.Top, placeable->BoundingBox.Bottom) > 0;
  std::int64_t frameWidth = 0, frameHeight = 0;
  // Both hints must be positive; one alone is ignored. With no source of size at all the frame
  // stays 0 by 0.
  if (hintWidth > 0 && hintHeight > 0) {
    frameWidth = hintWidth;
    frameHeight = hintHeight;
  } else if (hasBox) {
    // The bounding box over the units per inch: its size in hundredths of a millimetre.
    frameWidth = Span(placeable->BoundingBox.Left, placeable->BoundingBox.Right) * 2540 /
                 placeable->UnitsPerInch;
    // A height of 720 at 1440 units per inch gives 720 * 2540 / 1440 = 1270, half an inch.
    frameHeight = Span(placeable->BoundingBox.Top, placeable->BoundingBox.Bottom) * 2540 /
                  placeable->UnitsPerInch;
  } else if (windowExtent) {
    // Without a placeable header a logical unit counts as a pixel at 96 dpi.
    frameWidth = std::llabs(windowExtent->X) * 2540 / 96;
    frameHeight = std::llabs(windowExtent->Y) * 2540 / 96;
  }
  // Every term above is a 16-bit value times 2540 at most: it fits an int.
  result->frame_ = {0, 0, static_cast<int>(frameWidth), static_cast<int>(frameHeight)};

  if (hasBox) {
    result->defaultWindow_ = placeable->BoundingBox;
  } else {
    result->defaultWindow_ = {0, 0, HundredthsMmToPixels(frameWidth), HundredthsMmToPixels(frameHeight)};
  }
  // The size is taken before the move empties wmfBytes.
  result->recordBytes_ = wmfBytes.size();
  result->bytes_ = std::move(wmfBytes);
  return result;
}

}  // namespace vcl
