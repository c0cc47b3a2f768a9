/*
 * Checks a bitmap's size and depth, adopts or allocates its pixel memory, and turns stored pixels
 * into 0xAARRGGBB values. The public constructors that take a size run the private one first, so
 * ImageBytes() is already right when the memory is measured against it or requested. Conversion
 * goes through PixelAt, which looks up the colour table at up to 8 bits and applies the channel
 * masks at 16 and 32; 24-bit rows have a loop of their own.
 */
#include "platform/dib/Dib.h"

#include <new>

#include "platform/system/Exceptions.h"
#include "platform/system/SystemErrors.h"

namespace vcl {

namespace {

// Scales a masked channel value to 0..255.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // __builtin_ctz is undefined for 0, so an absent mask must leave here.
  if (mask == 0) return 0;
  int shift = __builtin_ctz(mask);
  // 64-bit: a channel mask wider than 24 bits would overflow value * 255.
  std::uint64_t value = (pixel & mask) >> shift;
  std::uint64_t max = mask >> shift;
  // Adding max / 2 rounds to the nearest: under mask 0x7C00 max is 31, and a value of 16 gives
  // (4080 + 15) / 31 = 132.
  return static_cast<std::uint8_t>((value * 255u + max / 2) / max);
}

std::uint32_t Argb(const TRGBQuad& q) {
  return 0xFF000000u | (std::uint32_t{q.Red} << 16) | (std::uint32_t{q.Green} << 8) | q.Blue;
}

}  // namespace

std::size_t TDib::RowBytesFor(int width, int bitsPerPixel) {
  // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 3 words or 12 bytes. The
  // width must not be negative, which the constructor checks before calling.
  std::uint64_t bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitsPerPixel);
  return static_cast<std::size_t>(((bits + 31) / 32) * 4);
}

TDib::TDib(int width, int height, int bitsPerPixel, TBigBuffer bits) : TDib(width, height, bitsPerPixel, Adopt{}) {
  if (bits.Size() < ImageBytes()) throw EInvalidGraphic("Bitmap image is not valid");
  bits_ = std::move(bits);
}

TDib::TDib(int width, int height, int bitsPerPixel) : TDib(width, height, bitsPerPixel, Adopt{}) {
  const std::size_t total = ImageBytes();
  try {
    bits_ = TBigBuffer::Allocate(total);
  } catch (const std::bad_alloc&) {
    RaiseLastOSError(ERROR_NOT_ENOUGH_MEMORY);  // the system's answer to a bitmap it cannot make
  }
}

TDib::TDib(int width, int height, int bitsPerPixel, Adopt) {
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: throw EInvalidGraphic("Bitmap image is not valid");
  }
  if (width < 0 || height < 0) throw EInvalidGraphic("Bitmap image is not valid");
  std::size_t rowBytes = RowBytesFor(width, bitsPerPixel);
  // Cannot wrap: a row is below 2^33 bytes and the height below 2^31. Exactly 2 GiB still passes.
  std::uint64_t total = static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(height);
  if (total > MaxPixelBytes) RaiseLastOSError(ERROR_NOT_ENOUGH_MEMORY);
  width_ = width;
  height_ = height;
  bpp_ = bitsPerPixel;
  rowBytes_ = rowBytes;
  if (bpp_ == 16) { RedMask = 0x7C00; GreenMask = 0x03E0; BlueMask = 0x001F; }
  if (bpp_ == 32) { RedMask = 0xFF0000; GreenMask = 0xFF00; BlueMask = 0xFF; AlphaMask = 0xFF000000u; }
}

std::uint32_t TDib::PixelARGB(int x, int y) const { return PixelAt(ScanLine(y), x); }

std::uint32_t TDib::PixelAt(const std::uint8_t* row, int x) const {
  auto indexed = [&](unsigned index) -> std::uint32_t {
    return index < Palette.size() ? Argb(Palette[index]) : 0xFF000000u;
  };
  switch (bpp_) {
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. At 4 bits an even x is
    // likewise the high half of its byte.
    case 1: return indexed((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return indexed((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    case 8: return indexed(row[x]);
    case 16: return Masked(row[2 * x] | (row[2 * x + 1] << 8));
    case 24: {
      const std::uint8_t* p = row + 3 * x;
      return 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    case 32: {
      const std::uint8_t* b = row + 4 * x;
      const std::uint32_t p = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
      // Blue, green, red and alpha bytes: the common layout needs no scaling.
      const bool bytes = RedMask == 0xFF0000 && GreenMask == 0xFF00 && BlueMask == 0xFF &&
                         (!HasAlpha || AlphaMask == 0xFF000000u);
      if (bytes) return HasAlpha ? p : p | 0xFF000000u;
      return Masked(p);
    }
    default: return 0xFF000000u;
  }
}

std::uint32_t TDib::Masked(std::uint32_t pixel) const {
  // HasAlpha without an alpha mask gives opaque pixels; Channel alone would return 0 and make them
  // transparent.
  const std::uint32_t alpha = HasAlpha && AlphaMask ? Channel(pixel, AlphaMask) : 0xFFu;
  return (alpha << 24) | (std::uint32_t{Channel(pixel, RedMask)} << 16) |
         (std::uint32_t{Channel(pixel, GreenMask)} << 8) | Channel(pixel, BlueMask);
}

void TDib::ConvertRow(const std::uint8_t* bits, std::uint32_t* out, int first, int count) const {
  if (bpp_ == 24) {
    const std::uint8_t* p = bits + 3 * static_cast<std::size_t>(first);
    for (int i = 0; i < count; ++i, p += 3)
      out[i] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    return;
  }
  for (int i = 0; i < count; ++i) out[i] = PixelAt(bits, first + i);
}

}  // namespace vcl
