// Every record type the players act on whose drawing no other test checks,
// played in a small file of its own with the pixels that show its effect:
// one row a record; the record table in docs/metafile-records.md points here.
// Logical units are the pane's pixels in both formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"

namespace {

using mftest::Background;
using mftest::FloatBits;
using mftest::Placeable;
using mftest::Put;
using mftest::Rgb;
using mftest::TEmfWriter;
using mftest::TWmfWriter;
namespace emr = mftest::emr;
namespace meta = mftest::meta;
using Bytes = std::vector<std::uint8_t>;

// Red sits in the low byte, so Red is 0x0000FF and Blue 0xFF0000. The rows given to Dib24 below
// run the other way, with 0xFF0000 for red.
constexpr std::uint32_t Red = Rgb(255, 0, 0), Green = Rgb(0, 255, 0), Blue = Rgb(0, 0, 255),
                        Yellow = Rgb(255, 255, 0), White = Rgb(255, 255, 255), Black = 0;

// A pixel position in the rendered pane. A case usually pairs a probe where the record must draw
// with one where it must not, so that drawing too much fails as well as drawing nothing.
struct Probe {
  int X, Y;
  std::uint32_t Bgr;  // the colour the pane shows there
};
// One rendered file. Name is printed with a failed probe. Probes stays empty in the text cases,
// which count pixels for themselves.
struct Case {
  std::string Name;
  Bytes File;
  std::vector<Probe> Probes;
};

// Renders each file once and tests its probes on that canvas. The file's name goes with each
// expectation, since the position alone would not tell which record failed.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    auto canvas = mftest::Render(c.File);
    for (const Probe& p : c.Probes) EXPECT_COLOR(*canvas, p.X, p.Y, p.Bgr) << c.Name;
  }
}

// ---- enhanced metafiles ------------------------------------------------------

namespace e {

// The enum is unscoped, so its values pass straight to Raw and Add. The namespace keeps names such
// as SetRop2 and OffsetClipRgn apart from those of the 16-bit format, whose numbers differ.
enum : std::uint32_t {
  PolyBezierTo = 5, PolyPolyline = 7, SetRop2 = 20, OffsetClipRgn = 26, ScaleViewportExtEx = 31, ArcTo = 55,
  PolyDraw = 56, AbortPath = 68, StretchBlt = 77, SetDIBitsToDevice = 80, PolyTextOutA = 96, PolyBezier16 = 85,
  PolyBezierTo16 = 88, PolylineTo16 = 89, PolyPolyline16 = 90, CreateColorSpace = 99, TransparentBlt = 116,
  CreateColorSpaceW = 122, SetBrushOrgEx = 13, SetMetaRgn = 28, FlattenPath = 65, WidenPath = 66,
};

// Packs a 16-bit point into one 32-bit value, x in the low half: XY(280, 50) is 0x00320118. The
// casts keep a negative x from spreading its sign bits over y.
constexpr std::int64_t XY(int x, int y) { return static_cast<std::uint16_t>(x) | (static_cast<std::uint16_t>(y) << 16); }

// Red brush, black pen 5 wide.
TEmfWriter Inked() {
  // The red brush is there for the open shapes too: if a player wrongly filled a curve or
  // polyline, red would show where the probes expect background. Handles 1 and 2 are then taken.
  TEmfWriter w;
  w.Brush(1, 0, Red).Pen(2, 0, 5, Black);
  return w;
}
// Red brush, no pen.
TEmfWriter Filled() {
  // Without a pen, what shows comes from the fill alone, so a probe near an edge is not hit by an
  // outline.
  TEmfWriter w;
  w.Brush(1, 0, Red).NullPen();
  return w;
}

// A list record of 32-bit points: bounds, count, points.
TEmfWriter& Points(TEmfWriter& w, std::uint32_t type, std::vector<std::int64_t> xy) {
  // Bounds are written as zeros, and the count is half the number of coordinates. Coordinates are
  // 64-bit only on the way in; the cast stores a negative one as its 32-bit pattern.
  std::vector<std::uint8_t> p;
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);
  Put(p, xy.size() / 2, 4);
  for (std::int64_t v : xy) Put(p, static_cast<std::uint32_t>(v), 4);
  return w.Raw(type, p);
}
// The same with 16-bit points.
TEmfWriter& Points16(TEmfWriter& w, std::uint32_t type, std::vector<int> xy) {
  // Bounds and count keep 32 bits here; the coordinates alone shrink to 16.
  std::vector<std::uint8_t> p;
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);
  Put(p, xy.size() / 2, 4);
  for (int v : xy) Put(p, static_cast<std::uint16_t>(v), 2);
  return w.Raw(type, p);
}
// Two lists of points in one record: bounds, list count, point count, each
// list's count, the points (16-bit with `wide` false).
TEmfWriter& TwoLists(TEmfWriter& w, std::uint32_t type, const std::vector<int>& a, const std::vector<int>& b,
                     bool wide) {
  // For two squares the counts come out as 2 lists, 8 points, then 4 and 4. The per-list counts
  // must precede all the points, so both are written before the loop starts.
  std::vector<std::uint8_t> p;
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);
  Put(p, 2, 4);
  Put(p, (a.size() + b.size()) / 2, 4);
  Put(p, a.size() / 2, 4);
  Put(p, b.size() / 2, 4);
  for (const auto* list : {&a, &b})
    for (int v : *list) Put(p, static_cast<std::uint32_t>(v), wide ? 4 : 2);
  return w.Raw(type, p);
}

// 2 x 2 of 24 bits: red, green above blue, white.
const Bytes FourColours = mftest::Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});

