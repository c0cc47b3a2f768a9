#include "picture/Metafile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/metafile/RecordTypes.h"
#include "platform/system/ByteReader.h"
#include "platform/system/Exceptions.h"

namespace vcl {

namespace {

constexpr const char* SInvalidMetafile = "Metafile is not valid";

std::uint32_t U32(const std::uint8_t* p) { return TByteReader::Load<std::uint32_t>(p); }
std::uint16_t U16(const std::uint8_t* p) { return TByteReader::Load<std::uint16_t>(p); }
std::int16_t I16(const std::uint8_t* p) { return TByteReader::Load<std::int16_t>(p); }

std::int64_t Remaining(const TStream& stream) { return stream.Size() - stream.Position(); }

}  // namespace

const TGraphicClassInfo TMetafile::Class{"TMetafile", nullptr, &CreateGraphic<TMetafile>};

TMetafile::TMetafile() { SetTransparent(true); }

void TMetafile::LoadFromStream(TStream& stream) {
  // The content decides, not the file's extension: a look at the first 100
  // bytes tells an enhanced metafile from a placeable one.
  const std::int64_t start = stream.Position();
  if (Remaining(stream) > static_cast<std::int64_t>(emr::HeaderBytes)) {
    std::uint8_t peek[emr::HeaderBytes];
    stream.ReadBuffer(peek, sizeof peek);
    stream.SetPosition(start);
    if (U32(peek) == emr::Header && U32(peek + emr::SignatureOffset) == emr::Signature) {
      ReadEnhanced(stream);
      return;
    }
  }
  ReadPlaceable(stream);
}

void TMetafile::ReadEnhanced(TStream& stream) {
  std::uint8_t header[emr::HeaderBytes];
  stream.ReadBuffer(header, sizeof header);
  if (U32(header + emr::SignatureOffset) != emr::Signature) throw EInvalidGraphic(SInvalidMetafile);
  const std::uint32_t size = U32(header + emr::SizeOffset);
  // A size below the header cannot describe a metafile.
  if (size < emr::HeaderBytes) throw EInvalidGraphic(SInvalidMetafile);
  // Check what the stream holds before asking for the memory the size claims.
  if (Remaining(stream) < static_cast<std::int64_t>(size - emr::HeaderBytes)) throw EReadError(SReadError);
  std::vector<std::uint8_t> bytes(size);
  std::memcpy(bytes.data(), header, sizeof header);
  stream.ReadBuffer(bytes.data() + emr::HeaderBytes, size - emr::HeaderBytes);
  auto metafile = TMetafileData::SetEnhMetaFileBits(std::move(bytes));
  if (!metafile) throw EInvalidGraphic(SInvalidMetafile);
  metafile_ = std::move(metafile);
}

// The placeable header: key, handle, bounding box (left, top, right, bottom),
// units per inch, reserved, checksum over the ten words before it.
void TMetafile::ReadPlaceable(TStream& stream) {
  if (Remaining(stream) < static_cast<std::int64_t>(meta::PlaceableBytes)) throw EInvalidGraphic(SInvalidMetafile);
  std::uint8_t header[meta::PlaceableBytes];
  stream.ReadBuffer(header, sizeof header);
  std::uint16_t checksum = 0;
  for (std::size_t i = 0; i < 10; ++i) checksum ^= U16(header + 2 * i);
  if (U32(header) != meta::PlaceableKey || U16(header + 20) != checksum) throw EInvalidGraphic(SInvalidMetafile);
  TPlaceableInfo placeable;
  placeable.BoundingBox = {I16(header + 6), I16(header + 8), I16(header + 10), I16(header + 12)};
  placeable.UnitsPerInch = U16(header + 14);

  std::vector<std::uint8_t> rest = stream.ReadRest();
  // Read in twice: the first result's frame is the size hint of the second.
  auto first = TMetafileData::SetWinMetaFileBits(rest, 0, 0, &placeable);
  if (!first) throw EInvalidGraphic(SInvalidMetafile);
  const TRect frame = first->Frame();
  auto second = TMetafileData::SetWinMetaFileBits(std::move(rest), frame.Right - frame.Left,
                                                 frame.Bottom - frame.Top, &placeable);
  if (!second) throw EInvalidGraphic(SInvalidMetafile);
  metafile_ = std::move(second);
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) {
  if (!metafile_) return;
  canvas.PlayEnhMetaFile(*metafile_, {rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1});
}

}  // namespace vcl
