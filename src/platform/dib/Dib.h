#pragma once
// Device-independent bitmaps: pixel memory in the layout of a Windows DIB section
// (rows padded to 4 bytes), stored top row first, with its colour table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/memory/BigBuffer.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

class TDib {
 public:
  // A bitmap of 0 x 0.
  TDib() = default;
  // Makes a bitmap of the given size and depth (1, 4, 8, 16, 24 or 32 bits),
  // every pixel byte zero. Pixel memory above 2 GiB, or memory the system cannot
  // give, raises EOSError "System Error.  Code: 8." with the system's text;
  // a negative size or another depth raises EInvalidGraphic "Bitmap image is not valid".
  TDib(int width, int height, int bitsPerPixel);
  // A bitmap whose rows are `bits`, colour table and masks to be set by the
  // caller; raises as above, and EInvalidGraphic when `bits` is too short.
  TDib(int width, int height, int bitsPerPixel, TBigBuffer bits);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bpp_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  std::size_t RowBytes() const { return rowBytes_; }
  std::size_t ImageBytes() const { return rowBytes_ * static_cast<std::size_t>(height_); }
  std::uint8_t* ScanLine(int row) { return Bits() + rowBytes_ * static_cast<std::size_t>(row); }
  const std::uint8_t* ScanLine(int row) const { return Bits() + rowBytes_ * static_cast<std::size_t>(row); }

  // Colour table for 1, 4 and 8 bits; an index past its end shows black.
  std::vector<TRGBQuad> Palette;
  // Channel masks for 16 and 32 bits (defaults: 5-5-5 and 8-8-8, alpha in the
  // fourth byte of 32-bit pixels).
  std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
  // Pixels whose alpha mask gives their alpha (icons, blended bitmaps);
  // otherwise the alpha bits are ignored.
  bool HasAlpha = false;

  // The colour of one pixel as 0xAARRGGBB (alpha 0xFF unless HasAlpha).
  std::uint32_t PixelARGB(int x, int y) const;
  // Converts a whole row to 0xAARRGGBB values, Width() of them, for drawing.
  void RowToARGB(int row, std::uint32_t* out) const { ConvertRow(ScanLine(row), out, 0, width_); }
  // Converts `count` pixels from pixel `first` on of a row stored in this
  // bitmap's format (depth, colour table, masks), which may lie elsewhere, as a
  // row of bits in a metafile record does.
  void ConvertRow(const std::uint8_t* bits, std::uint32_t* out, int first, int count) const;

  static std::size_t RowBytesFor(int width, int bitsPerPixel);
  // The 2 GiB limit on one bitmap's pixel memory.
  static constexpr std::uint64_t MaxPixelBytes = std::uint64_t{1} << 31;

 private:
  // The size, depth and masks checked and set; no rows yet.
  struct Adopt {};
  TDib(int width, int height, int bitsPerPixel, Adopt);

  std::uint32_t PixelAt(const std::uint8_t* row, int x) const;
  // A 16- or 32-bit pixel through the channel masks.
  std::uint32_t Masked(std::uint32_t pixel) const;

  std::uint8_t* Bits() { return reinterpret_cast<std::uint8_t*>(bits_.Data()); }
  const std::uint8_t* Bits() const { return reinterpret_cast<const std::uint8_t*>(bits_.Data()); }

  int width_ = 0, height_ = 0, bpp_ = 0;
  std::size_t rowBytes_ = 0;
  // The system's zeroed pages, backed as they are first written: a large
  // bitmap whose file holds few pixels costs little, and one whose rows are
  // all written costs no zeroing of ours.
  TBigBuffer bits_;
};

}  // namespace vcl
