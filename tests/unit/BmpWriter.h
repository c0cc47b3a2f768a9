#pragma once
// A small writer of Windows bitmap files for the tests: every field can be set,
// so a test can make valid files of each kind and files broken in one place.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture/Bitmap.h"
#include "platform/system/Streams.h"

namespace bmptest {

// Appends little-endian values.
inline void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct TBmpFile {
  std::string Magic = "BM";          // file header bytes 0-1
  std::uint32_t HeaderSize = 40;     // 12 (core), 40, 52, 56, 108, 124 or any other
  std::int32_t Width = 1;            // 16 bits in a core header
  std::int32_t Height = 1;           // negative: top row first
  std::uint16_t Planes = 1;
  std::uint16_t BitCount = 24;
  std::uint32_t Compression = 0;     // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 4 JPEG, 5 PNG
  std::uint32_t SizeImage = 0;       // 0: worked out by the reader
  std::uint32_t ClrUsed = 0;
  // Red, green, blue masks: inside a header of 52 bytes or more, else after it.
  std::vector<std::uint32_t> Masks;
  std::vector<std::uint32_t> Palette;  // 0x00RRGGBB; 3 bytes each after a core header
  std::size_t Gap = 0;                 // filler bytes (0xEE) between the table and the pixels
  std::optional<std::uint32_t> OffBits;  // default: where the pixels are written
  std::vector<std::uint8_t> Pixels;    // as stored in the file

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> info;
    Put(info, HeaderSize, 4);
    if (HeaderSize == 12) {
      Put(info, static_cast<std::uint16_t>(Width), 2);
      Put(info, static_cast<std::uint16_t>(Height), 2);
      Put(info, Planes, 2);
      Put(info, BitCount, 2);
    } else {
      Put(info, static_cast<std::uint32_t>(Width), 4);
      Put(info, static_cast<std::uint32_t>(Height), 4);
      Put(info, Planes, 2);
      Put(info, BitCount, 2);
      Put(info, Compression, 4);
      Put(info, SizeImage, 4);
      Put(info, 2835, 4);  // 72 dots per inch, both ways
      Put(info, 2835, 4);
      Put(info, ClrUsed, 4);
      Put(info, 0, 4);     // important colours
      if (HeaderSize >= 52)
        for (std::size_t i = 0; i < 3; ++i) Put(info, i < Masks.size() ? Masks[i] : 0, 4);
      info.resize(HeaderSize, 0);  // alpha mask, colour space and the rest: zero
    }
    if (HeaderSize != 12 && HeaderSize < 52)
      for (std::uint32_t mask : Masks) Put(info, mask, 4);
    for (std::uint32_t colour : Palette) {
      Put(info, colour, 3);  // blue, green, red
      if (HeaderSize != 12) info.push_back(0);
    }
    info.insert(info.end(), Gap, 0xEE);

    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>(Magic.size() > 0 ? Magic[0] : 0));
    out.push_back(static_cast<std::uint8_t>(Magic.size() > 1 ? Magic[1] : 0));
    const std::uint32_t pixelsAt = static_cast<std::uint32_t>(14 + info.size());
    Put(out, pixelsAt + Pixels.size(), 4);  // file size
    Put(out, 0, 4);                         // two reserved words
    Put(out, OffBits.value_or(pixelsAt), 4);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), Pixels.begin(), Pixels.end());
    return out;
  }
};

// Packs pixel values into rows padded to 4 bytes, in the order given: 1 and 4
// bits high bits first, 16, 24 and 32 bits little-endian.
inline std::vector<std::uint8_t> PackRows(int bitsPerPixel, const std::vector<std::vector<std::uint32_t>>& rows) {
  std::vector<std::uint8_t> out;
  for (const auto& row : rows) {
    std::vector<std::uint8_t> bytes;
    if (bitsPerPixel < 8) {
      bytes.assign((row.size() * bitsPerPixel + 7) / 8, 0);
      for (std::size_t x = 0; x < row.size(); ++x) {
        std::size_t bit = x * bitsPerPixel;
        bytes[bit / 8] |= static_cast<std::uint8_t>(row[x] << (8 - bitsPerPixel - bit % 8));
      }
    } else {
      for (std::uint32_t v : row) Put(bytes, v, bitsPerPixel / 8);
    }
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// Rows listed top first, put into the order a bottom-up file stores them.
inline std::vector<std::vector<std::uint32_t>> BottomUp(std::vector<std::vector<std::uint32_t>> rows) {
  return {rows.rbegin(), rows.rend()};
}

inline std::unique_ptr<vcl::TBitmap> LoadBitmap(const std::vector<std::uint8_t>& bytes) {
  auto bitmap = std::make_unique<vcl::TBitmap>();
  vcl::TMemoryStream stream(bytes.data(), bytes.size());
  bitmap->LoadFromStream(stream);
  return bitmap;
}

}  // namespace bmptest
