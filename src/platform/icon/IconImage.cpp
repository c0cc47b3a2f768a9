#include "platform/icon/IconImage.h"

#include <cstring>
#include <vector>

#include "platform/dib/DibStretch.h"
#include "platform/system/Exceptions.h"

namespace vcl {

namespace {

bool MaskBit(const TDib& mask, int x, int y) {
  return (mask.ScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

void SetMaskBit(TDib& mask, int x, int y) {
  mask.ScanLine(y)[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
}

void StoreARGB(std::uint8_t* p, std::uint32_t argb) {
  p[0] = static_cast<std::uint8_t>(argb);
  p[1] = static_cast<std::uint8_t>(argb >> 8);
  p[2] = static_cast<std::uint8_t>(argb >> 16);
  p[3] = static_cast<std::uint8_t>(argb >> 24);
}

}  // namespace

TIconImage CreateIconImage(const TDib& colour, const TDib& mask, int width, int height) {
  // An icon the system would refuse: nothing to show, or a mask that does not
  // belong to the colour bitmap.
  if (colour.Empty() || width <= 0 || height <= 0) throw EOutOfResources(SOutOfResources);
  const bool useMask = !colour.HasAlpha && !mask.Empty();
  if (!mask.Empty() && (mask.BitsPerPixel() != 1 || mask.Width() != colour.Width() ||
                        mask.Height() != colour.Height()))
    throw EOutOfResources(SOutOfResources);

  TIconImage icon;
  icon.Colour = TDib(width, height, 32);
  icon.Colour.HasAlpha = colour.HasAlpha;
  if (useMask) icon.Mask = TDib(width, height, 1);
  // Rows and columns are dropped or repeated, each pixel taking the first of
  // the source pixels it stands for.
  const auto columns = TDibStretcher::Spans(colour.Width(), width);
  const auto rows = TDibStretcher::Spans(colour.Height(), height);
  for (int y = 0; y < height; ++y) {
    const int sy = rows[static_cast<std::size_t>(y)].First;
    std::uint8_t* out = icon.Colour.ScanLine(y);
    for (int x = 0; x < width; ++x, out += 4) {
      const int sx = columns[static_cast<std::size_t>(x)].First;
      StoreARGB(out, colour.PixelARGB(sx, sy));
      if (useMask && MaskBit(mask, sx, sy)) SetMaskBit(icon.Mask, x, y);
    }
  }
  return icon;
}

bool HasPngSignature(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

}  // namespace vcl