// BitBlt (`stretched` false, no source size) or StretchBlt and TransparentBlt
// of a packed DIB with a 40-byte header into the logical rectangle.
TEmfWriter& Transfer(TEmfWriter& w, std::uint32_t type, std::uint32_t rop, const Bytes& dib, int x, int y, int cx,
                     int cy, bool stretched = true, int srcW = 2, int srcH = 2) {
  // Offsets count from the record's start, its 8 bytes of type and size included. The fields up to
  // the four offsets and sizes take 92 bytes, which makes 100; the source width and height add 8
  // more.
  const std::uint32_t infoAt = stretched ? 108 : 100;
  std::vector<std::uint8_t> p;
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);                                   // bounds
  for (int v : {x, y, cx, cy}) Put(p, static_cast<std::uint32_t>(v), 4);     // destination
  Put(p, rop, 4);                                                             // raster operation or colour
  Put(p, 0, 4); Put(p, 0, 4);                                                 // source x, y
  for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) Put(p, FloatBits(v), 4);     // source transform
  Put(p, 0, 4); Put(p, 0, 4);                                                 // background colour, usage
  // Header offset and size, then bits offset and size. The bits are taken to follow the 40-byte
  // header directly, so a bitmap with a colour table would get a wrong offset here.
  Put(p, infoAt, 4); Put(p, 40, 4); Put(p, infoAt + 40, 4); Put(p, dib.size() - 40, 4);
  // BitBlt has no such fields. Writing them there would push the bitmap 8 bytes past the offset
  // given above.
  if (stretched) { Put(p, srcW, 4); Put(p, srcH, 4); }
  p.insert(p.end(), dib.begin(), dib.end());
  return w.Raw(type, p);
}

// A region of one rectangle, as the region records hold it: header, bounds, rectangle.
std::vector<std::int64_t> Region(int l, int t, int r, int b) { return {32, 1, 1, 16, l, t, r, b, l, t, r, b}; }

// 8-bit text: bounds, graphics mode, scales, then one text block whose
// string follows at `stringAt`.
Bytes TextA(int x, int y, const std::string& text) {
  Bytes p;
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);
  Put(p, 1, 4); Put(p, FloatBits(1), 4); Put(p, FloatBits(1), 4);
  Put(p, static_cast<std::uint32_t>(x), 4); Put(p, static_cast<std::uint32_t>(y), 4);
  // Length, string offset, options. The offset 76 is 8 bytes of type and size, 16 of bounds, 12 of
  // mode and scales and 40 of text block, so a field added before the string has to move it.
  Put(p, text.size(), 4); Put(p, 76, 4); Put(p, 0, 4);
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);
  // The offset of the character advances; none are supplied.
  Put(p, 0, 4);
  p.insert(p.end(), text.begin(), text.end());
  return p;
}

// A five-pointed star drawn in one stroke: its middle is enclosed twice.
const std::vector<std::int64_t> Star = {150, 30, 220, 247, 36, 113, 264, 113, 80, 247};

