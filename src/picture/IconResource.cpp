#include "picture/IconResource.h"

#include <cstring>

#include "platform/ByteReader.h"
#include "platform/Exceptions.h"
#include "platform/IconImage.h"

namespace vcl {

namespace {

// The 40-byte info header at the start of a bitmap image. Its height counts the
// colour rows and the mask rows together.
struct TIconInfoHeader {
  std::uint32_t Size;
  std::int32_t Width;
  std::int32_t Height;
  std::uint16_t Planes;
  std::uint16_t BitCount;
  std::uint32_t Compression;
  std::uint32_t SizeImage;
  std::int32_t XPelsPerMeter;
  std::int32_t YPelsPerMeter;
  std::uint32_t ClrUsed;
  std::uint32_t ClrImportant;
};
static_assert(sizeof(TIconInfoHeader) == 40);
constexpr std::uint32_t kInfoHeaderSize = 40;

[[noreturn]] void CannotMakeIcon() { throw EOutOfResources(SOutOfResources); }

template <typename T>
T Need(std::optional<T> value) {
  if (!value) CannotMakeIcon();
  return *value;
}

TIconInfoHeader ReadInfoHeader(TByteReader& reader) {
  TIconInfoHeader h{};
  h.Size = Need(reader.U32());
  h.Width = Need(reader.I32());
  h.Height = Need(reader.I32());
  h.Planes = Need(reader.U16());
  h.BitCount = Need(reader.U16());
  h.Compression = Need(reader.U32());
  h.SizeImage = Need(reader.U32());
  h.XPelsPerMeter = Need(reader.I32());
  h.YPelsPerMeter = Need(reader.I32());
  h.ClrUsed = Need(reader.U32());
  h.ClrImportant = Need(reader.U32());
  // Later, longer headers keep these fields first; their extra fields are skipped.
  if (h.Size < kInfoHeaderSize || !reader.Skip(h.Size - kInfoHeaderSize)) CannotMakeIcon();
  return h;
}

// `rows` rows of `rowBytes` each, stored bottom row first, into the bitmap,
// whose rows run top first. Rows the data lacks stay zero when `partial`.
void ReadRows(TByteReader& reader, TDib& dib, std::size_t rowBytes, bool partial) {
  for (int row = dib.Height() - 1; row >= 0; --row) {
    if (!reader.ReadBytes(dib.ScanLine(row), rowBytes)) {
      if (partial) return;
      CannotMakeIcon();
    }
  }
}

TDib MakeFromBitmap(TByteReader& reader, const TIconDirEntry& entry) {
  const TIconInfoHeader header = ReadInfoHeader(reader);
  const int width = header.Width;
  const int height = header.Height / 2;  // the other half is the mask
  if (width <= 0 || height <= 0) CannotMakeIcon();
  if (header.Compression != 0) CannotMakeIcon();
  const int bpp = header.BitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) CannotMakeIcon();

  // The whole colour part must be there before any pixel memory is taken, so
  // the memory asked for never exceeds what the file holds.
  const std::size_t rowBytes = TDib::RowBytesFor(width, bpp);
  std::uint64_t colourBytes = 0;
  if (!CheckedMul(rowBytes, static_cast<std::uint64_t>(height), &colourBytes) ||
      colourBytes > reader.Remaining() || colourBytes > TDib::MaxPixelBytes)
    CannotMakeIcon();

  TDib colour(width, height, bpp);
  if (bpp <= 8) {
    // 2, 16 or 256 entries; a colours-used value within that range gives fewer.
    std::uint32_t entries = std::uint32_t{1} << bpp;
    if (header.ClrUsed > 0 && header.ClrUsed < entries) entries = header.ClrUsed;
    colour.Palette.resize(entries);
    for (TRGBQuad& quad : colour.Palette) {
      quad.Blue = Need(reader.U8());
      quad.Green = Need(reader.U8());
      quad.Red = Need(reader.U8());
      quad.Reserved = Need(reader.U8());
    }
    if (colourBytes > reader.Remaining()) CannotMakeIcon();
  }
  ReadRows(reader, colour, rowBytes, /*partial=*/false);

  if (bpp == 32) {
    // A 32-bit image whose alpha bytes are all zero was written for the mask alone.
    for (int y = 0; y < height && !colour.HasAlpha; ++y) {
      const std::uint8_t* p = colour.ScanLine(y);
      for (int x = 0; x < width; ++x)
        if (p[4 * x + 3] != 0) { colour.HasAlpha = true; break; }
    }
  }

  // Mask rows that the data lacks count as opaque: some writers leave the mask
  // of an image with alpha short.
  TDib mask(width, height, 1);
  ReadRows(reader, mask, TDib::RowBytesFor(width, 1), /*partial=*/true);
  return CreateIconImage(colour, mask, entry.Width, entry.Height);
}

}  // namespace

TDib MakeIconImage(const std::uint8_t* file, std::size_t fileSize, const TIconDirEntry& entry) {
  std::uint64_t end = 0;
  if (!CheckedAdd(entry.ImageOffset, entry.BytesInRes, &end) || end > fileSize) CannotMakeIcon();
  const std::uint8_t* data = file + entry.ImageOffset;
  if (HasPngSignature(data, entry.BytesInRes))
    return DecodePngIcon(data, entry.BytesInRes, entry.Width, entry.Height);
  TByteReader reader(data, entry.BytesInRes);
  return MakeFromBitmap(reader, entry);
}

}  // namespace vcl
