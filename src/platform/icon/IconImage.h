#pragma once
// Making icons: the window system's part of an icon picture. An icon here is a
// 32-bit colour bitmap and, unless the colours carry their own alpha, a 1-bit
// mask of the same size, drawn by TCanvas::DrawIcon as the system draws icons.
// Every maker raises EOutOfResources "Out of system resources" when it cannot
// make the icon: the window system gives no error code for that.
// The code is in IconImage.cpp and its neighbours in this folder.
#include <cstddef>
#include <cstdint>

#include "platform/dib/Dib.h"

namespace vcl {

// Where the mask bit is 0 the colour pixel is drawn; where it is 1 the colour
// pixel is combined with what is under it by exclusive or, so black leaves it
// as it is and white inverts it. Colours with alpha (HasAlpha) are blended by
// their alpha instead, and such an icon has no mask.
struct TIconImage {
  TDib Colour;  // 32 bits
  TDib Mask;    // 1 bit, the colour's size; empty when the colour has alpha

  int Width() const { return Colour.Width(); }
  int Height() const { return Colour.Height(); }
  bool Empty() const { return Colour.Empty(); }
};

// The system's icon size (SM_CXICON x SM_CYICON).
inline constexpr int SystemIconWidth = 32;
inline constexpr int SystemIconHeight = 32;

// How many colours the display shows: 2 to the power of its bits per pixel
// when that is 8 or less, otherwise 0, meaning unlimited.
std::uint32_t DisplayColorCount();

// An icon of width x height from a colour bitmap of any depth and its 1-bit
// mask (same size as the colour bitmap, or empty for no mask); both are scaled
// to the icon's size by repeating or dropping rows and columns. A colour
// bitmap with alpha (HasAlpha) brings its own transparency and the mask is not used.
TIconImage CreateIconImage(const TDib& colour, const TDib& mask, int width, int height);

// An icon of width x height from a PNG stream, its alpha kept. A stream that
// claims a picture larger than MaxPngIconSide on either side is refused before
// anything is decoded.
TIconImage DecodePngIcon(const std::uint8_t* data, std::size_t size, int width, int height);
inline constexpr int MaxPngIconSide = 1024;

// True when the bytes begin with the 8-byte PNG signature.
bool HasPngSignature(const std::uint8_t* data, std::size_t size);

// The standard application icon (a plain application window), 32 x 32.
TIconImage StandardApplicationIcon();

}  // namespace vcl
