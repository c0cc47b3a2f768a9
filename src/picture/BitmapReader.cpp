#include "picture/BitmapReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/DibRle.h"
#include "platform/ByteReader.h"
#include "platform/Exceptions.h"

namespace vcl {

namespace {

constexpr const char* SInvalidBitmap = "Bitmap image is not valid";

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(SInvalidBitmap); }

// Byte sizes of the fixed parts.
constexpr std::size_t FileHeaderBytes = 2 + 4 + 2 + 2 + 4;  // type, size, two reserved, pixel offset
constexpr std::uint32_t CoreHeaderBytes = 4 + 2 + 2 + 2 + 2;  // size, width, height, planes, depth
constexpr std::uint32_t InfoHeaderBytes = 4 + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 4 + 4 + 4;
constexpr std::uint32_t MasksInHeaderBytes = InfoHeaderBytes + 3 * 4;  // the 52-byte header
// The largest header in use (124 bytes); the reader keeps no field past it.
constexpr std::uint32_t LargestHeaderBytes = 124;
static_assert(FileHeaderBytes == 14 && CoreHeaderBytes == 12 && InfoHeaderBytes == 40 &&
              MasksInHeaderBytes == 52);

// Compression values.
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// The fields of an info header this reader uses; a core header fills the first
// four and leaves the rest zero.
struct TInfoHeader {
  std::uint32_t Size = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // negative: top row first
  std::uint16_t Planes = 0;
  std::uint16_t BitCount = 0;
  std::uint32_t Compression = BI_RGB;
  std::uint32_t SizeImage = 0;
  std::uint32_t ClrUsed = 0;
  std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0;
  bool Core() const { return Size == CoreHeaderBytes; }
};

std::uint64_t Remaining(const TStream& stream) {
  std::int64_t left = stream.Size() - stream.Position();
  return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

// Steps over `count` bytes of a fixed-size part; a file that lacks them is a read error.
void SkipBuffer(TStream& stream, std::uint64_t count) {
  if (count == 0) return;
  if (count > Remaining(stream)) throw EReadError(SReadError);
  stream.SetPosition(stream.Position() + static_cast<std::int64_t>(count));
}

// Reads up to `count` bytes; returns how many the stream held.
std::size_t ReadAtMost(TStream& stream, std::uint8_t* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    std::size_t n = stream.Read(out + got, count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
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

TInfoHeader ReadInfoHeader(TStream& stream) {
  std::uint8_t bytes[LargestHeaderBytes];
  stream.ReadBuffer(bytes, 4);
  TInfoHeader h;
  h.Size = TByteReader::Load<std::uint32_t>(bytes);
  if (h.Size == CoreHeaderBytes) {
    stream.ReadBuffer(bytes + 4, CoreHeaderBytes - 4);
    TByteReader r(bytes + 4, CoreHeaderBytes - 4);
    h.Width = r.U16().value();     // unsigned 16-bit
    h.Height = r.U16().value();    // unsigned 16-bit: always bottom row first
    h.Planes = r.U16().value();
    h.BitCount = r.U16().value();
    return h;
  }
  // Sizes under 40 other than the core header's belong to no header this reader
  // knows; larger ones than 124 are read up to 124 and the rest stepped over.
  if (h.Size < InfoHeaderBytes) InvalidBitmap();
  const std::uint32_t held = std::min(h.Size, LargestHeaderBytes);
  stream.ReadBuffer(bytes + 4, held - 4);
  SkipBuffer(stream, h.Size - held);
  TByteReader r(bytes + 4, held - 4);
  h.Width = r.I32().value();
  h.Height = r.I32().value();
  h.Planes = r.U16().value();
  h.BitCount = r.U16().value();
  h.Compression = r.U32().value();
  h.SizeImage = r.U32().value();
  r.Skip(4 + 4);  // pixels per metre, both ways: unused
  h.ClrUsed = r.U32().value();
  r.Skip(4);  // important colours: unused
  if (held >= MasksInHeaderBytes) {
    h.RedMask = r.U32().value();
    h.GreenMask = r.U32().value();
    h.BlueMask = r.U32().value();
  }
  return h;
}

bool HasMasks(const TInfoHeader& h) {
  return h.Compression == BI_BITFIELDS && (h.BitCount == 16 || h.BitCount == 32);
}

// A 40-byte header keeps its bit-field masks in the three words after it; so
// does any other header too short to hold them (41 to 51 bytes).
void ReadTrailingMasks(TStream& stream, TInfoHeader& h) {
  if (h.Core() || h.Size >= MasksInHeaderBytes || !HasMasks(h)) return;
  std::uint8_t bytes[12];
  stream.ReadBuffer(bytes, sizeof bytes);
  TByteReader r(bytes, sizeof bytes);
  h.RedMask = r.U32().value();
  h.GreenMask = r.U32().value();
  h.BlueMask = r.U32().value();
}

// Reads the colour table. Its entries must all be in the file, but only as many
// as the pixels can index (2, 16 or 256) are kept: a larger colours-used field
// makes the reader step over the rest, never allocate for them.
std::vector<TRGBQuad> ReadColourTable(TStream& stream, const TInfoHeader& h) {
  const bool indexed = h.BitCount == 1 || h.BitCount == 4 || h.BitCount == 8;
  std::uint64_t count = h.ClrUsed;
  if (h.Core() || count == 0) count = indexed ? (std::uint64_t{1} << h.BitCount) : 0;
  const std::uint64_t kept = indexed ? std::min(count, std::uint64_t{1} << h.BitCount) : 0;
  const std::size_t entryBytes = h.Core() ? 3 : 4;  // core entries are blue, green, red

  std::uint8_t bytes[256 * 4];
  stream.ReadBuffer(bytes, static_cast<std::size_t>(kept) * entryBytes);
  SkipBuffer(stream, (count - kept) * entryBytes);
  std::vector<TRGBQuad> table(static_cast<std::size_t>(kept));
  TByteReader r(bytes, static_cast<std::size_t>(kept) * entryBytes);
  for (TRGBQuad& q : table) {
    q.Blue = r.U8().value();
    q.Green = r.U8().value();
    q.Red = r.U8().value();
    if (entryBytes == 4) r.Skip(1);  // reserved
  }
  return table;
}

// Refuses what cannot be a picture before any pixel memory is asked for.
void CheckShowable(const TInfoHeader& h) {
  // INT_MIN has no positive height; a negative width has no meaning.
  if (h.Width < 0 || h.Height == INT_MIN) InvalidBitmap();
  switch (h.BitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: InvalidBitmap();
  }
  switch (h.Compression) {
    case BI_RGB: break;
    case BI_BITFIELDS: if (!HasMasks(h)) InvalidBitmap(); break;
    // Run-length data is bottom row first only, at the depth it encodes.
    case BI_RLE8: if (h.BitCount != 8 || h.Height < 0) InvalidBitmap(); break;
    case BI_RLE4: if (h.BitCount != 4 || h.Height < 0) InvalidBitmap(); break;
    default: InvalidBitmap();  // JPEG, PNG and the rest
  }
}

// Reads the uncompressed rows straight into the bitmap's memory. A bottom-up
// file's rows go to the end of that memory in file order and are then turned
// over, so only the rows the file holds are ever touched.
void ReadRows(TStream& stream, std::uint64_t size, bool bottomUp, TDib& dib) {
  const std::size_t rowBytes = dib.RowBytes();
  const std::size_t wanted = static_cast<std::size_t>(
      std::min({size, Remaining(stream), static_cast<std::uint64_t>(dib.ImageBytes())}));
  if (wanted == 0) return;
  if (!bottomUp) {
    ReadAtMost(stream, dib.ScanLine(0), wanted);
    return;
  }
  const int rows = static_cast<int>((wanted + rowBytes - 1) / rowBytes);
  const int first = dib.Height() - rows;
  ReadAtMost(stream, dib.ScanLine(first), wanted);
  for (int top = first, bottom = dib.Height() - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(dib.ScanLine(top), dib.ScanLine(top) + rowBytes, dib.ScanLine(bottom));
}

void ReadRunLengthData(TStream& stream, std::uint64_t size, TDib& dib) {
  const std::uint64_t wanted = std::min(size, Remaining(stream));
  std::vector<std::uint8_t> data;
  try {
    data.resize(static_cast<std::size_t>(wanted));
  } catch (const std::bad_alloc&) {
    OutOfMemoryError();
  }
  data.resize(ReadAtMost(stream, data.data(), data.size()));
  DecodeRle(data.data(), data.size(), dib);
}

}  // namespace

TDib ReadBitmapFile(TStream& stream) {
  const std::int64_t start = stream.Position();
  if (Remaining(stream) == 0) return TDib();

  const std::uint32_t offBits = ReadFileHeader(stream);
  TInfoHeader h = ReadInfoHeader(stream);
  if (h.Planes != 1) InvalidBitmap();
  ReadTrailingMasks(stream, h);
  std::vector<TRGBQuad> table = ReadColourTable(stream, h);

  CheckShowable(h);
  const int height = h.Height < 0 ? -h.Height : h.Height;
  TDib dib(h.Width, height, h.BitCount);  // refuses pixel memory over the limit
  dib.Palette = std::move(table);
  if (h.Compression == BI_BITFIELDS) {
    dib.RedMask = h.RedMask;
    dib.GreenMask = h.GreenMask;
    dib.BlueMask = h.BlueMask;
  }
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
  if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4)
    ReadRunLengthData(stream, size, dib);
  else
    ReadRows(stream, size, h.Height > 0, dib);
  return dib;
}

}  // namespace vcl
