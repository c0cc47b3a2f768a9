#include "picture/IconResource.h"

#include "platform/dib/DibHeader.h"
#include "platform/system/Exceptions.h"

namespace vcl {

namespace {

// What an icon image may hold: an info header of 40 bytes or more and pixels
// of any depth a bitmap takes, uncompressed.
constexpr TDibRules IconRules{TDibHeaderSizes::InfoOnly, TDibCompressions::Uncompressed, TDibColours::Rgb, nullptr};

[[noreturn]] void CannotMakeIcon() { throw EOutOfResources(SOutOfResources); }

// A 32-bit image whose alpha bytes are all zero was written for the mask alone.
bool AnyAlpha(const TDib& colour) {
  for (int y = 0; y < colour.Height(); ++y) {
    const std::uint8_t* p = colour.ScanLine(y);
    for (int x = 0; x < colour.Width(); ++x)
      if (p[4 * x + 3] != 0) return true;
  }
  return false;
}

TIconImage MakeFromBitmap(TMemoryDibSource& source, const TIconDirEntry& entry) {
  TDibInfo info;
  if (ReadDibInfo(source, IconRules, info) != TDibFault::None) CannotMakeIcon();
  const TDibHeader& h = info.Header;
  const int width = h.Width;
  const int height = h.Height / 2;  // the header's height counts the mask rows too
  if (width <= 0 || height <= 0) CannotMakeIcon();

  // The whole colour part must be there before any pixel memory is taken, so
  // the memory asked for never exceeds what the data holds.
  std::uint64_t colourBytes = 0;
  if (!CheckedMul(DibRowBytes(h), static_cast<std::uint64_t>(height), &colourBytes) ||
      colourBytes > source.Remaining() || colourBytes > TDib::MaxPixelBytes)
    CannotMakeIcon();
  TDib colour = MakeDib(info, width, height);
  ReadDibRows(source, colourBytes, TDibRowOrder::BottomUp, colour);
  colour.HasAlpha = h.BitCount == 32 && h.Compression == gdi::BI_RGB && AnyAlpha(colour);

  // Mask rows that the data lacks count as opaque: some writers leave the mask
  // of an image with alpha short.
  TDib mask(width, height, 1);
  ReadDibRows(source, mask.ImageBytes(), TDibRowOrder::BottomUp, mask);
  return CreateIconImage(colour, mask, entry.Width, entry.Height);
}

}  // namespace

TIconImage MakeIconImage(const std::uint8_t* file, std::size_t fileSize, const TIconDirEntry& entry) {
  std::uint64_t end = 0;
  if (!CheckedAdd(entry.ImageOffset, entry.BytesInRes, &end) || end > fileSize) CannotMakeIcon();
  const std::uint8_t* data = file + entry.ImageOffset;
  if (HasPngSignature(data, entry.BytesInRes))
    return DecodePngIcon(data, entry.BytesInRes, entry.Width, entry.Height);
  TMemoryDibSource source(data, entry.BytesInRes);
  return MakeFromBitmap(source, entry);
}

}  // namespace vcl
