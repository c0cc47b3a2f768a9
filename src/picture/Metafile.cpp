#include "picture/Metafile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture/DecodeApart.h"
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
  if (PicturesDecodedApart()) {
    LoadApart(stream);
    return;
  }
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

void TMetafile::LoadApart(TStream& stream) {
  TSealedMemory bytes = TSealedMemory::ReadRest(stream);
  const TDecoderReply reply = DecodeApart(bytes, {.Job = TDecoderJob::ReadMetafile});
  RaiseAnswerFailure(reply.Answer);
  metafile_.reset();
  apartBytes_ = std::move(bytes);
  apartWidth_ = reply.Answer.Width;
  apartHeight_ = reply.Answer.Height;
  played_ = TPlayed();
}

// A decoder plays the metafile onto a surface of the rectangle's device
// pixels, filled with what the canvas shows under a picture, so that raster
// operations meet what they meet on the canvas itself; the window copies the
// result in. The rectangle's right and bottom edges move in as below.
void TMetafile::DrawApart(TCanvas& canvas, const TRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const double scale = canvas.DeviceScale();
  const TColor background = canvas.Background();
  if (played_.Width != rect.Width() || played_.Height != rect.Height() || played_.DeviceScale != scale ||
      played_.Background != background) {
    // A play that fails is not tried again at this size: its error shows once.
    played_ = TPlayed{rect.Width(), rect.Height(), scale, background, TDib()};
    TDecoderRequest request{.Job = TDecoderJob::PlayMetafile};
    request.Width = rect.Width();
    request.Height = rect.Height();
    request.DeviceScale = scale;
    request.Background = background;
    request.Right = rect.Width() - 1;
    request.Bottom = rect.Height() - 1;
    const TDecoderReply reply = DecodeApart(apartBytes_, request);
    RaiseAnswerFailure(reply.Answer);
    TDib pixels = TakeAnswerBitmap(reply, 0);
    // The device pixels of a canvas of the rectangle's size, and nothing else.
    const auto deviceSide = [scale](int side) { return static_cast<int>(std::ceil(side * scale)); };
    if (pixels.BitsPerPixel() != 32 || pixels.Width() != deviceSide(rect.Width()) ||
        pixels.Height() != deviceSide(rect.Height()))
      throw EInvalidGraphic("The picture decoder gave an answer that is not valid");
    played_.Pixels = std::move(pixels);
  }
  canvas.DrawDevicePixels(rect, played_.Pixels);
}

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) {
  if (apartBytes_.Valid()) {
    DrawApart(canvas, rect);
    return;
  }
  if (!metafile_) return;
  canvas.PlayEnhMetaFile(*metafile_, {rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1});
}

}  // namespace vcl