// Each case starts from a new writer, so no brush, clip or mapping leaks from one record's test
// into the next. A rectangle to (305, 377) is used where the whole pane is to be painted.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  // The writer comes in by value, so Finish works on a copy and the block's own writer is left as
  // it was.
  auto add = [&](std::string name, TEmfWriter w, std::vector<Probe> probes) {
    cases.push_back({std::move(name), w.Finish(), std::move(probes)});
  };
  {
    TEmfWriter w = Inked();
    // At the half-way point x is (20 + 3*20 + 3*100 + 100) / 8 = 60 and y is (100 + 3*20 + 3*20 +
    // 100) / 8 = 40. The probe at (60, 90) lies under the curve and would turn red if it were
    // filled.
    Points(w, emr::PolyBezier, {20, 100, 20, 20, 100, 20, 100, 100});
    add("PolyBezier: the curve's middle at (60, 40)", w, {{60, 40, Black}, {60, 90, Background}});
  }
  {
    TEmfWriter w = Filled();
    // The long side runs where x + y = 220, so (190, 190) is inside the bounding box but outside
    // the triangle.
    Points(w, emr::Polygon, {20, 20, 200, 20, 20, 200});
    add("Polygon", w, {{50, 50, Red}, {190, 190, Background}});
  }
  {
    TEmfWriter w = Inked();
    Points(w, emr::Polyline, {20, 150, 280, 150});
    add("Polyline", w, {{150, 150, Black}, {150, 170, Background}});
  }
  {
    TEmfWriter w = Inked();
    w.Add(emr::MoveToEx, {20, 100});
    // Three points suffice, because the current position is the curve's first point. The curve is
    // the same as for PolyBezier.
    Points(w, e::PolyBezierTo, {20, 20, 100, 20, 100, 100});
    add("PolyBezierTo from the current position", w, {{60, 40, Black}, {60, 90, Background}});
  }
  {
    TEmfWriter w = Inked();
    w.Add(emr::MoveToEx, {20, 150});
    Points(w, emr::PolylineTo, {280, 150});
    // Had the position stayed at (20, 150), this line would slant across the pane and miss the
    // probe at (280, 250).
    w.Add(emr::LineTo, {280, 300});  // on from where it ended
    add("PolylineTo", w, {{150, 150, Black}, {280, 250, Black}, {150, 250, Background}});
  }
  {
    TEmfWriter w = Inked();
    // If the lists were joined into one line, the stroke from (280, 50) to (20, 250) would pass
    // exactly through (150, 150), where background is expected.
    TwoLists(w, e::PolyPolyline, {20, 50, 280, 50}, {20, 250, 280, 250}, true);
    add("PolyPolyline", w, {{150, 50, Black}, {150, 250, Black}, {150, 150, Background}});
  }
  {
    TEmfWriter w = Filled();
    TwoLists(w, emr::PolyPolygon, {20, 20, 100, 20, 100, 100, 20, 100}, {200, 200, 280, 200, 280, 280, 200, 280}, true);
    add("PolyPolygon", w, {{60, 60, Red}, {240, 240, Red}, {150, 150, Background}});
  }
  {
    TEmfWriter w = Filled();
    // The square's logical middle (125, 125) lands at 125 - 100 = 25. Were the origin ignored, the
    // second probe would be red.
    w.Add(emr::SetWindowOrgEx, {100, 100}).Rect(100, 100, 150, 150);
    add("SetWindowOrgEx: logical (100, 100) at the corner", w, {{25, 25, Red}, {125, 125, Background}});
  }
  {
    TEmfWriter w;
    w.Add(emr::SetPixelV, {50, 50, Red});
    add("SetPixelV", w, {{50, 50, Red}, {52, 50, Background}});
  }
  {
    TEmfWriter w = Filled();
    Points(w, emr::Polygon, Star);
    add("alternate filling leaves the star's middle", w, {{150, 60, Red}, {150, 150, Background}});
    TEmfWriter wind = Filled();
    wind.Add(emr::SetPolyFillMode, {2});
    Points(wind, emr::Polygon, Star);
    add("SetPolyFillMode winding fills it", wind, {{150, 60, Red}, {150, 150, Red}});
  }
  {
    TEmfWriter w;
    // Operation 6 inverts what is already there and ignores the brush: blue 0xFF0000 becomes
    // 0x00FFFF, yellow. The blue rectangle has to be painted before the mode changes.
    w.Brush(1, 0, Blue).NullPen().Rect(0, 0, 305, 377).Brush(2, 0, Red).Add(e::SetRop2, {6}).Rect(50, 50, 150, 150);
    add("SetRop2 inverting: blue turns yellow", w, {{100, 100, Yellow}, {200, 200, Blue}});
  }
  {
    TEmfWriter w = Filled();
    // The clip moves from x 0-100 to x 100-200, so the two probes swap their results if the offset
    // is not applied.
    w.Add(emr::IntersectClipRect, {0, 0, 100, 100}).Add(e::OffsetClipRgn, {100, 0}).Rect(0, 0, 305, 377);
    add("OffsetClipRgn moves the clip", w, {{150, 50, Red}, {50, 50, Background}});
  }
  {
    TEmfWriter w = Filled();
    // Mode 8, anisotropic, comes first because the extents can be set freely in it. Equal extents
    // give a scale of one before the scaling record acts.
    w.Add(emr::SetMapMode, {8}).Add(emr::SetWindowExtEx, {100, 100}).Add(emr::SetViewportExtEx, {100, 100});
    // The pairs are multiplier and divisor for x, then y. The viewport grows to 200, so the edge
    // at 50 lands on 50 * 200 / 100 = 100 and takes in the probe at 75.
    w.Add(e::ScaleViewportExtEx, {2, 1, 2, 1}).Rect(0, 0, 50, 50);
    add("ScaleViewportExtEx doubles", w, {{75, 75, Red}, {125, 125, Background}});
  }
  {
    TEmfWriter w = Filled();
    w.Add(emr::SetMapMode, {8}).Add(emr::SetWindowExtEx, {100, 100}).Add(emr::SetViewportExtEx, {100, 100});
    // The window is the divisor in the mapping, so doubling it shrinks the picture: the edge at
    // 100 lands on 100 * 100 / 200 = 50.
    w.Add(emr::ScaleWindowExtEx, {2, 1, 2, 1}).Rect(0, 0, 100, 100);
    add("ScaleWindowExtEx halves", w, {{25, 25, Red}, {75, 75, Background}});
  }
  {
    // From the current position (0, 0) a line to the arc's start, then a
    // quarter counter-clockwise.
    TEmfWriter w = Inked();
    // The angles travel as the bits of floats. The line to (250, 150) passes (125, 75) half-way.
    // The arc at 45 degrees is 70.7 from the centre each way, hence (221, 79); (79, 221) is the
    // point opposite.
    w.Add(emr::AngleArc, {150, 150, 100, FloatBits(0), FloatBits(90)});
    add("AngleArc", w, {{125, 75, Black}, {221, 79, Black}, {79, 221, Background}});
  }
  {
    TEmfWriter w = Filled();
    // The 80 x 80 corner ellipse has a radius of 40 around (60, 60). The probe at (23, 23) is
    // about 52 from there and so cut off, while (110, 22) lies by the straight top edge.
    w.Add(emr::RoundRect, {20, 20, 200, 200, 80, 80});
    add("RoundRect: its corners cut", w, {{110, 110, Red}, {23, 23, Background}, {110, 22, Red}});
  }
  {
    TEmfWriter w = Inked();
    // After the box come a start point to the right of the centre and an end point above it. The
    // default direction is counter-clockwise, which takes the short way over the upper right.
    w.Add(emr::Arc, {50, 50, 250, 250, 250, 150, 150, 50});
    add("Arc: the upper right quarter", w, {{221, 79, Black}, {79, 221, Background}, {150, 150, Background}});
    TEmfWriter cw = Inked();
    // The same start and end run the other way round, through the lower right, lower left and
    // upper left.
    cw.Add(emr::SetArcDirection, {2}).Add(emr::Arc, {50, 50, 250, 250, 250, 150, 150, 50});
    add("SetArcDirection clockwise: the other three", cw, {{79, 221, Black}, {221, 79, Background}});
  }
  {
    TEmfWriter w = Filled();
    // The end point is now left of the centre, so the arc spans the top half and the closing line
    // is the diameter at y = 150.
    w.Add(emr::Chord, {50, 50, 250, 250, 250, 150, 50, 150});
    add("Chord: the upper half", w, {{150, 120, Red}, {150, 180, Background}});
  }
  {
    TEmfWriter w = Filled();
    w.Add(emr::Pie, {50, 50, 250, 250, 250, 150, 150, 50});
    add("Pie: the upper right quarter", w, {{190, 110, Red}, {110, 110, Background}, {190, 190, Background}});
  }
  {
    TEmfWriter w = Inked();
    // The first line, from (20, 20) to (250, 150), passes (135, 85) half-way. The last runs level
    // at y = 50 from the arc's end at (150, 50); from any other start it would miss (80, 50).
    w.Add(emr::MoveToEx, {20, 20}).Add(e::ArcTo, {50, 50, 250, 250, 250, 150, 150, 50}).Add(emr::LineTo, {20, 50});
    add("ArcTo: a line to its start, the arc, then on from its end", w,
        {{135, 85, Black}, {221, 79, Black}, {80, 50, Black}, {79, 221, Background}});
  }
  {
    TEmfWriter w = Inked();
    Bytes p;
    for (int i = 0; i < 4; ++i) Put(p, 0, 4);
    Put(p, 3, 4);
    for (int v : {20, 50, 280, 50, 280, 250}) Put(p, static_cast<std::uint32_t>(v), 4);
    // One byte a point, placed after all the points and not beside each one.
    for (int t : {6, 2, 2}) p.push_back(static_cast<std::uint8_t>(t));  // move, line, line
    w.Raw(e::PolyDraw, p);
    add("PolyDraw", w, {{150, 50, Black}, {280, 150, Black}, {150, 250, Background}});
  }
  {
    TEmfWriter w = Inked();
    // Inside the path bracket the rectangle is collected, not drawn. StrokePath uses the pen
    // alone, so the selected red brush must not show in the middle.
    w.Add(emr::BeginPath, {}).Rect(50, 50, 250, 250).Add(emr::EndPath, {}).Add(emr::StrokePath, {0, 0, 0, 0});
    add("StrokePath: the outline alone", w, {{50, 150, Black}, {150, 150, Background}});
  }
  {
    TEmfWriter w = Filled();
    // FillPath is there to show that nothing is left to fill: had the path survived, (150, 150)
    // would be red.
    w.Add(emr::BeginPath, {}).Rect(50, 50, 250, 250).Add(e::AbortPath, {}).Add(emr::FillPath, {0, 0, 0, 0});
    // If the bracket were still open, this rectangle would be collected too and (10, 10) would
    // stay background.
    w.Rect(0, 0, 20, 20);  // drawn at once again
    add("AbortPath drops the path", w, {{150, 150, Background}, {10, 10, Red}});
  }
  {
    TEmfWriter w = Filled();
    // The record's bounds, then the size of the region data that follows.
    std::vector<std::int64_t> f = {50, 50, 150, 150, 48};
    for (std::int64_t v : Region(50, 50, 150, 150)) f.push_back(v);
    Bytes p;
    for (std::int64_t v : f) Put(p, static_cast<std::uint32_t>(v), 4);
    w.Raw(emr::PaintRgn, p);
    add("PaintRgn with the selected brush", w, {{100, 100, Red}, {200, 200, Background}});
  }
  {
    TEmfWriter w = Filled();
    Bytes p;
    Put(p, 48, 4);
    Put(p, 5, 4);  // copy
    for (std::int64_t v : Region(0, 0, 100, 100)) Put(p, static_cast<std::uint32_t>(v), 4);
    w.Raw(emr::ExtSelectClipRgn, p).Rect(0, 0, 305, 377);
    add("ExtSelectClipRgn", w, {{50, 50, Red}, {150, 150, Background}});
  }
  {
    TEmfWriter w;
    // The source copy operation at one to one: each bitmap pixel covers one pane pixel, so the
    // four probes are direct neighbours.
    Transfer(w, emr::BitBlt, 0x00CC0020, FourColours, 50, 50, 2, 2, false);
    add("BitBlt of a bitmap", w, {{50, 50, Red}, {51, 50, Green}, {50, 51, Blue}, {51, 51, White}, {53, 53, Background}});
  }
  {
    TEmfWriter w;
    // Each source pixel becomes a 100 x 100 block. The probes sit in the middle of the blocks,
    // away from borders where scaling might blend colours.
    Transfer(w, e::StretchBlt, 0x00CC0020, FourColours, 0, 0, 200, 200);
    add("StretchBlt", w, {{50, 50, Red}, {150, 50, Green}, {50, 150, Blue}, {150, 150, White}, {250, 250, Background}});
  }
  {
    TEmfWriter w;
    // The field that holds the raster operation in the other two transfers carries the colour to
    // leave out here.
    Transfer(w, e::TransparentBlt, Rgb(0, 255, 0), FourColours, 0, 0, 200, 200);
    add("TransparentBlt leaves out green", w, {{50, 50, Red}, {150, 50, Background}, {150, 150, White}});
  }
  {
    // Destination, source x, y, cx, cy, header, bits, usage, first scan, scans.
    TEmfWriter w;
    Bytes p;
    for (int i = 0; i < 4; ++i) Put(p, 0, 4);
    // The header starts at 76: 8 bytes of type and size, 16 of bounds and 52 for these thirteen
    // values. The bits start 40 later at 116 and take two padded rows of 8 bytes.
    for (int v : {50, 50, 0, 0, 2, 2, 76, 40, 116, 16, 0, 0, 2}) Put(p, static_cast<std::uint32_t>(v), 4);
    p.insert(p.end(), FourColours.begin(), FourColours.end());
    w.Raw(e::SetDIBitsToDevice, p);
    add("SetDIBitsToDevice", w, {{50, 50, Red}, {51, 50, Green}, {50, 51, Blue}, {51, 51, White}});
  }
  {
    TEmfWriter w = Inked();
    Points16(w, e::PolyBezier16, {20, 100, 20, 20, 100, 20, 100, 100});
    add("PolyBezier16", w, {{60, 40, Black}, {60, 90, Background}});
    TEmfWriter to = Inked();
    to.Add(emr::MoveToEx, {20, 100});
    Points16(to, e::PolyBezierTo16, {20, 20, 100, 20, 100, 100});
    add("PolyBezierTo16", to, {{60, 40, Black}, {60, 90, Background}});
    TEmfWriter line = Inked();
    line.Add(emr::MoveToEx, {20, 150});
    Points16(line, e::PolylineTo16, {280, 150});
    add("PolylineTo16", line, {{150, 150, Black}, {150, 170, Background}});
    TEmfWriter two = Inked();
    TwoLists(two, e::PolyPolyline16, {20, 50, 280, 50}, {20, 250, 280, 250}, false);
    add("PolyPolyline16", two, {{150, 50, Black}, {150, 250, Black}, {150, 150, Background}});
    TEmfWriter gons = Filled();
    TwoLists(gons, emr::PolyPolygon16, {20, 20, 100, 20, 100, 100, 20, 100}, {200, 200, 280, 200, 280, 280, 200, 280},
             false);
    add("PolyPolygon16", gons, {{60, 60, Red}, {240, 240, Red}, {150, 150, Background}});
    TEmfWriter draw = Inked();
    // Add writes 32-bit values, so each point is packed by XY and the three type bytes share one
    // value, 0x020206, whose lowest byte belongs to the first point.
    draw.Add(emr::PolyDraw16, {0, 0, 0, 0, 3, XY(20, 50), XY(280, 50), XY(280, 250), 6 | 2 << 8 | 2 << 16});
    add("PolyDraw16", draw, {{150, 50, Black}, {280, 150, Black}, {150, 250, Background}});
  }
  {
    // A vertical hatch's lines fall on x = 3 of every 8 pixels, over the white background.
    TEmfWriter w;
    // Style 2 is a hatched brush and hatch 1 the vertical one. This upper band is drawn with the
    // origin still at 0 and serves as the comparison.
    w.Brush(1, 2, Red, 1).NullPen().Rect(0, 0, 100, 50);
    // Shifting the origin by 2 moves the lines from x = 3 to x = 5, so in the lower band the two
    // probes swap colours.
    w.Add(e::SetBrushOrgEx, {2, 0}).Rect(0, 50, 100, 100);
    add("SetBrushOrgEx moves where the hatch starts", w,
        {{3, 25, Red}, {5, 25, White}, {3, 75, White}, {5, 75, Red}});
  }
  {
    // The clip (0, 0)-(100, 100) becomes the meta region; a clip set after it
    // is limited by it, and a restore brings the meta region back as it was.
    TEmfWriter w = Filled();
    Bytes p;
    Put(p, 48, 4);
    Put(p, 5, 4);  // copy
    for (std::int64_t v : Region(50, 50, 250, 250)) Put(p, static_cast<std::uint32_t>(v), 4);
    // The state is saved before either region is set, so that the restore below has an unlimited
    // state to return to.
    w.Add(emr::SaveDC, {}).Add(emr::IntersectClipRect, {0, 0, 100, 100}).Add(e::SetMetaRgn, {});
    // Copy mode replaces the clip, so without the meta region (150, 150) would be painted. With
    // it, the area left is (50, 50)-(100, 100), which also leaves out (25, 25).
    w.Raw(emr::ExtSelectClipRgn, p).Rect(0, 0, 305, 377);
    // The blue square lies outside the meta region, so it can show only once the restore has
    // lifted that limit.
    w.Add(emr::RestoreDC, {-1}).Brush(3, 0, Blue).Rect(200, 200, 300, 300);
    add("SetMetaRgn", w, {{75, 75, Red}, {150, 150, Background}, {25, 25, Background}, {250, 250, Blue}});
  }
  {
    // A line 200 long made into the area a pen 40 wide covers, then filled.
    TEmfWriter w;
    // The style joins a geometric pen with flat ends. A round or square end would reach 20
    // further, to x = 30, where the last probe expects background.
    w.Brush(1, 0, Red).Add(emr::ExtCreatePen, {2, 0, 0, 0, 0, 0x10000 | 0x200, 40, 0, Black, 0, 0});
    w.Add(emr::SelectObject, {2}).Add(emr::BeginPath, {}).Add(emr::MoveToEx, {50, 150}).Add(emr::LineTo, {250, 150});
    // Widening needs a finished path and uses the pen selected at that moment. The line becomes
    // the band y 130-170; without this step it would enclose no area to fill. Red shows that the
    // brush, not the black pen, did the painting.
    w.Add(emr::EndPath, {}).Add(e::WidenPath, {}).Add(emr::FillPath, {0, 0, 0, 0});
    add("WidenPath", w, {{150, 140, Red}, {150, 165, Red}, {150, 180, Background}, {30, 150, Background}});
  }
  {
    TEmfWriter w = Inked();
    w.Add(emr::BeginPath, {});
    Points(w, emr::PolyBezier, {20, 100, 20, 20, 100, 20, 100, 100});
    w.Add(emr::EndPath, {}).Add(e::FlattenPath, {}).Add(emr::StrokePath, {0, 0, 0, 0});
    add("FlattenPath: the curve drawn as lines looks the same", w, {{60, 40, Black}, {60, 90, Background}});
  }
  // Slot 2 holds a red brush first and the colour space then replaces it. If a player skipped the
  // record, the red brush would still be there to select and the square would turn red.
  for (std::uint32_t type : {e::CreateColorSpace, e::CreateColorSpaceW}) {
    // A colour space takes the brush's slot: selecting it leaves blue selected.
    TEmfWriter w;
    w.Brush(1, 0, Blue).NullPen().Add(emr::CreateBrushIndirect, {2, 0, Red, 0}).Add(type, {2, 0, 0, 0});
    w.Add(emr::SelectObject, {2}).Rect(0, 0, 100, 100);
    add(type == e::CreateColorSpace ? "CreateColorSpace holds its slot" : "CreateColorSpaceW holds its slot", w,
        {{50, 50, Blue}});
  }
  return cases;
}

}  // namespace e

