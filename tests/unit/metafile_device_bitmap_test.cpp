// Device-dependent bitmaps of Windows metafiles' older records (BitBlt,
// StretchBlt, CreatePatternBrush): rows top first, as many bytes a row as the
// bitmap says, the device's colours; one bit takes the text and background
// colours, as the system's transfers from a monochrome bitmap do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"

namespace {

using mftest::Background;
using mftest::Placeable;
using mftest::Put;
using mftest::Rgb;
using mftest::TWmfWriter;
namespace meta = mftest::meta;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t BitBlt = 0x0922, StretchBlt = 0x0B23, CreatePatternBrush = 0x01F9;
constexpr std::uint32_t Red = Rgb(255, 0, 0), Green = Rgb(0, 255, 0), Blue = Rgb(0, 0, 255),
                        White = Rgb(255, 255, 255), Teal = Rgb(0x10, 0x90, 0x80), Plum = Rgb(0x70, 0x20, 0xA0);

// A Bitmap16: type, width, height, bytes a row, planes, bits a pixel, rows.
Bytes Bitmap16(int width, int height, int rowBytes, int bitsPixel, const Bytes& rows, int planes = 1) {
  Bytes b;
  for (int v : {0, width, height, rowBytes}) Put(b, static_cast<std::uint16_t>(v), 2);
  b.push_back(static_cast<std::uint8_t>(planes));
  b.push_back(static_cast<std::uint8_t>(bitsPixel));
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}
// 2 x 2 of 24 bits, red and green above blue and white: 6 bytes a row.
Bytes FourColours() { return Bitmap16(2, 2, 6, 24, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}); }
// 16 x 2 of one bit, 0 in columns 0-3 and 8-11: 2 bytes a row.
Bytes Stripes() { return Bitmap16(16, 2, 2, 1, {0x0F, 0x0F, 0x0F, 0x0F}); }

// StretchBlt: source copy, source height, width, y, x, destination height,
// width, y, x, then the bitmap.
Bytes StretchRecord(const Bytes& bitmap, int srcW, int srcH, int w, int h) {
  Bytes p;
  for (int v : {0x0020, 0x00CC, srcH, srcW, 0, 0, h, w, 0, 0}) Put(p, static_cast<std::uint16_t>(v), 2);
  p.insert(p.end(), bitmap.begin(), bitmap.end());
  return p;
}

std::unique_ptr<vcl::TCanvas> Play(TWmfWriter& w) {
  return mftest::Render(Placeable(w.Finish(), 0, 0, 305, 377, 96));  // logical units are pixels
}

TEST(MetafileDeviceBitmap, StretchBltDrawsRowsTopFirst) {
  TWmfWriter w;
  w.Raw(StretchBlt, StretchRecord(FourColours(), 2, 2, 200, 200));
  auto canvas = Play(w);
  EXPECT_COLOR(*canvas, 50, 50, Red);
  EXPECT_COLOR(*canvas, 150, 50, Green);
  EXPECT_COLOR(*canvas, 50, 150, Blue);
  EXPECT_COLOR(*canvas, 150, 150, White);
  EXPECT_COLOR(*canvas, 250, 250, Background);
}

TEST(MetafileDeviceBitmap, OneBitTakesTheTextAndBackgroundColours) {
  // BitBlt: source copy, source y, x, height, width, destination y, x.
  Bytes p;
  for (int v : {0x0020, 0x00CC, 0, 0, 2, 16, 10, 20}) Put(p, static_cast<std::uint16_t>(v), 2);
  const Bytes bitmap = Stripes();
  p.insert(p.end(), bitmap.begin(), bitmap.end());
  TWmfWriter w;
  w.Add(meta::SetTextColor, {Teal & 0xFFFF, Teal >> 16}).Add(meta::SetBkColor, {Plum & 0xFFFF, Plum >> 16});
  w.Raw(BitBlt, p);
  auto canvas = Play(w);
  for (int x = 0; x < 16; ++x) EXPECT_COLOR(*canvas, 20 + x, 11, x % 8 < 4 ? Teal : Plum);
  EXPECT_COLOR(*canvas, 40, 11, Background);
  EXPECT_COLOR(*canvas, 20, 14, Background);
}

