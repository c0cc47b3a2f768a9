#include "platform/dib/DibRle.h"

#include <algorithm>

#include "platform/system/ByteReader.h"

namespace vcl {

namespace {

// Escape codes: a zero count followed by one of these.
constexpr std::uint8_t EndOfLine = 0, EndOfBitmap = 1, Delta = 2;

// Writes pixel indices into the bitmap, bottom row first, dropping every pixel
// that falls outside it.
class TRleTarget {
 public:
  explicit TRleTarget(TDib& dib) : dib_(dib), width_(dib.Width()), height_(dib.Height()) {}

  bool Inside(std::int64_t x, std::int64_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  std::int64_t Width() const { return width_; }
  std::int64_t Height() const { return height_; }

  void Put(std::int64_t x, std::int64_t y, std::uint8_t index) {
    if (!Inside(x, y)) return;
    std::uint8_t* row = dib_.ScanLine(static_cast<int>(height_ - 1 - y));
    if (dib_.BitsPerPixel() == 8) {
      row[x] = index;
    } else {
      std::uint8_t& pair = row[x >> 1];
      pair = (x & 1) ? static_cast<std::uint8_t>((pair & 0xF0) | (index & 0x0F))
                     : static_cast<std::uint8_t>((pair & 0x0F) | (index << 4));
    }
  }

 private:
  TDib& dib_;
  std::int64_t width_, height_;
};

// The i-th pixel index of a run: a byte per pixel at 8 bits, two per byte
// (high nibble first) at 4 bits.
std::uint8_t IndexAt(const std::uint8_t* bytes, std::size_t i, bool fourBits) {
  if (!fourBits) return bytes[i];
  std::uint8_t b = bytes[i >> 1];
  return (i & 1) ? (b & 0x0F) : (b >> 4);
}

}  // namespace

void DecodeRle(const std::uint8_t* data, std::size_t size, TDib& dib) {
  if (dib.Empty()) return;
  const bool fourBits = dib.BitsPerPixel() == 4;
  TRleTarget target(dib);
  TByteReader reader(data, size);
  // x and y only grow, by at most 255 for every two bytes read, so they cannot overflow.
  std::int64_t x = 0, y = 0;
  while (y < target.Height()) {
    auto count = reader.U8();
    auto code = reader.U8();
    if (!count || !code) return;
    if (*count > 0) {
      // An encoded run: `count` pixels of the one byte; at 4 bits its two
      // nibbles alternate, high first.
      const std::uint8_t pair[2] = {*code, *code};
      std::int64_t end = std::min<std::int64_t>(x + *count, target.Width());
      for (std::int64_t i = 0; x + i < end; ++i)
        target.Put(x + i, y, IndexAt(pair, static_cast<std::size_t>(i & 1), fourBits));
      x += *count;
      continue;
    }
    switch (*code) {
      case EndOfLine:
        x = 0;
        ++y;
        break;
      case EndOfBitmap:
        return;
      case Delta: {
        auto dx = reader.U8();
        auto dy = reader.U8();
        if (!dx || !dy) return;
        x += *dx;
        y += *dy;
        break;
      }
      default: {
        // An absolute run of `code` pixels, its bytes padded to a 16-bit boundary.
        const std::size_t pixels = *code;
        std::size_t bytes = fourBits ? (pixels + 1) / 2 : pixels;
        const std::uint8_t* run = reader.Data() + reader.Position();
        const std::size_t held = std::min(bytes, reader.Remaining());
        const std::size_t usable = fourBits ? held * 2 : held;
        std::int64_t end = std::min<std::int64_t>(x + static_cast<std::int64_t>(std::min(pixels, usable)), target.Width());
        for (std::int64_t i = 0; x + i < end; ++i)
          target.Put(x + i, y, IndexAt(run, static_cast<std::size_t>(i), fourBits));
        x += static_cast<std::int64_t>(pixels);
        if (!reader.Skip(bytes + (bytes & 1))) return;
        break;
      }
    }
  }
}

}  // namespace vcl