TEST(MetafileRecordTable, EnhancedRecordsDrawWhatTheySay) { Check(e::Cases()); }

// Paints D over the pane and P over a square with each operation, then compares the result with
// the same bit formula computed here.
TEST(MetafileRecordTable, EveryBinaryRasterOperation) {
  // A brush P over what is drawn D, channel by channel, for the sixteen operations in order.
  constexpr std::uint32_t P = Rgb(0xF0, 0xCC, 0x0F), D = Rgb(0x3C, 0xAA, 0x55);
  // The order is the operations' numbering, which starts at 1, so entry op - 1 belongs to
  // operation op. Inserting or sorting entries would break the match.
  const std::function<std::uint32_t(std::uint32_t, std::uint32_t)> ops[] = {
      [](std::uint32_t, std::uint32_t) { return 0u; },             // black
      [](std::uint32_t p, std::uint32_t d) { return ~(p | d); },   // not merge pen
      [](std::uint32_t p, std::uint32_t d) { return ~p & d; },     // mask not pen
      [](std::uint32_t p, std::uint32_t) { return ~p; },           // not copy pen
      [](std::uint32_t p, std::uint32_t d) { return p & ~d; },     // mask pen not
      [](std::uint32_t, std::uint32_t d) { return ~d; },           // not
      [](std::uint32_t p, std::uint32_t d) { return p ^ d; },      // xor pen
      [](std::uint32_t p, std::uint32_t d) { return ~(p & d); },   // not mask pen
      [](std::uint32_t p, std::uint32_t d) { return p & d; },      // mask pen
      [](std::uint32_t p, std::uint32_t d) { return ~(p ^ d); },   // not xor pen
      [](std::uint32_t, std::uint32_t d) { return d; },            // no-op
      [](std::uint32_t p, std::uint32_t d) { return ~p | d; },     // merge not pen
      [](std::uint32_t p, std::uint32_t) { return p; },            // copy pen
      [](std::uint32_t p, std::uint32_t d) { return p | ~d; },     // merge pen not
      [](std::uint32_t p, std::uint32_t d) { return p | d; },      // merge pen
      [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; },      // white
  };
  for (int op = 1; op <= 16; ++op) {
    TEmfWriter w;
    // The background is laid down while the default copy operation still holds. The mode changes
    // just before the second rectangle.
    w.Brush(1, 0, D).NullPen().Rect(0, 0, 305, 377).Brush(2, 0, P).Add(e::SetRop2, {op}).Rect(50, 50, 150, 150);
    auto canvas = mftest::Render(w.Finish());
    // The inversions also set the unused top byte, which the mask removes before the comparison.
    EXPECT_COLOR(*canvas, 100, 100, ops[op - 1](P, D) & 0xFFFFFF) << "operation " << op;
    // Outside the square the background must be untouched, whatever the operation does inside it.
    EXPECT_COLOR(*canvas, 200, 200, D) << "operation " << op;
  }
}