TEST(MetafileDeviceBitmap, TransfersWithoutABitmapPaintAlone) {
  // BitBlt of DSTINVERT over white: the reserved word, then the fields.
  TWmfWriter w;
  w.Brush(0, White).Add(meta::SelectObject, {0}).Pen(5, 0, 0).Add(meta::SelectObject, {1}).Rect(0, 0, 305, 377);
  w.Add(BitBlt, {0x0009, 0x0055, 0, 0, 0, 100, 100, 0, 0});
  auto canvas = Play(w);
  EXPECT_COLOR(*canvas, 50, 50, 0);
  EXPECT_COLOR(*canvas, 150, 150, White);
}

TEST(MetafileDeviceBitmap, PatternBrushOfADeviceBitmap) {
  // CreatePatternBrush: the bitmap's fields, 4 bytes of pointer, 18 reserved, the rows.
  auto brush = [](const Bytes& bitmap) {
    Bytes p(bitmap.begin(), bitmap.begin() + 10);
    p.insert(p.end(), 4 + 18, 0);
    p.insert(p.end(), bitmap.begin() + 10, bitmap.end());
    return p;
  };
  {
    TWmfWriter w;
    w.Raw(CreatePatternBrush, brush(Stripes())).Add(meta::SelectObject, {0});
    w.Pen(5, 0, 0).Add(meta::SelectObject, {1});
    w.Add(meta::SetTextColor, {Red & 0xFFFF, Red >> 16}).Add(meta::SetBkColor, {Blue & 0xFFFF, Blue >> 16});
    w.Rect(0, 0, 100, 100);
    auto canvas = Play(w);
    for (int x = 0; x < 16; ++x) EXPECT_COLOR(*canvas, x, 50, x % 8 < 4 ? Red : Blue);
  }
  {
    TWmfWriter w;
    w.Raw(CreatePatternBrush, brush(FourColours())).Add(meta::SelectObject, {0});
    w.Pen(5, 0, 0).Add(meta::SelectObject, {1});
    w.Rect(0, 0, 100, 100);
    auto canvas = Play(w);
    EXPECT_COLOR(*canvas, 0, 0, Red);
    EXPECT_COLOR(*canvas, 1, 0, Green);
    EXPECT_COLOR(*canvas, 0, 1, Blue);
    EXPECT_COLOR(*canvas, 3, 3, White);
  }
}

TEST(MetafileDeviceBitmap, BitmapsThatCannotBeShownDrawNothing) {
  struct Case {
    const char* Name;
    Bytes Bitmap;
  } const cases[] = {
      {"two planes", Bitmap16(2, 2, 6, 24, Bytes(12, 0x40), 2)},
      {"rows shorter than they say", Bitmap16(2, 2, 6, 24, Bytes(10, 0x40))},
      {"rows narrower than the pixels", Bitmap16(2, 2, 4, 24, Bytes(12, 0x40))},
      {"two bits a pixel", Bitmap16(2, 2, 2, 2, Bytes(4, 0x40))},
      {"no width", Bitmap16(0, 2, 6, 24, Bytes(12, 0x40))},
      {"negative height", Bitmap16(2, -2, 6, 24, Bytes(12, 0x40))},
      {"32767 x 32767", Bitmap16(32767, 32767, 2, 1, Bytes(64, 0x40))},
      {"fields cut short", Bytes{0, 0, 2, 0, 2}},
  };
  for (const Case& c : cases) {
    TWmfWriter w;
    w.Raw(StretchBlt, StretchRecord(c.Bitmap, 2, 2, 200, 200));
    auto canvas = Play(w);
    EXPECT_EQ(mftest::CountNear(*canvas, 0, 0, 305, 377, Background), 305 * 377) << c.Name;
  }
}

}  // namespace
