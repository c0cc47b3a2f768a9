// Rich metafiles played with a trace: every record as the player decoded it
// (number, type, size, fields), compared with an account kept and reviewed in
// tests/unit/traces/. A change in how a record is read shows there as a
// readable difference, record by record.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"
#include "platform/metafile/RecordTrace.h"
#include "platform/metafile/qt/MetafilePlayer.h"

namespace {

using namespace mftest;
using Bytes = std::vector<std::uint8_t>;

// Two 16-bit coordinates in one 32-bit field.
constexpr std::int64_t XY(int x, int y) { return static_cast<std::uint16_t>(x) | (static_cast<std::uint16_t>(y) << 16); }

Bytes ShapesAndText() {
  return TEmfWriter()
      .Add(emr::SaveDC, {})
      .Add(emr::SetMapMode, {8})  // anisotropic
      .Add(emr::SetWindowExtEx, {610, 754})
      .Add(emr::SetViewportExtEx, {305, 377})
      .Brush(1, 2, Rgb(0, 128, 0), 5)  // hatched, diagonal cross
      .Pen(2, 1, 3, Rgb(0, 0, 255))    // dashed, 3 wide
      .Rect(10, 10, 200, 200)
      .Add(emr::Ellipse, {40, 40, 400, 240})
      .Add(emr::RoundRect, {20, 300, 120, 380, 16, 12})
      .Add(emr::Pie, {0, 0, 160, 160, 160, 80, 80, 0})
      .Add(emr::SetArcDirection, {2})
      .Add(emr::AngleArc, {300, 300, 50, FloatBits(30), FloatBits(90)})
      .Add(emr::Polygon16, {0, 0, 0, 0, 3, XY(10, 10), XY(50, 90), XY(90, 10)})
      .Add(emr::PolyPolygon16, {0, 0, 0, 0, 2, 6, 3, 3, XY(0, 0), XY(10, 0), XY(5, 10), XY(20, 20), XY(30, 20),
                                XY(25, 30)})
      // Move, line, line closing the figure: the types follow the points, one byte each.
      .Add(emr::PolyDraw16, {0, 0, 0, 0, 3, XY(100, 100), XY(150, 100), XY(125, 150), 6 | 2 << 8 | 3 << 16})
      .Add(emr::MoveToEx, {5, 5})
      .Add(emr::LineTo, {50, 60})
      .Add(emr::SetTextColor, {Rgb(255, 0, 0)})
      .Add(emr::SetBkMode, {1})
      .Font(3, -20, 0, u"Sans")
      .Text(10, 500, u"Abc")
      .World(0.5f, 0.25f, -0.25f, 0.5f, 30, 40)
      .Add(emr::RestoreDC, {-1})
      .Add(emr::Rectangle, {1, 2})  // shorter than its box
      .Add(emr::GdiComment, {4, 0})  // a record the player passes over
      .Finish();
}

Bytes BitmapsRegionsPalettes() {
  const auto dib = Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
  Bytes palette;
  Put(palette, 1, 4);  // slot
  const Bytes logPalette = LogPalette({Rgb(255, 0, 0), Rgb(0, 0, 255)});
  palette.insert(palette.end(), logPalette.begin(), logPalette.end());
  const std::int64_t one = FloatBits(1);
  return TEmfWriter()
      .Raw(emr::CreatePalette, palette)
      .Add(emr::SelectPalette, {1})
      .Add(emr::SetPaletteEntries, {1, 1, 1, Rgb(0, 255, 0)})
      .Add(emr::ResizePalette, {1, 4})
      .Add(emr::RealizePalette, {})
      .StretchDib(100, 100, 50, 50, dib, 2, 2)
      // BitBlt without a bitmap: bounds, destination, pattern copy, source,
      // transform, background colour, usage, no header and no bits.
      .Add(emr::BitBlt, {0, 0, 0, 0, 10, 10, 40, 30, 0x00F00021, 0, 0, one, 0, 0, one, 0, 0, 0, 0, 0, 0, 0, 0})
      // Clip: region data of one rectangle (header size, type, count, bytes, bounds), combined by AND.
      .Add(emr::ExtSelectClipRgn, {48, 1, 32, 1, 1, 16, 0, 0, 200, 200, 0, 0, 200, 200})
      .Brush(2, 0, Rgb(255, 255, 0))
      .Add(emr::FillRgn, {0, 0, 9, 9, 48, 2, 32, 1, 1, 16, 0, 0, 9, 9, 20, 20, 60, 60})
      .Gradient({{0, 0, Rgb(255, 0, 0)}, {100, 50, Rgb(0, 0, 255)}}, {0, 1}, 1, 0)
      .Add(emr::BeginPath, {})
      .Add(emr::Polygon16, {0, 0, 0, 0, 3, XY(10, 10), XY(90, 10), XY(50, 80)})
      .Add(emr::EndPath, {})
      .Add(emr::FillPath, {0, 0, 0, 0})
      // A geometric pen 4 wide with its own dashes of 6 and 2.
      .Add(emr::ExtCreatePen, {3, 0, 0, 0, 0, 0x10007, 4, 0, Rgb(0, 0, 0), 0, 2, 6, 2})
      .Add(emr::SelectObject, {3})
      .Add(emr::Polyline16, {0, 0, 0, 0, 2, XY(0, 300), XY(300, 300)})
      .Add(emr::DeleteObject, {3})
      // Through a one-bit mask (its left column 1): copy there, keep the rest.
      .MaskBlt(150, 150, 2, 2, 0xAACC0020, 0, 0, dib, 40, 0, 0, Dib1({"10", "10"}, {0, Rgb(255, 255, 255)}), 48)
      // Onto the parallelogram of three corners, without a mask.
      .PlgBlt({200, 10, 260, 30, 190, 60}, 0, 0, 2, 2, dib, 40)
      .EndPalette({Rgb(1, 2, 3)})
      .Finish();
}

Bytes WindowsShapesTextBitmaps() {
  const auto dib = Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
  Bytes stretch;
  for (int v : {0x0020, 0x00CC}) Put(stretch, v, 2);  // source copy (two words)
  // usage, source height, width, y, x, destination height, width, y, x
  for (int v : {0, 2, 2, 0, 0, 100, 100, 250, 250}) Put(stretch, static_cast<std::uint16_t>(v), 2);
  stretch.insert(stretch.end(), dib.begin(), dib.end());
  TWmfWriter w;
  w.Add(meta::SetWindowExt, {400, 400})  // y, x
      .Brush(2, Rgb(255, 0, 0), 3)
      .Add(meta::SelectObject, {0})
      .Pen(0, 2, 0)
      .Add(meta::SelectObject, {1})
      .Rect(10, 10, 200, 200)
      .Add(meta::Ellipse, {300, 300, 50, 50})                   // bottom, right, top, left
      .Add(meta::RoundRect, {12, 16, 390, 390, 250, 250})       // corner height, width, box
      .Add(meta::Arc, {0, 100, 100, 0, 200, 200, 0, 0})         // end y, x, start y, x, box
      .Add(meta::Polygon, {3, 0, 0, 90, 0, 45, 90})
      .Add(meta::PolyPolygon, {2, 3, 3, 0, 0, 10, 0, 5, 10, 20, 20, 30, 20, 25, 30})
      .Add(meta::SetTextColor, {0x00FF, 0})
      // Height, width, escapement, orientation, weight, italic and underline,
      // strike-out and character set, two precision bytes, quality and pitch, face.
      .Add(meta::CreateFontIndirect, {-16, 0, 0, 0, 700, 1, 0, 0, 0, 'S' | 'a' << 8, 'n' | 's' << 8, 0})
      .Add(meta::SelectObject, {2})
      .Add(meta::TextOut, {2, 'O' | 'K' << 8, 20, 20})
      // y, x, length, clipped, rectangle (left, top, right, bottom), "Xyz" padded, advances.
      .Add(meta::ExtTextOut, {40, 30, 3, 4, 30, 40, 130, 60, 'X' | 'y' << 8, 'z', 10, 11, 12})
      .Add(meta::PatBlt, {0x0021, 0x00F0, 20, 30, 100, 100})  // pattern copy, height, width, y, x
      .Raw(meta::StretchDib, stretch)
      // Blackness without a bitmap: the reserved word is there.
      .Add(meta::DibBitBlt, {0x0042, 0x0000, 0, 0, 0, 10, 10, 50, 50})
      .Add(meta::Escape, {15, 4, 0, 0})  // never acted on
      .Add(meta::Rectangle, {1});        // shorter than its box
  return Placeable(w.Finish(), 0, 0, 400, 400, 1440);
}

// Monochrome and colour pattern brushes, alpha blends, short text and justification.
Bytes BrushesBlendsShortText() {
  const Bytes stripes = Dib1(std::vector<std::string>(8, "00001111"), {});
  const Bytes tabled = Dib1({"01", "10"}, {Rgb(0, 255, 0), Rgb(255, 255, 0)});
  const Bytes alpha = Dib32({{0x00000000, 0x80800000, 0xFFFF0000}}, TDib32Masks::ColourMasks);
  Bytes shortText;  // SmallTextOut announcing 9 characters of 8 bits and holding 2
  for (int v : {5, 6, 9, 0x300, 1}) Put(shortText, static_cast<std::uint32_t>(v), 4);
  Put(shortText, FloatBits(1), 4);
  Put(shortText, FloatBits(1), 4);
  for (char c : {'n', 'o'}) shortText.push_back(static_cast<std::uint8_t>(c));
  return TEmfWriter()
      .Add(emr::SetTextColor, {Rgb(255, 0, 0)})
      .Add(emr::SetBkColor, {Rgb(0, 0, 255)})
      .PatternBrush(emr::CreateMonoBrush, 1, 2, stripes, 40)  // palette-index usage, no table
      .Rect(0, 0, 100, 100)
      .PatternBrush(emr::CreateDIBPatternBrushPt, 2, 0, tabled, 48)
      .Rect(100, 0, 200, 100)
      .AlphaBlend(0, 100, 300, 100, 0x01FF0000, alpha, 52, 3, 1)  // per-pixel alpha, constant 255
      .AlphaBlend(0, 200, 300, 50, 0x00400000, Dib24({{0xFF0000}}), 40, 1, 1)  // constant 0x40 alone
      .Add(emr::SetTextJustification, {40, 1})
      .SmallText(10, 260, u"a b", 0x300)  // no rectangle, 8-bit characters
      .SmallText(10, 300, u"\u0416x", 4, {0, 290, 100, 340})  // clipped to its rectangle, 16-bit characters
      .Raw(emr::SmallTextOut, shortText)
      .Add(emr::SetTextJustification, {0, 0})
      .Finish();
}

// The Windows forms of the same: a one-bit pattern brush, justification and
// character extra.
Bytes WindowsBrushAndJustifiedText() {
  const Bytes dib = Dib1({"01", "10"}, {Rgb(0, 255, 0), Rgb(255, 255, 0)});
  Bytes brush;
  Put(brush, 5, 2);  // a DIB pattern
  Put(brush, 0, 2);  // colours in the table
  brush.insert(brush.end(), dib.begin(), dib.end());
  TWmfWriter w;
  w.Raw(meta::DibCreatePatternBrush, brush)
      .Add(meta::SelectObject, {0})
      .Rect(10, 10, 100, 100)
      .Add(meta::SetTextJustification, {2, 30})  // break count, extra
      .Add(meta::SetTextCharExtra, {-2})
      .Add(meta::TextOut, {3, 'a' | ' ' << 8, 'b', 200, 20});  // length, text, y, x
  // Device-dependent bitmaps: a pattern brush of one bit (fields, pointer,
  // reserved bytes, rows), a stretched 24-bit bitmap, an inversion without one.
  Bytes pattern;
  for (int v : {0, 16, 2, 2}) Put(pattern, v, 2);  // type, width, height, bytes a row
  pattern.push_back(1);                            // planes
  pattern.push_back(1);                            // bits a pixel
  pattern.insert(pattern.end(), 4 + 18, 0);
  for (int row = 0; row < 2; ++row) Put(pattern, 0x0F0F, 2);
  Bytes stretch;
  for (int v : {0x0020, 0x00CC, 1, 2, 0, 0, 50, 100, 300, 10}) Put(stretch, v, 2);  // rop, source, destination
  for (int v : {0, 2, 1, 6}) Put(stretch, v, 2);  // type, width, height, bytes a row
  stretch.push_back(1);
  stretch.push_back(24);
  for (int v : {0, 0, 255, 255, 255, 255}) stretch.push_back(static_cast<std::uint8_t>(v));
  w.Raw(0x01F9 /* CreatePatternBrush */, pattern)
      .Add(meta::SelectObject, {1})
      .Raw(0x0B23 /* StretchBlt */, stretch)
      .Add(0x0922 /* BitBlt */, {0x0009, 0x0055, 0, 0, 0, 40, 40, 350, 350});  // inversion: reserved word, then fields
  return Placeable(w.Finish(), 0, 0, 400, 400, 1440);
}

std::string Trace(const Bytes& bytes) {
  auto picture = mftest::Load(bytes);
  QImage image(mftest::PaneWidth, mftest::PaneHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  vcl::TRecordTrace trace;
  vcl::PlayMetafile(painter, *picture->Handle(), {0, 0, mftest::PaneWidth - 1, mftest::PaneHeight - 1}, &trace);
  return trace.Text();
}

std::string Kept(const std::string& name) {
  std::ifstream file(std::string(VELMORA_SOURCE_DIR) + "/tests/unit/traces/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(MetafileTrace, EnhancedShapesAndText) { EXPECT_EQ(Trace(ShapesAndText()), Kept("shapes-and-text.emf.trace")); }

TEST(MetafileTrace, EnhancedBitmapsRegionsAndPalettes) {
  EXPECT_EQ(Trace(BitmapsRegionsPalettes()), Kept("bitmaps-regions-palettes.emf.trace"));
}

TEST(MetafileTrace, WindowsShapesTextAndBitmaps) {
  EXPECT_EQ(Trace(WindowsShapesTextBitmaps()), Kept("shapes-text-bitmaps.wmf.trace"));
}

TEST(MetafileTrace, EnhancedBrushesBlendsAndShortText) {
  EXPECT_EQ(Trace(BrushesBlendsShortText()), Kept("brushes-blends-short-text.emf.trace"));
}

TEST(MetafileTrace, WindowsBrushAndJustifiedText) {
  EXPECT_EQ(Trace(WindowsBrushAndJustifiedText()), Kept("brush-justified-text.wmf.trace"));
}

TEST(MetafileTrace, TracingChangesNothingDrawn) {
  // The same file played with and without a trace gives the same pixels.
  for (const Bytes& bytes : {ShapesAndText(), BitmapsRegionsPalettes(), WindowsShapesTextBitmaps(),
                             BrushesBlendsShortText(), WindowsBrushAndJustifiedText()}) {
    auto picture = mftest::Load(bytes);
    QImage traced(mftest::PaneWidth, mftest::PaneHeight, QImage::Format_ARGB32_Premultiplied);
    QImage plain = traced;
    traced.fill(Qt::white);
    plain.fill(Qt::white);
    const vcl::TRect rect{0, 0, mftest::PaneWidth - 1, mftest::PaneHeight - 1};
    vcl::TRecordTrace trace;
    {
      QPainter painter(&traced);
      vcl::PlayMetafile(painter, *picture->Handle(), rect, &trace);
    }
    {
      QPainter painter(&plain);
      vcl::PlayMetafile(painter, *picture->Handle(), rect);
    }
    EXPECT_EQ(traced, plain);
    QImage blank(traced.size(), traced.format());
    blank.fill(Qt::white);
    EXPECT_NE(traced, blank);  // something was drawn
  }
}

}  // namespace
