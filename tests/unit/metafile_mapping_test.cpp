// What the mapping from logical units to the pane does to text and to the
// regions the region records draw. Text recorded in the compatible graphics
// mode keeps the font's own proportions; text recorded in the advanced mode
// goes through the whole mapping, the frame's stretch onto the pane included.
// The region records give their rectangles in logical units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"

namespace {

using mftest::Background;
using mftest::FloatBits;
using mftest::Put;
using mftest::Rgb;
using mftest::TEmfWriter;
namespace emr = mftest::emr;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Red = Rgb(255, 0, 0), Green = Rgb(0, 255, 0), Blue = Rgb(0, 0, 255),
                        Yellow = Rgb(255, 255, 0);
constexpr std::uint32_t Compatible = 1, Advanced = 2;

// The box around every pixel of a colour: its width and height, and where it lies.
struct TInk {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
TInk InkOf(const vcl::TCanvas& canvas, std::uint32_t bgr) {
  int left = mftest::PaneWidth, top = mftest::PaneHeight, right = -1, bottom = -1;
  for (int y = 0; y < mftest::PaneHeight; ++y)
    for (int x = 0; x < mftest::PaneWidth; ++x)
      if (mftest::Near(canvas.Pixel(x, y), bgr, 60)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// "WWWW" in blue, 40 logical units high, its top-left corner at (20, 20), in
// a frame of `frameWidth` x 377 reference pixels: 305 fills the pane one to
// one, 610 halves every width on it.
TInk TextInk(std::uint32_t mode, int frameWidth, bool turned) {
  TEmfWriter w(frameWidth * 25, 377 * 25);
  if (turned) w.World(0, 1, -1, 0, 0, 0).Add(emr::SetViewportOrgEx, {200, 0});  // x runs down the pane
  w.TextMode(mode).Add(emr::SetBkMode, {1}).Add(emr::SetTextColor, {Blue}).Font(1, -40);
  w.Text(20, 20, u"WWWW");
  return InkOf(*mftest::Render(w.Finish()), Blue);
}

// Whether `measured` is `expected` within an eighth (and two pixels).
::testing::AssertionResult About(int measured, double expected) {
  if (std::fabs(measured - expected) <= expected / 8 + 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << measured << " where about " << expected << " was expected";
}

TEST(MetafileTextMapping, EachGraphicsModeTakesTheMappingItsWay) {
  // The text as it stands unstretched; both modes agree there.
  const TInk plain = TextInk(Advanced, 305, false);
  ASSERT_GT(plain.Width, 100);
  ASSERT_GT(plain.Height, 20);
  EXPECT_TRUE(About(TextInk(Compatible, 305, false).Width, plain.Width));

  struct Case {
    const char* Name;
    std::uint32_t Mode;
    int FrameWidth;
    bool Turned;
    double Width, Height;  // the ink box, in widths and heights of the plain one
  } const cases[] = {
      // Half as wide a pane for the frame: compatible glyphs keep their width,
      // advanced ones narrow with the picture.
      {"compatible, stretched", Compatible, 610, false, 1, 1},
      {"advanced, stretched", Advanced, 610, false, 0.5, 1},
      // A world transform turning x down the pane turns both: the text runs down.
      {"compatible, turned", Compatible, 305, true, 0, 1},
      {"advanced, turned", Advanced, 305, true, 0, 1},
      // Turned, then stretched: the stretch halves what was the glyphs'
      // height, so both are half as high (as wide on the pane); the
      // compatible text keeps the font's proportions at that size, the
      // advanced text runs the whole length of the turned baseline.
      {"compatible, turned and stretched", Compatible, 610, true, 0, 0.5},
      {"advanced, turned and stretched", Advanced, 610, true, 0, 1},
  };
  for (const Case& c : cases) {
    const TInk ink = TextInk(c.Mode, c.FrameWidth, c.Turned);
    if (!c.Turned) {
      EXPECT_TRUE(About(ink.Width, c.Width * plain.Width)) << c.Name << ": width";
      EXPECT_TRUE(About(ink.Height, c.Height * plain.Height)) << c.Name << ": height";
    } else {
      // Running down the pane: its length is the height of its box, and its
      // glyphs' height the width, halved where the pane halves widths.
      const double across = plain.Height * (c.FrameWidth == 610 ? 0.5 : 1);
      EXPECT_TRUE(About(ink.Height, c.Height * plain.Width)) << c.Name << ": length";
      EXPECT_TRUE(About(ink.Width, across)) << c.Name << ": glyph height";
    }
  }
}

TEST(MetafileTextMapping, AdvancedTextStaysUprightWhereTheMappingTurnsTheYAxisUp) {
  // Tenths of a millimetre with y up (4 pixels a millimetre: 0.4 pixels a
  // unit); the baseline at logical y 0, 200 pixels down the pane. Upright
  // glyphs stand above their baseline.
  for (std::uint32_t mode : {Compatible, Advanced}) {
    TEmfWriter w;
    w.Add(emr::SetMapMode, {2}).Add(emr::SetViewportOrgEx, {0, 200}).TextMode(mode);
    w.Add(emr::SetBkMode, {1}).Add(emr::SetTextColor, {Blue}).Add(emr::SetTextAlign, {24 /* baseline */});
    w.Font(1, -100).Text(50, 0, u"HHHH");
    const TInk ink = InkOf(*mftest::Render(w.Finish()), Blue);
    EXPECT_GT(ink.Height, 20) << mode;
    EXPECT_LE(ink.Top + ink.Height, 202) << mode;  // nothing below the baseline
    EXPECT_LT(ink.Top, 190) << mode;
  }
}

// ---- regions -------------------------------------------------------------------

// Region data of one rectangle: header size, type, count, bytes, bounds, the rectangle.
std::vector<std::int64_t> Region(int l, int t, int r, int b) { return {32, 1, 1, 16, l, t, r, b, l, t, r, b}; }

// A region record: bounds (not used), region data size, `fields` (brush,
// strokes), then the region data.
Bytes RegionRecord(std::vector<std::int64_t> fields, const std::vector<std::int64_t>& region) {
  Bytes p;
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);
  Put(p, 4 * region.size(), 4);
  fields.insert(fields.end(), region.begin(), region.end());
  for (std::int64_t v : fields) Put(p, static_cast<std::uint32_t>(v), 4);
  return p;
}

// Blue over the pane, then one region record of the logical square
// (200, 200)-(600, 600), in a mapping where the window 0..1000 fills the pane
// (or, `turned`, a world transform turning it about its centre by 45 degrees
// on top of that).
Bytes RegionPicture(std::uint32_t type, const std::vector<std::int64_t>& fields, bool turned) {
  TEmfWriter w;
  w.Brush(1, 0, Blue).NullPen().Rect(0, 0, 305, 377);
  w.Add(emr::SetMapMode, {8}).Add(emr::SetWindowExtEx, {1000, 1000}).Add(emr::SetViewportExtEx, {305, 377});
  if (turned) {
    const float c = std::sqrt(0.5f);
    w.World(c, c, -c, c, 400 - 400 * c + 400 * c, 400 - 400 * c - 400 * c);  // about (400, 400)
  }
  w.Add(emr::CreateBrushIndirect, {2, 0, Red, 0});
  w.Brush(3, 0, Green);  // the selected brush, which PaintRgn takes
  return w.Raw(type, RegionRecord(fields, Region(200, 200, 600, 600))).Finish();
}

TEST(MetafileRegionMapping, RegionRecordsMapTheirRectanglesAsFiguresAreMapped) {
  // The square (200, 200)-(600, 600) lies at pixels (61, 75)-(183, 226) on the
  // pane; read as device units it would lie at (200, 200)-(305, 377).
  struct Case {
    const char* Name;
    std::uint32_t Type;
    std::vector<std::int64_t> Fields;
    std::uint32_t Inside, Edge;  // what the square's middle and its left edge show
  } const cases[] = {
      {"FillRgn with its brush", emr::FillRgn, {2}, Red, Red},
      {"PaintRgn with the selected brush", emr::PaintRgn, {}, Green, Green},
      {"InvertRgn", emr::InvertRgn, {}, Yellow, Yellow},
      // Strokes 40 units wide and high: 12 pixels across, 15 down.
      {"FrameRgn: the border alone", emr::FrameRgn, {2, 40, 40}, Blue, Red},
  };
  for (const Case& c : cases) {
    auto canvas = mftest::Render(RegionPicture(c.Type, c.Fields, false));
    EXPECT_COLOR(*canvas, 122, 150, c.Inside) << c.Name;
    EXPECT_COLOR(*canvas, 66, 150, c.Edge) << c.Name;
    EXPECT_COLOR(*canvas, 122, 80, c.Edge) << c.Name;
    EXPECT_COLOR(*canvas, 55, 150, Blue) << c.Name;   // outside, left
    EXPECT_COLOR(*canvas, 250, 300, Blue) << c.Name;  // where device units would put it
    EXPECT_COLOR(*canvas, 190, 150, Blue) << c.Name;  // outside, right
  }
}

TEST(MetafileRegionMapping, TurnedRegionsAreTurned) {
  // Turned by 45 degrees about the square's centre, (122, 150) on the pane:
  // a diamond, whose points reach past the square's sides and whose middles
  // of the sides leave the square's corners out.
  for (std::uint32_t type : {std::uint32_t{emr::FillRgn}, std::uint32_t{emr::InvertRgn}}) {
    auto canvas = mftest::Render(RegionPicture(type, type == emr::FillRgn ? std::vector<std::int64_t>{2}
                                                                           : std::vector<std::int64_t>{},
                                               true));
    const std::uint32_t ink = type == emr::FillRgn ? Red : Yellow;
    EXPECT_COLOR(*canvas, 122, 150, ink) << type;
    EXPECT_COLOR(*canvas, 122 - 75, 150, ink) << type;  // the left point, past the square's side at 61
    EXPECT_COLOR(*canvas, 67, 81, Blue) << type;         // the square's top-left corner
    EXPECT_COLOR(*canvas, 177, 220, Blue) << type;       // and its bottom-right one
  }
}

}  // namespace
