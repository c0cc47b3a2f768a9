// Pattern brushes made from a bitmap of one bit: the system paints their 0
// pixels in the text colour and their 1 pixels in the background colour in
// force when the brush is used, whatever the bitmap's colour table says and
// whatever the background mode. Deeper patterns keep their own colours,
// except in a mono brush, which paints them all in the text colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"

namespace {

using mftest::Background;
using mftest::Dib1;
using mftest::Placeable;
using mftest::Put;
using mftest::Rgb;
using mftest::TEmfWriter;
using mftest::TWmfWriter;
namespace emr = mftest::emr;
namespace meta = mftest::meta;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Red = Rgb(255, 0, 0), Blue = Rgb(0, 0, 255), Green = Rgb(0, 255, 0),
                        Yellow = Rgb(255, 255, 0), Teal = Rgb(0x10, 0x90, 0x80), Plum = Rgb(0x70, 0x20, 0xA0);
constexpr std::uint32_t RgbColours = 0, PaletteIndices = 2;  // the records' usage values

// 8 x 8, columns 0-3 of every row 0, columns 4-7 1: with the pattern's origin
// at the pane's corner, the first half of every 8 pixels shows colour 0.
const std::vector<std::string> Stripes(8, "00001111");
const std::vector<std::string> AllZero(8, "00000000");

// Every pixel of a block: those whose x % 8 is below 4 near `first`, the others near `second`.
void ExpectStripes(const vcl::TCanvas& canvas, int x0, int y0, int x1, int y1, std::uint32_t first,
                   std::uint32_t second) {
  int wrong = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) wrong += !mftest::Near(canvas.Pixel(x, y), x % 8 < 4 ? first : second);
  EXPECT_EQ(wrong, 0) << "in (" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ")";
}

TEST(MetafilePatternBrush, MonoBrushWithoutColourTableTakesTheTextColour) {
  // A chart's plot area as Office writes it: CreateMonoBrush of 8 x 8 zero
  // bits with palette-index usage and no table. It once painted grey.
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetTextColor, {Red})
                                   .Add(emr::SetBkColor, {Blue})
                                   .PatternBrush(emr::CreateMonoBrush, 1, PaletteIndices, Dib1(AllZero, {}), 40)
                                   .NullPen()
                                   .Rect(0, 0, 200, 200)
                                   .Finish());
  EXPECT_EQ(mftest::CountNear(*canvas, 0, 0, 200, 200, Red), 200 * 200);
  EXPECT_COLOR(*canvas, 250, 250, Background);
}

