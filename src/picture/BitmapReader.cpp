#include "picture/BitmapReader.h"

#include <algorithm>
#include <cstdint>

#include "platform/dib/DibHeader.h"
#include "platform/dib/DibRle.h"
#include "platform/memory/BigBuffer.h"
#include "platform/system/ByteReader.h"
#include "platform/system/Exceptions.h"

namespace vcl {

namespace {

constexpr const char* SInvalidBitmap = "Bitmap image is not valid";

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(SInvalidBitmap); }

// What a bitmap file may hold: every header size (those of 16 to 39 bytes read
// as far as they go), run-length data, a colour table of colours.
constexpr TDibRules FileRules{TDibHeaderSizes::Any, TDibCompressions::RunLength, TDibColours::Rgb, nullptr};

constexpr std::size_t FileHeaderBytes = 2 + 4 + 2 + 2 + 4;  // type, size, two reserved, pixel offset
static_assert(FileHeaderBytes == 14);

// A fault of the one reader as the bitmap kind reports it.
void Check(TDibFault fault) {
  if (fault == TDibFault::Missing) throw EReadError(SReadError);
  if (fault == TDibFault::NotValid) InvalidBitmap();
}

// The pixel-data offset of the 14-byte file header, after checking its "BM".
std::uint32_t ReadFileHeader(TStream& stream) {
  std::uint8_t bytes[FileHeaderBytes];
  stream.ReadBuffer(bytes, sizeof bytes);
  TByteReader r(bytes, sizeof bytes);
  std::uint16_t type = r.U16().value();  // "BM"
  r.Skip(4 + 2 + 2);                     // file size and reserved words: unused
  std::uint32_t offBits = r.U32().value();
  if (type != ('B' | ('M' << 8))) InvalidBitmap();
  return offBits;
}

void ReadRunLengthData(TDibSource& source, std::uint64_t size, TDib& dib) {
  const std::uint64_t wanted = std::min(size, source.Remaining());
  TBigBuffer data = TBigBuffer::Allocate(static_cast<std::size_t>(wanted));
  auto* bytes = reinterpret_cast<std::uint8_t*>(data.Data());
  DecodeRle(bytes, source.ReadSome(bytes, data.Size()), dib);
}

}  // namespace

TDib ReadBitmapFile(TStream& stream) {
  const std::int64_t start = stream.Position();
  TStreamDibSource source(stream);
  if (source.Remaining() == 0) return TDib();

  const std::uint32_t offBits = ReadFileHeader(stream);
  TDibInfo info;
  Check(ReadDibHeader(source, FileRules.HeaderSizes, info.Header));
  // Planes are checked before the masks and colour table are read: a file
  // that fails both gives the planes' error.
  if (info.Header.Planes != 1) InvalidBitmap();
  Check(ReadDibColourTable(source, FileRules, info));
  if (!DibShowable(info.Header, FileRules.Compressions)) InvalidBitmap();

  const TDibHeader& h = info.Header;
  const int height = h.TopDown() ? -h.Height : h.Height;
  TDib dib = MakeDib(info, h.Width, height);  // refuses pixel memory over the limit
  if (dib.Empty()) return dib;

  // The pixels start where the file header says. An offset that points back into
  // the headers or the colour table is taken as "right after the table", where
  // writers that leave the field zero put them; one past the end leaves no pixels.
  const std::int64_t tableEnd = stream.Position();
  const std::int64_t dataAt = std::max(start + static_cast<std::int64_t>(offBits), tableEnd);
  if (dataAt >= stream.Size()) return dib;
  stream.SetPosition(dataAt);

  std::uint64_t size = h.SizeImage;
  if (size == 0 && !CheckedMul(dib.RowBytes(), static_cast<std::uint64_t>(height), &size)) size = UINT64_MAX;
  if (h.Compression == gdi::BI_RLE8 || h.Compression == gdi::BI_RLE4)
    ReadRunLengthData(source, size, dib);
  else
    ReadDibRows(source, size, h.TopDown() ? TDibRowOrder::TopDown : TDibRowOrder::BottomUp, dib);
  return dib;
}

}  // namespace vcl