TEST(MetafileRecordTable, EnhancedEightBitText) {
  // ExtTextOutA and PolyTextOutA: 8-bit characters, read as Latin-1.
  TEmfWriter w;
  // Background mode 1 is transparent, so no box is painted behind the letters and the blue found
  // comes from the glyphs.
  w.Add(emr::SetBkMode, {1}).Add(emr::SetTextColor, {Blue}).Font(1, -40);
  w.Raw(emr::ExtTextOutA, e::TextA(20, 20, "WWWW"));
  Bytes p;
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);
  Put(p, 1, 4); Put(p, FloatBits(1), 4); Put(p, FloatBits(1), 4);
  Put(p, 1, 4);                                        // one block
  // Position, length, string offset, options, rectangle and advances offset. The string starts at
  // 80, four bytes later than in TextA, because of the block count before the text block.
  for (int v : {180, 260, 2, 80, 0, 0, 0, 0, 0, 0}) Put(p, static_cast<std::uint32_t>(v), 4);
  p.push_back('W');
  p.push_back('W');
  w.Raw(e::PolyTextOutA, p);
  auto canvas = mftest::Render(w.Finish());
  // Pixels near the text colour are counted against a low limit, as the exact glyph shapes depend
  // on the font. The third area lies between the two texts and must hold none.
  EXPECT_GT(mftest::CountNear(*canvas, 20, 20, 200, 70, Blue, 60), 100);
  EXPECT_GT(mftest::CountNear(*canvas, 180, 260, 260, 310, Blue, 60), 50);
  EXPECT_EQ(mftest::CountNear(*canvas, 20, 150, 150, 250, Blue, 60), 0);
}

