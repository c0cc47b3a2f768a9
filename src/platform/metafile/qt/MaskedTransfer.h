#pragma once
// A block transfer through a monochrome mask (MaskBlt, PlgBlt), made of the
// transfers the painter already knows: each of its two raster operations
// becomes one image drawn with a plain operation, holding the operation's
// pixels where the mask selects it and, elsewhere, pixels that leave the
// target as it is (transparent for a copy, white for AND, black for OR and
// exclusive or). No pixel of the target has to be read back.
#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/metafile/qt/DibImage.h"

namespace vcl::mf {

// The mask's bits beside the source's pixels: `mask` is the part of the mask
// bitmap that a DecodeMaskDib of `requested` returned, where `requested`
// starts at the mask pixel that meets the source image's top-left pixel. An
// image of the source's size, white where the mask is 1; pixels the mask
// bitmap does not reach count as 0.
QImage AlignedMask(const TDibPart& mask, QSize size);

// One image to draw over the destination, with the raster operation to draw it by.
struct TMaskedPass {
  QImage Image;
  std::uint32_t Rop = 0;
};

// The passes of a transfer of `source` (RGB32) through `mask` (AlignedMask's)
// by the operation pair `rop4`: the foreground operation where the mask is
// 1, the background one where it is 0; none for an operation that leaves the
// target as it is. `brush` is the colour the pattern operations paint (a
// pattern brush paints its colour). Operations other than copy, AND, OR,
// exclusive or, inverse copy, merge paint, black, white, inversion and the
// pattern ones draw as copy, as BitBlt's do.
std::vector<TMaskedPass> MaskedPasses(const QImage& source, const QImage& mask, std::uint32_t rop4, QRgb brush);

}  // namespace vcl::mf