// The colours come from the context at each use, not from the bitmap or
// from the moment the brush was made or selected.
TEST(MetafilePatternBrush, MonochromePatternsTakeTheColoursInForceWhenUsed) {
  struct Case {
    const char* Name;
    std::uint32_t Type, Usage;
    std::vector<std::uint32_t> Table;  // the bitmap's colour table, never shown
  } const cases[] = {
      {"mono brush, no table", emr::CreateMonoBrush, PaletteIndices, {}},
      {"mono brush with a colour table", emr::CreateMonoBrush, RgbColours, {Green, Yellow}},
      {"DIB pattern brush of one bit", emr::CreateDIBPatternBrushPt, RgbColours, {Green, Yellow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes dib = Dib1(Stripes, c.Table);
    TEmfWriter w;
    w.Add(emr::SetTextColor, {Green}).Add(emr::SetBkColor, {Yellow});  // at creation: not used
    w.PatternBrush(c.Type, 1, c.Usage, dib, static_cast<std::uint32_t>(40 + 4 * c.Table.size())).NullPen();
    w.Add(emr::SetTextColor, {Red}).Add(emr::SetBkColor, {Blue}).Rect(0, 0, 100, 100);
    // Transparent background mode leaves the 1 pixels painted all the same.
    w.Add(emr::SetTextColor, {Teal}).Add(emr::SetBkColor, {Plum}).Add(emr::SetBkMode, {1}).Rect(0, 200, 100, 300);
    auto canvas = mftest::Render(w.Finish());
    ExpectStripes(*canvas, 0, 0, 100, 100, Red, Blue);
    ExpectStripes(*canvas, 0, 200, 100, 300, Teal, Plum);
    EXPECT_COLOR(*canvas, 150, 150, Background);
  }
}

TEST(MetafilePatternBrush, PatternBlitsAndRegionFillsUseTheSameColours) {
  const Bytes dib = Dib1(Stripes, {});
  const std::int64_t one = mftest::FloatBits(1);
  auto canvas = mftest::Render(
      TEmfWriter()
          .Add(emr::SetTextColor, {Red})
          .Add(emr::SetBkColor, {Blue})
          .PatternBrush(emr::CreateMonoBrush, 1, PaletteIndices, dib, 40)
          // BitBlt without a bitmap, pattern copy: bounds, destination, rop,
          // source, transform, background colour, usage, no header and no bits.
          .Add(emr::BitBlt, {0, 0, 0, 0, 0, 0, 80, 80, 0x00F00021, 0, 0, one, 0, 0, one, 0, 0, 0, 0, 0, 0, 0, 0})
          // FillRgn with brush 1: region data of one rectangle.
          .Add(emr::FillRgn, {0, 0, 0, 0, 48, 1, 32, 1, 1, 16, 0, 160, 80, 240, 0, 160, 80, 240})
          .Finish());
  ExpectStripes(*canvas, 0, 0, 80, 80, Red, Blue);
  ExpectStripes(*canvas, 0, 160, 80, 240, Red, Blue);
}

TEST(MetafilePatternBrush, MonoBrushOfADeeperBitmapPaintsTheTextColour) {
  const Bytes dib = mftest::Dib24({{0xFF0000, 0xFFFFFF}, {0x000000, 0x00FF00}});
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetTextColor, {Teal})
                                   .Add(emr::SetBkColor, {Plum})
                                   .PatternBrush(emr::CreateMonoBrush, 1, RgbColours, dib, 40)
                                   .NullPen()
                                   .Rect(0, 0, 100, 100)
                                   .Finish());
  EXPECT_EQ(mftest::CountNear(*canvas, 0, 0, 100, 100, Teal), 100 * 100);
}

TEST(MetafilePatternBrush, DeeperPatternsKeepTheirOwnColours) {
  // 2 x 2 of 24 bits, tiled: no text or background colour shows.
  const Bytes dib = mftest::Dib24({{0xFF0000, 0x00FF00}, {0x00FF00, 0xFF0000}});
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetTextColor, {Teal})
                                   .Add(emr::SetBkColor, {Plum})
                                   .PatternBrush(emr::CreateDIBPatternBrushPt, 1, RgbColours, dib, 40)
                                   .NullPen()
                                   .Rect(0, 0, 100, 100)
                                   .Finish());
  const int red = mftest::CountNear(*canvas, 0, 0, 100, 100, Red);
  const int green = mftest::CountNear(*canvas, 0, 0, 100, 100, Green);
  EXPECT_EQ(red, 5000);
  EXPECT_EQ(green, 5000);
}

TEST(MetafilePatternBrush, WindowsMetafilePatternsOfOneBitAreMonochromeToo) {
  // DibCreatePatternBrush: style (5, a DIB pattern), usage, the packed bitmap.
  const Bytes dib = Dib1(Stripes, {Green, Yellow});
  Bytes p;
  Put(p, 5, 2);
  Put(p, RgbColours, 2);
  p.insert(p.end(), dib.begin(), dib.end());
  TWmfWriter w;
  w.Raw(meta::DibCreatePatternBrush, p).Add(meta::SelectObject, {0});
  w.Pen(5, 0, 0).Add(meta::SelectObject, {1});  // a null pen
  w.Add(meta::SetTextColor, {Red & 0xFFFF, Red >> 16}).Add(meta::SetBkColor, {Blue & 0xFFFF, Blue >> 16});
  w.Rect(0, 0, 100, 100);
  auto canvas = mftest::Render(Placeable(w.Finish(), 0, 0, 305, 377, 96));
  ExpectStripes(*canvas, 0, 0, 100, 100, Red, Blue);
  EXPECT_COLOR(*canvas, 200, 200, Background);
}

}  // namespace