// ---- Windows metafiles -------------------------------------------------------

namespace w {

enum : std::uint16_t {
  SetRop2 = 0x0104, SelectClipRegion = 0x012C, OffsetWindowOrg = 0x020F, OffsetClipRgn = 0x0220,
  ExcludeClipRect = 0x0415, CreateRegion = 0x06FF, Chord = 0x0830, DibStretchBlt = 0x0B41, SetDIBToDev = 0x0D33,
  SetStretchBltMode = 0x0107,
};

// Red brush in slot 0, black pen 5 wide in slot 1, both selected.
TWmfWriter Inked() {
  // Creation records here name no slot: an object takes the lowest free one, so the order of
  // creation decides the numbers. After this the next object gets slot 2, which the cases rely on.
  TWmfWriter w;
  w.Brush(0, Red).Add(meta::SelectObject, {0}).Pen(0, 5, Black).Add(meta::SelectObject, {1});
  return w;
}
// Red brush, null pen.
TWmfWriter Filled() {
  TWmfWriter w;
  // Pen style 5 is the null pen. It takes slot 1 like a real one, so the slots match those of
  // Inked.
  w.Brush(0, Red).Add(meta::SelectObject, {0}).Pen(5, 0, 0).Add(meta::SelectObject, {1});
  return w;
}
// The parameters of a record as 16-bit words, with raw bytes such as a bitmap after them. A larger
// or negative value keeps its low 16 bits, so 32-bit values must be given as two words, low one
// first.
Bytes Words(std::initializer_list<int> words, const Bytes& tail = {}) {
  Bytes p;
  for (int v : words) Put(p, static_cast<std::uint16_t>(v), 2);
  p.insert(p.end(), tail.begin(), tail.end());
  return p;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // The frame is 305 x 377 at 96 units to the inch, which makes a logical unit one pane pixel. The
  // writer is taken by reference, so Finish acts on the block's own writer.
  auto add = [&](std::string name, TWmfWriter& w, std::vector<Probe> probes) {
    cases.push_back({std::move(name), Placeable(w.Finish(), 0, 0, 305, 377, 96), std::move(probes)});
  };
  const Bytes& dib = e::FourColours;
  {
    TWmfWriter x = Filled();
    // Most fixed parameters in this format run backwards, here bottom, right, top, left. 0xFFFF is
    // -1 in 16 bits, the last saved state.
    x.Add(meta::SaveDC, {}).Add(meta::IntersectClipRect, {100, 100, 0, 0}).Add(meta::RestoreDC, {0xFFFF});
    x.Rect(0, 0, 305, 377);
    add("SaveDC and RestoreDC: the clip goes with the restore", x, {{50, 50, Red}, {200, 200, Red}});
  }
  {
    TWmfWriter x = Filled();
    x.Add(meta::IntersectClipRect, {100, 100, 0, 0}).Rect(0, 0, 305, 377);
    // The second fill is blue to show where painting is still allowed: the rim of the clip
    // changes, while the excluded middle keeps the first red.
    x.Add(w::ExcludeClipRect, {80, 80, 20, 20}).Brush(0, Blue).Add(meta::SelectObject, {2}).Rect(0, 0, 305, 377);
    add("ExcludeClipRect", x, {{10, 10, Blue}, {50, 50, Red}, {200, 200, Background}});
  }
  {
    TWmfWriter x = Filled();
    // The vertical offset comes first, so the clip moves right to x 100-200. Read the other way
    // round it would move down and miss (150, 50).
    x.Add(meta::IntersectClipRect, {100, 100, 0, 0}).Add(w::OffsetClipRgn, {0, 100}).Rect(0, 0, 305, 377);
    add("OffsetClipRgn", x, {{150, 50, Red}, {50, 50, Background}});
  }
  {
    // The region takes slot 2, so the blue brush made after it lands in 3.
    TWmfWriter x = Filled();
    x.Add(meta::IntersectClipRect, {100, 100, 0, 0});
    x.Raw(w::CreateRegion, Words({0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // If the region took no slot, blue would land in 2 and selecting 3 would leave red in use. The
    // probe at (200, 200) lies outside the first clip and shows that it is gone.
    x.Brush(0, Blue).Add(meta::SelectObject, {3}).Add(w::SelectClipRegion, {2}).Rect(0, 0, 305, 377);
    add("CreateRegion holds a slot; SelectClipRegion lifts the clip", x, {{50, 50, Blue}, {200, 200, Blue}});
  }
  {
    TWmfWriter x;
    x.Brush(0, Blue).Add(meta::SelectObject, {0}).Pen(5, 0, 0).Add(meta::SelectObject, {1}).Rect(0, 0, 305, 377);
    x.Brush(0, Red).Add(meta::SelectObject, {2}).Add(w::SetRop2, {6}).Rect(50, 50, 150, 150);
    add("SetRop2 inverting", x, {{100, 100, Yellow}, {200, 200, Blue}});
  }
  {
    TWmfWriter alt = Filled();
    // The point count, then x before y: the point lists are not reversed as the fixed parameters
    // are.
    alt.Add(meta::Polygon, {5, 150, 30, 220, 247, 36, 113, 264, 113, 80, 247});
    add("alternate filling", alt, {{150, 60, Red}, {150, 150, Background}});
    TWmfWriter wind = Filled();
    wind.Add(meta::SetPolyFillMode, {2}).Add(meta::Polygon, {5, 150, 30, 220, 247, 36, 113, 264, 113, 80, 247});
    add("SetPolyFillMode winding", wind, {{150, 150, Red}});
  }
  {
    // Right-aligned text ends at its reference point.
    TWmfWriter x;
    // The colour's low word comes first, so 0 and 0xFF make 0x00FF0000, blue.
    x.Add(meta::SetBkMode, {1}).Add(meta::SetTextColor, {0, 0xFF});
    x.Add(meta::CreateFontIndirect, {-60, 0, 0, 0, 400, 0, 0, 0, 0, 0}).Add(meta::SelectObject, {0});
    // Align mode 2 is right. The text record holds the length, both letters in one word, then y
    // and x. Aligned left, the letters would start at 200 and show up in the area that must stay
    // empty.
    x.Add(meta::SetTextAlign, {2}).Add(meta::TextOut, {2, 'W' | 'W' << 8, 20, 200});
    // This case is checked on the spot and not added to the list, since it needs pixel counts over
    // areas rather than single probes.
    Case c{"SetTextAlign right", Placeable(x.Finish(), 0, 0, 305, 377, 96), {}};
    auto canvas = mftest::Render(c.File);
    EXPECT_GT(mftest::CountNear(*canvas, 80, 20, 200, 90, Blue, 60), 50) << c.Name;
    EXPECT_EQ(mftest::CountNear(*canvas, 205, 0, 305, 377, Blue, 60), 0) << c.Name;
  }
  {
    // Palette slot 0, grown from 1 entry to 3; entry 2 then reads black, not the first entry.
    TWmfWriter x;
    x.Raw(meta::CreatePalette, mftest::LogPalette({Yellow})).Add(meta::SelectPalette, {0});
    x.Add(meta::ResizePalette, {3});
    // The top byte 1 marks the colour as a palette index, here entry 2, which exists only after
    // the resize. The palette holds slot 0, so brush and pen get 1 and 2.
    x.Brush(0, 0x01000002).Add(meta::SelectObject, {1}).Pen(5, 0, 0).Add(meta::SelectObject, {2});
    x.Rect(0, 0, 100, 100);
    add("ResizePalette", x, {{50, 50, Black}});
  }
  {
    TWmfWriter x = Filled();
    x.Add(w::OffsetWindowOrg, {100, 100}).Rect(100, 100, 150, 150);
    add("OffsetWindowOrg", x, {{25, 25, Red}, {125, 125, Background}});
  }
  {
    TWmfWriter x = Inked();
    // Read with x first, this would be an upright line at x = 150 and would cover the probe at
    // (150, 170).
    x.Add(meta::MoveTo, {150, 20}).Add(meta::LineTo, {150, 280});
    add("MoveTo and LineTo (y first)", x, {{150, 150, Black}, {150, 170, Background}, {10, 10, Background}});
  }
  {
    TWmfWriter x = Inked();
    x.Add(meta::Polyline, {3, 20, 50, 280, 50, 280, 250});
    add("Polyline", x, {{150, 50, Black}, {280, 150, Black}, {150, 250, Background}});
  }
  {
    TWmfWriter x = Filled();
    x.Add(meta::ScaleWindowExt, {1, 2, 1, 2}).Rect(0, 0, 100, 100);  // y denominator, numerator, x ...
    add("ScaleWindowExt doubles the window, halving the picture", x, {{25, 25, Red}, {75, 75, Background}});
  }
  {
    TWmfWriter x;
    // The colour again takes two words, low one first: 0x00FF and 0 are red.
    x.Add(meta::SetPixel, {0x00FF, 0, 50, 50});  // colour, y, x
    add("SetPixel", x, {{50, 50, Red}, {52, 50, Background}});
  }
  {
    TWmfWriter x = Filled();
    x.Add(meta::RoundRect, {80, 80, 200, 200, 20, 20});  // corner height, width, box
    add("RoundRect", x, {{110, 110, Red}, {23, 23, Background}, {110, 22, Red}});
  }
  {
    TWmfWriter x = Inked();
    x.Add(meta::Arc, {50, 150, 150, 250, 250, 250, 50, 50});  // end, start (y first), box
    add("Arc", x, {{221, 79, Black}, {79, 221, Background}});
    TWmfWriter pie = Filled();
    pie.Add(meta::Pie, {50, 150, 150, 250, 250, 250, 50, 50});
    add("Pie", pie, {{190, 110, Red}, {110, 110, Background}});
    TWmfWriter chord = Filled();
    // The end point is (50, 150) and the start (250, 150), so the arc spans the upper half as in
    // the enhanced case.
    chord.Add(w::Chord, {150, 50, 150, 250, 250, 250, 50, 50});
    add("Chord", chord, {{150, 120, Red}, {150, 180, Background}});
  }
  {
    TWmfWriter x = Filled();
    // The operation 0x00F00021 is split low word first. The square covers 50 to 150, so (200, 200)
    // stays clear.
    x.Add(meta::PatBlt, {0x0021, 0x00F0, 100, 100, 50, 50});  // pattern copy, height, width, y, x
    add("PatBlt with the brush", x, {{100, 100, Red}, {200, 200, Background}});
  }
  {
    TWmfWriter x;
    x.Raw(meta::DibBitBlt, Words({0x0020, 0x00CC, 0, 0, 2, 2, 50, 50}, dib));  // source y, x, size, destination
    add("DibBitBlt", x, {{50, 50, Red}, {51, 50, Green}, {50, 51, Blue}, {51, 51, White}});
    TWmfWriter s;
    // Operation, source height, width, y, x, then destination height, width, y, x: the source size
    // precedes its position, unlike in DibBitBlt.
    s.Raw(w::DibStretchBlt, Words({0x0020, 0x00CC, 2, 2, 0, 0, 200, 200, 0, 0}, dib));
    add("DibStretchBlt", s, {{50, 50, Red}, {150, 50, Green}, {50, 150, Blue}, {150, 150, White}});
    TWmfWriter d;
    d.Raw(w::SetDIBToDev, Words({0, 2, 0, 0, 0, 2, 2, 50, 50}, dib));  // usage, scans, first, source, size, destination
    add("SetDIBToDev", d, {{50, 50, Red}, {51, 50, Green}, {50, 51, Blue}, {51, 51, White}});
  }
  {
    // Blocks of 2 x 2, one white pixel and three black, shrunk to half: the
    // OR of each block's colours is white, whichever of its pixels comes
    // first (the two bitmaps, side by side).
    TWmfWriter x;
    x.Add(w::SetStretchBltMode, {2});
    // The flag serves three ends: the white pixel is the first of its block for 0 and the last for
    // 1, and the second bitmap is drawn 150 further right. A player that just picks one pixel of
    // each block gets at least one bitmap wrong.
    for (int white : {0, 1}) {
      std::vector<std::vector<std::uint32_t>> rows(200, std::vector<std::uint32_t>(200, 0));
      for (int y = white; y < 200; y += 2)
        for (int column = white; column < 200; column += 2) rows[y][column] = 0xFFFFFF;
      // Source copy, usage, source height, width, y, x, destination height, width, y, x.
      x.Raw(meta::StretchDib,
            Words({0x0020, 0x00CC, 0, 200, 200, 0, 0, 100, 100, 0, 150 * white}, mftest::Dib24(rows)));
    }
    add("SetStretchBltMode OR", x, {{20, 20, White}, {51, 51, White}, {170, 20, White}, {201, 51, White},
                                    {150, 150, Background}});
  }
  {
    // ExtTextOut clipped to x < 100, with advances of 40: y, x, length, options, rectangle, text, advances.
    TWmfWriter x;
    x.Add(meta::SetBkMode, {1}).Add(meta::SetTextColor, {0, 0xFF});
    x.Add(meta::CreateFontIndirect, {-60, 0, 0, 0, 400, 0, 0, 0, 0, 0}).Add(meta::SelectObject, {0});
    // Option 4 clips to the rectangle (0, 0)-(100, 300). With advances of 40 the letters start at
    // 10, 50, 90 and 130, so without the clip the last ones would put blue beyond x = 102.
    x.Add(meta::ExtTextOut, {20, 10, 4, 4, 0, 0, 100, 300, 'W' | 'W' << 8, 'W' | 'W' << 8, 40, 40, 40, 40});
    Case c{"ExtTextOut", Placeable(x.Finish(), 0, 0, 305, 377, 96), {}};
    auto canvas = mftest::Render(c.File);
    EXPECT_GT(mftest::CountNear(*canvas, 10, 20, 100, 90, Blue, 60), 100) << c.Name;
    EXPECT_EQ(mftest::CountNear(*canvas, 102, 0, 305, 377, Blue, 60), 0) << c.Name;
  }
  return cases;
}

}  // namespace w

TEST(MetafileRecordTable, WindowsRecordsDrawWhatTheySay) { Check(w::Cases()); }

}  // namespace
