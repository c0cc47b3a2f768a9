#include <cstdlib>

#include "platform/ByteReader.h"
#include "platform/metafile/MetafileData.h"
#include "platform/metafile/RecordTypes.h"

namespace vcl {

namespace {

struct TWindowSeen {
  bool HasExtent = false;
  int ExtentX = 0, ExtentY = 0;
};

// Walks the record envelopes up to the end record or the end of the data;
// false when a record is shorter than 3 words or reaches past the data.
bool RecordsAreSound(const std::vector<std::uint8_t>& bytes, TWindowSeen* window) {
  std::size_t pos = meta::HeaderBytes;
  const std::size_t total = bytes.size();
  while (pos < total) {
    if (total - pos < meta::RecordHeaderBytes) return false;
    const std::uint8_t* p = bytes.data() + pos;
    std::uint64_t words = TByteReader::Load<std::uint32_t>(p);
    std::uint16_t function = TByteReader::Load<std::uint16_t>(p + 4);
    if (words < 3 || words * 2 > total - pos) return false;
    if (function == meta::Eof) return true;
    if (function == meta::SetWindowExt && words >= 5 && !window->HasExtent) {
      window->HasExtent = true;
      window->ExtentY = TByteReader::Load<std::int16_t>(p + 6);
      window->ExtentX = TByteReader::Load<std::int16_t>(p + 8);
    }
    pos += static_cast<std::size_t>(words * 2);
  }
  return true;
}

std::int64_t Span(int from, int to) { return std::llabs(static_cast<std::int64_t>(to) - from); }

}  // namespace

std::unique_ptr<TMetafileData> TMetafileData::SetWinMetaFileBits(std::vector<std::uint8_t> wmfBytes,
                                                               int hintWidth, int hintHeight,
                                                               const TPlaceableInfo* placeable) {
  if (wmfBytes.size() < meta::HeaderBytes) return nullptr;
  const std::uint8_t* h = wmfBytes.data();
  std::uint16_t type = TByteReader::Load<std::uint16_t>(h);
  std::uint16_t headerWords = TByteReader::Load<std::uint16_t>(h + 2);
  std::uint16_t version = TByteReader::Load<std::uint16_t>(h + 4);
  if ((type != 1 && type != 2) || headerWords != 9) return nullptr;
  if (version != 0x0100 && version != 0x0300) return nullptr;
  TWindowSeen window;
  if (!RecordsAreSound(wmfBytes, &window)) return nullptr;

  std::unique_ptr<TMetafileData> result(new TMetafileData);
  result->format_ = TMetafileFormat::Windows;
  result->objectCount_ = TByteReader::Load<std::uint16_t>(h + 10);

  const bool hasBox = placeable && placeable->UnitsPerInch > 0 &&
                      Span(placeable->BoundingBox.Left, placeable->BoundingBox.Right) > 0 &&
                      Span(placeable->BoundingBox.Top, placeable->BoundingBox.Bottom) > 0;
  std::int64_t frameWidth = 0, frameHeight = 0;
  if (hintWidth > 0 && hintHeight > 0) {
    frameWidth = hintWidth;
    frameHeight = hintHeight;
  } else if (hasBox) {
    // The bounding box over the units per inch: its size in hundredths of a millimetre.
    frameWidth = Span(placeable->BoundingBox.Left, placeable->BoundingBox.Right) * 2540 /
                 placeable->UnitsPerInch;
    frameHeight = Span(placeable->BoundingBox.Top, placeable->BoundingBox.Bottom) * 2540 /
                  placeable->UnitsPerInch;
  } else if (window.HasExtent) {
    // Without a placeable header a logical unit counts as a pixel at 96 dpi.
    frameWidth = std::llabs(window.ExtentX) * 2540 / 96;
    frameHeight = std::llabs(window.ExtentY) * 2540 / 96;
  }
  // Every term above is a 16-bit value times 2540 at most: it fits an int.
  result->frame_ = {0, 0, static_cast<int>(frameWidth), static_cast<int>(frameHeight)};

  if (hasBox) {
    result->defaultWindow_ = placeable->BoundingBox;
  } else {
    result->defaultWindow_ = {0, 0, HundredthsMmToPixels(frameWidth), HundredthsMmToPixels(frameHeight)};
  }
  result->recordBytes_ = wmfBytes.size();
  result->bytes_ = std::move(wmfBytes);
  return result;
}

}  // namespace vcl
