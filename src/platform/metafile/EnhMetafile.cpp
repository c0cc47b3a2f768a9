#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/ByteReader.h"
#include "platform/metafile/MetafileData.h"
#include "platform/metafile/PaletteRecords.h"
#include "platform/metafile/RecordTypes.h"

namespace vcl {

namespace {

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return TByteReader::Load<std::uint32_t>(bytes.data() + offset);
}
std::int32_t I32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return TByteReader::Load<std::int32_t>(bytes.data() + offset);
}

// Walks the record envelopes up to the end record and gives where that begins;
// none when one is malformed or there is no end record.
std::optional<std::size_t> EndRecord(const std::vector<std::uint8_t>& bytes, std::size_t total) {
  std::size_t pos = 0;
  while (total - pos >= 8) {
    std::uint32_t type = U32At(bytes, pos);
    std::uint32_t size = U32At(bytes, pos + 4);
    if (size < 8 || size % 4 != 0 || size > total - pos) return std::nullopt;
    if (type == emr::Eof) return pos;
    pos += size;
  }
  return std::nullopt;
}

// The metafile's own palette, kept in its end record: type, size, entry count,
// the entries' offset from the record's start, the entries, then the size
// again. Entries outside the record, or more than a palette holds, give none.
std::vector<TRGBQuad> EndRecordPalette(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  const TRecordView eof(bytes.data() + at, U32At(bytes, at + 4));
  const std::uint32_t count = eof.U32(8), offset = eof.U32(12);
  if (count == 0 || eof.Size() < 4) return {};
  const TRecordView entries(eof.Data(), eof.Size() - 4);
  return ReadPaletteEntries(entries, offset, count).value_or(std::vector<TRGBQuad>{});
}

}  // namespace

int HundredthsMmToPixels(std::int64_t value) {
  // 96 pixels per 2540 hundredths of a millimetre, rounded half away from zero.
  double pixels = std::round(static_cast<double>(value) * 96.0 / 2540.0);
  pixels = std::clamp(pixels, static_cast<double>(std::numeric_limits<int>::min()),
                      static_cast<double>(std::numeric_limits<int>::max()));
  return static_cast<int>(pixels);
}

int TMetafileData::Width() const {
  return HundredthsMmToPixels(static_cast<std::int64_t>(frame_.Right) - frame_.Left);
}

int TMetafileData::Height() const {
  return HundredthsMmToPixels(static_cast<std::int64_t>(frame_.Bottom) - frame_.Top);
}

std::unique_ptr<TMetafileData> TMetafileData::SetEnhMetaFileBits(std::vector<std::uint8_t> bytes) {
  if (bytes.size() < 100) return nullptr;
  if (U32At(bytes, 0) != emr::Header || U32At(bytes, emr::SignatureOffset) != emr::Signature)
    return nullptr;
  std::uint32_t headerSize = U32At(bytes, 4);
  std::uint32_t total = U32At(bytes, emr::SizeOffset);
  if (total < 100 || total > bytes.size()) return nullptr;
  // Headers written before the pixel-format fields existed take 88 bytes.
  if (headerSize < emr::MinimumHeaderRecord || headerSize % 4 != 0 || headerSize > total)
    return nullptr;
  const std::optional<std::size_t> end = EndRecord(bytes, total);
  if (!end) return nullptr;

  std::unique_ptr<TMetafileData> result(new TMetafileData);
  result->format_ = TMetafileFormat::Enhanced;
  result->frame_ = {I32At(bytes, 24), I32At(bytes, 28), I32At(bytes, 32), I32At(bytes, 36)};
  result->recordBytes_ = total;
  result->palette_ = EndRecordPalette(bytes, *end);
  result->bytes_ = std::move(bytes);
  return result;
}

}  // namespace vcl
