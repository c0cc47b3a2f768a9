#include "platform/IconImage.h"

#include <cstring>
#include <vector>

#include "platform/Exceptions.h"

namespace vcl {

namespace {

// The source index for each of `count` destination indices when `source`
// pixels are stretched over `count`, dropping or repeating whole pixels.
std::vector<int> NearestIndices(int source, int count) {
  std::vector<int> indices(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    indices[static_cast<std::size_t>(i)] =
        static_cast<int>(static_cast<std::int64_t>(i) * source / count);
  return indices;
}

bool MaskBit(const TDib& mask, int x, int y) {
  return (mask.ScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

void StoreARGB(std::uint8_t* p, std::uint32_t argb) {
  p[0] = static_cast<std::uint8_t>(argb);
  p[1] = static_cast<std::uint8_t>(argb >> 8);
  p[2] = static_cast<std::uint8_t>(argb >> 16);
  p[3] = static_cast<std::uint8_t>(argb >> 24);
}

}  // namespace

TDib CreateIconImage(const TDib& colour, const TDib& mask, int width, int height) {
  // An icon the system would refuse: nothing to show, or a mask that does not
  // belong to the colour bitmap.
  if (colour.Empty() || width <= 0 || height <= 0) throw EOutOfResources(SOutOfResources);
  const bool useMask = !colour.HasAlpha && !mask.Empty();
  if (!mask.Empty() && (mask.BitsPerPixel() != 1 || mask.Width() != colour.Width() ||
                        mask.Height() != colour.Height()))
    throw EOutOfResources(SOutOfResources);

  TDib icon(width, height, 32);
  icon.HasAlpha = true;
  const std::vector<int> columns = NearestIndices(colour.Width(), width);
  const std::vector<int> rows = NearestIndices(colour.Height(), height);
  for (int y = 0; y < height; ++y) {
    const int sy = rows[static_cast<std::size_t>(y)];
    std::uint8_t* out = icon.ScanLine(y);
    for (int x = 0; x < width; ++x, out += 4) {
      const int sx = columns[static_cast<std::size_t>(x)];
      // A masked pixel stays 0: fully transparent. Pixels whose mask bit and
      // colour together would invert the screen show as transparent as well.
      if (useMask && MaskBit(mask, sx, sy)) continue;
      StoreARGB(out, colour.PixelARGB(sx, sy));
    }
  }
  return icon;
}

bool HasPngSignature(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

}  // namespace vcl
