#pragma once
// A small writer of icon files for the icon tests: the 6-byte header, 16-byte
// directory entries and bitmap images (40-byte info header, colour table,
// colour bits and 1-bit mask, bottom row first), or any bytes as an image.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/vcl/Graphics.h"

namespace icontest {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One bitmap image as it is stored in an icon file.
struct BitmapImage {
  int Width = 32;         // colour bits per row
  int Height = 32;        // colour rows; the header's height field holds twice this
  int BitsPerPixel = 24;  // 1, 4, 8, 16, 24 or 32 (others written as asked, for errors)
  std::vector<vcl::TRGBQuad> Palette;  // the colour table written for 1, 4 and 8 bits
  std::uint32_t ColorsUsed = 0;        // the header's colours-used field
  std::uint32_t Compression = 0;       // the header's compression field
  std::vector<std::uint32_t> Masks;    // bit-field masks, written after the header
  std::optional<std::int32_t> HeightField;  // written instead of 2 * Height when set
  // The pixel at x, y (y = 0 is the top row): a palette index for 1, 4 and 8
  // bits, the stored word at 16 bits, 0xAARRGGBB otherwise (alpha written
  // only at 32 bits).
  std::function<std::uint32_t(int x, int y)> Pixel = [](int, int) { return 0u; };
  // The mask bit at x, y: true makes the pixel transparent.
  std::function<bool(int x, int y)> Masked = [](int, int) { return false; };
};

inline std::size_t RowBytes(int width, int bpp) {
  return ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
}

// Packs one row of values of `bpp` bits, most significant bits first.
inline void PutPackedRow(Bytes& out, int width, int bpp, const std::function<std::uint32_t(int)>& value) {
  Bytes row(RowBytes(width, bpp), 0);
  for (int x = 0; x < width; ++x) {
    std::uint32_t v = value(x);
    switch (bpp) {
      case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
      case 4: row[x / 2] |= static_cast<std::uint8_t>((v & 0x0F) << (x % 2 ? 0 : 4)); break;
      case 8: row[x] = static_cast<std::uint8_t>(v); break;
      case 16:
        row[2 * x] = static_cast<std::uint8_t>(v);
        row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        break;
      case 24:
        row[3 * x] = static_cast<std::uint8_t>(v);  // blue, green, red
        row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
        break;
      case 32:
        for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
        break;
      default: break;  // rows of other depths stay zero
    }
  }
  out.insert(out.end(), row.begin(), row.end());
}

inline Bytes BitmapData(const BitmapImage& image) {
  Bytes out;
  Put32(out, 40);                                          // header size
  Put32(out, static_cast<std::uint32_t>(image.Width));     // width
  Put32(out, static_cast<std::uint32_t>(image.HeightField.value_or(2 * image.Height)));  // colour + mask rows
  Put16(out, 1);                                           // planes
  Put16(out, static_cast<std::uint32_t>(image.BitsPerPixel));
  Put32(out, image.Compression);                           // compression
  Put32(out, 0);                                           // image size: may be 0
  Put32(out, 0);                                           // horizontal resolution
  Put32(out, 0);                                           // vertical resolution
  Put32(out, image.ColorsUsed);                            // colours used
  Put32(out, 0);                                           // colours important
  for (std::uint32_t mask : image.Masks) Put32(out, mask);
  for (const vcl::TRGBQuad& q : image.Palette) {
    out.push_back(q.Blue);
    out.push_back(q.Green);
    out.push_back(q.Red);
    out.push_back(0);
  }
  for (int y = image.Height - 1; y >= 0; --y)
    PutPackedRow(out, image.Width, image.BitsPerPixel, [&](int x) { return image.Pixel(x, y); });
  for (int y = image.Height - 1; y >= 0; --y)
    PutPackedRow(out, image.Width, 1, [&](int x) { return image.Masked(x, y) ? 1u : 0u; });
  return out;
}

// A bitmap image of one colour, no transparent pixels.
inline Bytes SolidImage(int width, int height, std::uint32_t rgb) {
  BitmapImage image;
  image.Width = width;
  image.Height = height;
  image.Pixel = [rgb](int, int) { return rgb; };
  return BitmapData(image);
}

// One directory entry with its image data.
struct Entry {
  Entry() = default;
  Entry(std::uint8_t width, std::uint8_t height, std::uint16_t colors, Bytes data)
      : WidthByte(width), HeightByte(height), Colors(colors), Data(std::move(data)) {}

  std::uint8_t WidthByte = 32;   // 0 means 256
  std::uint8_t HeightByte = 32;  // 0 means 256
  std::uint16_t Colors = 0;      // bytes 2 and 3; 0 means unlimited
  Bytes Data;
  std::optional<std::uint32_t> Size;    // written instead of Data.size() when set
  std::optional<std::uint32_t> Offset;  // written instead of the real offset when set
};

// Header, directory, then the images in directory order.
inline Bytes IconFile(const std::vector<Entry>& entries, std::uint16_t type = 1,
                      std::optional<std::uint16_t> count = std::nullopt) {
  Bytes out;
  Put16(out, 0);                                                        // reserved
  Put16(out, type);                                                     // type
  Put16(out, count.value_or(static_cast<std::uint16_t>(entries.size())));  // image count
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    out.push_back(e.WidthByte);
    out.push_back(e.HeightByte);
    Put16(out, e.Colors);                                         // colour count (16-bit)
    Put16(out, 1);                                                // planes
    Put16(out, 32);                                               // bits per pixel
    Put32(out, e.Size.value_or(static_cast<std::uint32_t>(e.Data.size())));
    Put32(out, e.Offset.value_or(offset));
    offset += static_cast<std::uint32_t>(e.Data.size());
  }
  for (const Entry& e : entries) out.insert(out.end(), e.Data.begin(), e.Data.end());
  return out;
}

}  // namespace icontest
