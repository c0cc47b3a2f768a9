// Pictures played into an image of the pane's size: colours at chosen points
// inside and outside each shape, with a small tolerance.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "MetafileRender.h"
#include "MetafileWriter.h"

namespace {

using mftest::Background;
using mftest::Placeable;
using mftest::Rgb;
using mftest::TEmfWriter;
using mftest::TWmfWriter;
namespace emr = mftest::emr;
namespace meta = mftest::meta;

constexpr std::uint32_t Red = Rgb(255, 0, 0), Green = Rgb(0, 255, 0), Blue = Rgb(0, 0, 255),
                        Yellow = Rgb(255, 255, 0), Black = 0, White = Rgb(255, 255, 255);

TEST(MetafilePlay, FilledRectangle) {
  auto canvas = mftest::Render(TEmfWriter().Brush(1, 0, Red).NullPen().Rect(50, 50, 150, 150).Finish());
  EXPECT_COLOR(*canvas, 100, 100, Red);
  EXPECT_COLOR(*canvas, 51, 51, Red);
  EXPECT_COLOR(*canvas, 20, 20, Background);    // nothing drawn there: the pane's colour
  EXPECT_COLOR(*canvas, 200, 200, Background);
}

TEST(MetafilePlay, PenOutlinesTheRectangle) {
  auto canvas = mftest::Render(
      TEmfWriter().Pen(1, 0, 5, Blue).Brush(2, 0, Yellow).Rect(50, 50, 150, 150).Finish());
  EXPECT_COLOR(*canvas, 100, 100, Yellow);
  EXPECT_COLOR(*canvas, 50, 100, Blue);         // on the outline, 5 pixels wide
  EXPECT_COLOR(*canvas, 100, 148, Blue);
}

TEST(MetafilePlay, FrameFillsThePaneWithBothEndsInclusive) {
  // A frame of 100 x 50 reference pixels stretched onto 305 x 377: a rectangle
  // covering the frame reaches the last pixel in both directions.
  auto canvas = mftest::Render(TEmfWriter(2500, 1250).Brush(1, 0, Green).NullPen().Rect(0, 0, 100, 50).Finish());
  EXPECT_COLOR(*canvas, 0, 0, Green);
  EXPECT_COLOR(*canvas, 304, 376, Green);
  EXPECT_COLOR(*canvas, 304, 0, Green);
  // And half of the frame is half of the pane.
  auto half = mftest::Render(TEmfWriter(2500, 1250).Brush(1, 0, Green).NullPen().Rect(0, 0, 50, 25).Finish());
  EXPECT_COLOR(*half, 140, 180, Green);
  EXPECT_COLOR(*half, 165, 200, Background);
}

TEST(MetafilePlay, Ellipse) {
  auto canvas = mftest::Render(TEmfWriter().Brush(1, 0, Blue).NullPen().Add(emr::Ellipse, {50, 200, 250, 300}).Finish());
  EXPECT_COLOR(*canvas, 150, 250, Blue);        // centre
  EXPECT_COLOR(*canvas, 60, 250, Blue);         // near the left end of the long axis
  EXPECT_COLOR(*canvas, 55, 205, Background);   // a corner of the box is outside
  EXPECT_COLOR(*canvas, 245, 295, Background);
}

TEST(MetafilePlay, PolygonWithHatchedBrush) {
  // A cross hatch in green over a yellow background (opaque background mode).
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetBkColor, {Yellow})
                                   .Add(emr::SetBkMode, {2})
                                   .Brush(1, 2 /* hatched */, Green, 4 /* cross */)
                                   .NullPen()
                                   .Add(emr::Polygon16, {0, 0, 0, 0, 4, 20 | (20 << 16), 200 | (20 << 16),
                                                         200 | (200 << 16), 20 | (200 << 16)})
                                   .Finish());
  const int green = mftest::CountNear(*canvas, 50, 50, 66, 66, Green);
  const int yellow = mftest::CountNear(*canvas, 50, 50, 66, 66, Yellow);
  EXPECT_GT(green, 16);
  EXPECT_GT(yellow, 100);
  EXPECT_EQ(green + yellow, 256);
  EXPECT_EQ(mftest::CountNear(*canvas, 220, 220, 236, 236, Background), 256);
}

TEST(MetafilePlay, TransparentHatchLeavesTheBackground) {
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetBkMode, {1})
                                   .Brush(1, 2, Red, 0 /* horizontal */)
                                   .NullPen()
                                   .Rect(20, 20, 200, 200)
                                   .Finish());
  const int red = mftest::CountNear(*canvas, 50, 50, 66, 66, Red);
  EXPECT_EQ(red, 32);  // one row in eight
  EXPECT_EQ(mftest::CountNear(*canvas, 50, 50, 66, 66, Background), 256 - 32);
}

TEST(MetafilePlay, TextIsDrawnInTheTextColour) {
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetBkMode, {1})
                                   .Add(emr::SetTextColor, {Blue})
                                   .Font(1, -60)
                                   .Text(20, 20, u"WWWW")
                                   .Finish());
  EXPECT_GT(mftest::CountNear(*canvas, 20, 20, 200, 80, Blue, 60), 200);
  EXPECT_EQ(mftest::CountNear(*canvas, 0, 120, 305, 377, Background), 305 * (377 - 120));
}

TEST(MetafilePlay, PolyTextOutDrawsEveryBlock) {
  // Two blocks of "WW", at the top left and the bottom right.
  std::vector<std::uint8_t> p;
  auto put = [&p](std::uint32_t v) { for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
  for (int i = 0; i < 4; ++i) put(0);                      // bounds
  put(1);                                                  // graphics mode
  put(0x3F800000); put(0x3F800000);                        // scales
  put(2);                                                  // blocks
  const std::uint32_t stringsAt = 8 + 32 + 2 * 40;
  for (auto [x, y, i] : {std::array<int, 3>{20, 20, 0}, std::array<int, 3>{180, 260, 1}}) {
    put(x); put(y); put(2);                                // reference point, characters
    put(stringsAt + 4 * i);                                // string offset from the record's start
    put(0);                                                // options
    for (int k = 0; k < 4; ++k) put(0);                    // rectangle
    put(0);                                                // no advances
  }
  for (int i = 0; i < 4; ++i) { p.push_back('W'); p.push_back(0); }
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetBkMode, {1})
                                   .Add(emr::SetTextColor, {Blue})
                                   .Font(1, -40)
                                   .Raw(emr::PolyTextOutW, p)
                                   .Finish());
  EXPECT_GT(mftest::CountNear(*canvas, 20, 20, 100, 70, Blue, 60), 100);
  EXPECT_GT(mftest::CountNear(*canvas, 180, 260, 260, 310, Blue, 60), 100);
  EXPECT_EQ(mftest::CountNear(*canvas, 20, 150, 150, 250, Blue, 60), 0);
}

TEST(MetafilePlay, OpaqueTextFillsItsCellWithTheBackgroundColour) {
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetBkMode, {2})
                                   .Add(emr::SetBkColor, {Yellow})
                                   .Font(1, -40)
                                   .Text(20, 100, u"ii")
                                   .Finish());
  EXPECT_GT(mftest::CountNear(*canvas, 20, 100, 40, 140, Yellow), 100);
  EXPECT_EQ(mftest::CountNear(*canvas, 20, 200, 60, 240, Yellow), 0);
}

TEST(MetafilePlay, ClippedTextKeepsToItsRectangleHoweverTallItIs) {
  // A rectangle reaching millions of pixels below the pane: the text is cut at
  // its right edge and nowhere else.
  for (int bottom : {300, 67108904}) {
    auto canvas = mftest::Render(TEmfWriter()
                                     .Add(emr::SetBkMode, {1})
                                     .Add(emr::SetTextColor, {Blue})
                                     .Font(1, -60)
                                     .Text(20, 20, u"WWWWWWWW", 4 /* clipped */, {0, 0, 100, bottom})
                                     .Finish());
    EXPECT_GT(mftest::CountNear(*canvas, 20, 20, 100, 80, Blue, 60), 200) << bottom;
    EXPECT_EQ(mftest::CountNear(*canvas, 101, 0, 305, 377, Blue, 60), 0) << bottom;
  }
}

TEST(MetafilePlay, GradientRectanglesShadeAcrossOrDown) {
  for (std::uint32_t mode : {0u, 1u}) {
    auto canvas = mftest::Render(
        TEmfWriter().Gradient({{50, 50, Red}, {250, 250, Blue}}, {0, 1}, 1, mode).Finish());
    // Red at the first edge, blue at the last, half and half between.
    const int nearFirst = 52, nearLast = 247;
    auto at = [&](int along, int across) {
      return mode == 0 ? canvas->Pixel(along, across) : canvas->Pixel(across, along);
    };
    EXPECT_TRUE(mftest::Near(at(nearFirst, 150), Red, 12)) << mode;
    EXPECT_TRUE(mftest::Near(at(nearLast, 150), Blue, 12)) << mode;
    EXPECT_TRUE(mftest::Near(at(150, 60), Rgb(128, 0, 128), 12)) << mode;
    EXPECT_TRUE(mftest::Near(at(150, 240), Rgb(128, 0, 128), 12)) << mode;  // same colour across the bands
    EXPECT_COLOR(*canvas, 20, 20, Background);
    EXPECT_COLOR(*canvas, 280, 280, Background);
  }
}

TEST(MetafilePlay, GradientTriangleBlendsItsCorners) {
  auto canvas = mftest::Render(
      TEmfWriter().Gradient({{10, 10, Red}, {290, 10, Green}, {10, 290, Blue}}, {0, 1, 2}, 1, 2).Finish());
  EXPECT_TRUE(mftest::Near(canvas->Pixel(12, 12), Red, 12));
  EXPECT_TRUE(mftest::Near(canvas->Pixel(285, 12), Green, 16));
  EXPECT_TRUE(mftest::Near(canvas->Pixel(12, 285), Blue, 16));
  EXPECT_TRUE(mftest::Near(canvas->Pixel(150, 12), Rgb(128, 128, 0), 12));  // halfway along the top edge
  EXPECT_COLOR(*canvas, 200, 200, Background);                              // beyond the long edge
}

TEST(MetafilePlay, FrameRgnPaintsTheBorderOnlyAndInvertRgnInverts) {
  // One rectangle of region data: the 32-byte header, then the rectangle.
  auto frame = TEmfWriter()
                   .Brush(1, 0, Red)
                   .Add(emr::FrameRgn, {50, 50, 250, 250, 48, 1, 10, 5, 32, 1, 1, 16, 50, 50, 250, 250, 50, 50, 250, 250})
                   .Finish();
  auto canvas = mftest::Render(frame);
  EXPECT_COLOR(*canvas, 52, 150, Red);          // the left stroke, 10 wide
  EXPECT_COLOR(*canvas, 247, 150, Red);         // the right one
  EXPECT_COLOR(*canvas, 150, 52, Red);          // the top stroke, 5 high
  EXPECT_COLOR(*canvas, 65, 150, Background);   // inside the frame
  EXPECT_COLOR(*canvas, 150, 60, Background);
  EXPECT_COLOR(*canvas, 40, 150, Background);   // outside the region

  // A region reaching far past the picture gets no border where the picture ends.
  auto wide = TEmfWriter()
                  .Brush(1, 0, Red)
                  .Add(emr::FrameRgn, {0, 0, 1, 1, 48, 1, 10, 10, 32, 1, 1, 16, -5000, -5000, 250, 5000, -5000, -5000, 250, 5000})
                  .Finish();
  canvas = mftest::Render(wide);
  EXPECT_COLOR(*canvas, 2, 150, Background);
  EXPECT_COLOR(*canvas, 150, 2, Background);
  EXPECT_COLOR(*canvas, 245, 150, Red);

  auto invert = TEmfWriter()
                    .Brush(1, 0, Blue)
                    .NullPen()
                    .Rect(0, 0, 305, 377)
                    .Add(emr::InvertRgn, {50, 50, 150, 150, 48, 32, 1, 1, 16, 50, 50, 150, 150, 50, 50, 150, 150})
                    .Finish();
  canvas = mftest::Render(invert);
  EXPECT_COLOR(*canvas, 100, 100, Yellow);  // blue turned over
  EXPECT_COLOR(*canvas, 200, 200, Blue);
}

TEST(MetafilePlay, RotatedTextRunsUpwards) {
  // An escapement of 90 degrees turns the baseline to point up the pane.
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetBkMode, {1})
                                   .Add(emr::SetTextAlign, {24 /* baseline */})
                                   .Font(1, -30, 900)
                                   .Text(150, 300, u"MMMMMM")
                                   .Finish());
  EXPECT_GT(mftest::CountNear(*canvas, 110, 150, 152, 300, Black, 60), 100);  // above the point
  EXPECT_EQ(mftest::CountNear(*canvas, 160, 150, 305, 377, Black, 60), 0);    // nothing to the right
  EXPECT_EQ(mftest::CountNear(*canvas, 0, 305, 305, 377, Black, 60), 0);      // nothing below
}

TEST(MetafilePlay, PathFillAndStroke) {
  auto canvas = mftest::Render(TEmfWriter()
                                   .Brush(1, 0, Red)
                                   .Pen(2, 0, 3, Blue)
                                   .Add(emr::BeginPath, {})
                                   .Add(emr::MoveToEx, {50, 50})
                                   .Add(emr::LineTo, {250, 50})
                                   .Add(emr::LineTo, {150, 250})
                                   .Add(emr::CloseFigure, {})
                                   .Add(emr::EndPath, {})
                                   .Add(emr::StrokeAndFillPath, {0, 0, 0, 0})
                                   .Finish());
  EXPECT_COLOR(*canvas, 150, 100, Red);
  EXPECT_COLOR(*canvas, 150, 50, Blue);   // the stroked top edge
  EXPECT_COLOR(*canvas, 60, 200, Background);
  // Nothing of the path is drawn while it is recorded, and it is gone once used.
  auto pathOnly = mftest::Render(TEmfWriter()
                                     .Brush(1, 0, Red)
                                     .Add(emr::BeginPath, {})
                                     .Rect(10, 10, 100, 100)
                                     .Add(emr::EndPath, {})
                                     .Add(emr::FillPath, {0, 0, 0, 0})
                                     .Add(emr::FillPath, {0, 0, 0, 0})
                                     .Finish());
  EXPECT_COLOR(*pathOnly, 50, 50, Red);
}

TEST(MetafilePlay, StretchDIBitsKeepsRowOrderAndStretches) {
  // 2 x 2: red, green on top; blue, white below; stretched to 200 x 200.
  const auto dib = mftest::Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
  auto canvas = mftest::Render(TEmfWriter().StretchDib(0, 0, 200, 200, dib, 2, 2).Finish());
  EXPECT_COLOR(*canvas, 50, 50, Red);
  EXPECT_COLOR(*canvas, 150, 50, Green);
  EXPECT_COLOR(*canvas, 50, 150, Blue);
  EXPECT_COLOR(*canvas, 150, 150, White);
  EXPECT_COLOR(*canvas, 250, 250, Background);
}

// A source rectangle that takes part of the bitmap shows that part only. For
// StretchDIBits it counts from the bottom-left corner of a bottom-up bitmap,
// from the top-left corner of a top-down one.
TEST(MetafilePlay, StretchDIBitsShowsItsSourceRectangle) {
  // 4 x 4, top row first: every pixel its own colour.
  const std::vector<std::vector<std::uint32_t>> rows = {{0x110000, 0x220000, 0x330000, 0x440000},
                                                        {0x001100, 0x002200, 0x003300, 0x004400},
                                                        {0x000011, 0x000022, 0x000033, 0x000044},
                                                        {0x111111, 0x222222, 0x333333, 0x444444}};
  auto bottomUp = mftest::Dib24(rows);
  // The same picture stored top row first: rows in the other order, height negative.
  auto topDown = mftest::Dib24({rows.rbegin(), rows.rend()});
  mftest::Set32(topDown, 8, static_cast<std::uint32_t>(-4));
  struct Case {
    const char* Name;
    std::vector<std::uint8_t> Dib;
    std::uint32_t TopLeft, BottomRight;  // 0xRRGGBB of the pixels the 2 x 2 source shows there
  } const cases[] = {
      {"bottom-up: from the bottom-left corner", bottomUp, 0x000022, 0x333333},
      {"top-down: from the top-left corner", topDown, 0x220000, 0x003300},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < 4; ++i) mftest::Put(p, 0, 4);                        // bounds
    for (int v : {0, 0, 1, 0, 2, 2}) mftest::Put(p, static_cast<std::uint32_t>(v), 4);  // destination; source x, y, cx, cy
    mftest::Put(p, 80, 4); mftest::Put(p, 40, 4);                            // header
    mftest::Put(p, 120, 4); mftest::Put(p, c.Dib.size() - 40, 4);            // bits
    mftest::Put(p, 0, 4); mftest::Put(p, 0x00CC0020, 4);                     // RGB colours, source copy
    mftest::Put(p, 200, 4); mftest::Put(p, 200, 4);                          // destination size
    p.insert(p.end(), c.Dib.begin(), c.Dib.end());
    auto canvas = mftest::Render(TEmfWriter().Raw(81 /* StretchDIBits */, p).Finish());
    auto bgr = [](std::uint32_t rgb) { return Rgb(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); };
    EXPECT_COLOR(*canvas, 50, 50, bgr(c.TopLeft)) << c.Name;
    EXPECT_COLOR(*canvas, 150, 150, bgr(c.BottomRight)) << c.Name;
    EXPECT_COLOR(*canvas, 250, 250, Background) << c.Name;
  }
}

// A bitmap shrunk to half its size on the pane: its pixels fall together in
// blocks of 2 x 2, one black and three white, and merge as the stretching
// mode says. Each mode draws two such bitmaps, the black pixel first in each
// block or last, so that keeping one pixel of a block shows black in one and
// white in the other, whichever pixel is kept.
TEST(MetafilePlay, StretchModesMergeTheShrunkPixels) {
  auto blocks = [](int black) {
    std::vector<std::vector<std::uint32_t>> rows(200, std::vector<std::uint32_t>(200, 0xFFFFFF));
    for (int y = black; y < 200; y += 2)
      for (int x = black; x < 200; x += 2) rows[y][x] = 0;
    return mftest::Dib24(rows);
  };
  constexpr std::uint32_t Grey = Rgb(191, 191, 191);
  struct Case {
    const char* Name;
    int Mode;                            // 0: none set
    std::uint32_t Rop;
    std::optional<std::uint32_t> Shows;  // none: one pixel of each block kept
  } const cases[] = {
      {"no mode set", 0, 0x00CC0020, std::nullopt},
      {"deleting scans", 3, 0x00CC0020, std::nullopt},
      {"AND of the colours: black over white", 1, 0x00CC0020, Black},
      {"OR of the colours: white over black", 2, 0x00CC0020, White},
      {"halftone: their average", 4, 0x00CC0020, Grey},
      // A transfer that ANDs with what is drawn (here white) keeps one pixel
      // of each block, so that the halves of a masked picture still fit.
      {"halftone of a transfer that ANDs", 4, 0x008800C6, std::nullopt},
  };
  for (const Case& c : cases) {
    TEmfWriter w;
    w.Brush(1, 0, White).NullPen().Rect(0, 0, 305, 377);
    if (c.Mode != 0) w.Add(emr::SetStretchBltMode, {c.Mode});
    for (int black : {0, 1}) {
      std::vector<std::uint8_t> p;
      for (int i = 0; i < 4; ++i) mftest::Put(p, 0, 4);  // bounds
      // Destination, source x, y, cx, cy; header and bits; RGB colours, the operation, destination size.
      for (std::uint32_t v : {150u * black, 0u, 0u, 0u, 200u, 200u, 80u, 40u, 120u, 0u, 0u, c.Rop, 100u, 100u})
        mftest::Put(p, v, 4);
      const std::vector<std::uint8_t> dib = blocks(black);
      mftest::Set32(p, 52, static_cast<std::uint32_t>(dib.size() - 40));  // bits size
      p.insert(p.end(), dib.begin(), dib.end());
      w.Raw(81 /* StretchDIBits */, p);
    }
    auto canvas = mftest::Render(w.Finish());
    int blacks = 0, whites = 0;
    for (int left : {40, 190}) {
      const int black = mftest::CountNear(*canvas, left, 40, left + 20, 60, Black),
                white = mftest::CountNear(*canvas, left, 40, left + 20, 60, White);
      if (c.Shows)
        EXPECT_EQ(mftest::CountNear(*canvas, left, 40, left + 20, 60, *c.Shows), 400) << c.Name << " at " << left;
      else
        EXPECT_EQ(black + white, 400) << c.Name << " at " << left;  // never a mix of the two
      blacks += black;
      whites += white;
    }
    if (!c.Shows) {
      EXPECT_EQ(blacks, 400) << c.Name;  // black where the kept pixel is black, white where it is white
      EXPECT_EQ(whites, 400) << c.Name;
    }
    EXPECT_COLOR(*canvas, 150, 150, White) << c.Name;
  }
}

TEST(MetafilePlay, RunLengthEncodedBitmapsDraw) {
  // 4 x 2 at 8 and at 4 bits: the bottom row a run of red, the top row two blue
  // pixels and two that no code writes (colour 0, blue too, as in a file).
  struct TRle {
    std::uint32_t Compression, Bits;
    std::vector<std::uint8_t> Data;
  } const cases[] = {
      {1, 8, {4, 1, 0, 0, 2, 0, 0, 1}},
      {2, 4, {4, 0x11, 0, 0, 2, 0x00, 0, 1}},
  };
  for (const TRle& c : cases) {
    std::vector<std::uint8_t> p;
    auto put = [&p](std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) p.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (int i = 0; i < 4; ++i) put(0, 4);                    // bounds
    put(0, 4); put(0, 4);                                      // destination
    put(0, 4); put(0, 4); put(4, 4); put(2, 4);                // source rectangle
    put(80, 4); put(48, 4);                                    // header and colour table
    put(128, 4); put(static_cast<std::uint32_t>(c.Data.size()), 4);  // bits
    put(0, 4); put(0x00CC0020, 4);                             // RGB colours, source copy
    put(200, 4); put(200, 4);                                  // destination size
    put(40, 4); put(4, 4); put(2, 4); put(1, 2); put(c.Bits, 2);  // header
    put(c.Compression, 4); put(static_cast<std::uint32_t>(c.Data.size()), 4);
    put(0, 4); put(0, 4); put(2, 4); put(0, 4);
    put(0x000000FF, 4); put(0x00FF0000, 4);                    // blue, red
    p.insert(p.end(), c.Data.begin(), c.Data.end());
    auto canvas = mftest::Render(TEmfWriter().Raw(81 /* StretchDIBits */, p).Finish());
    EXPECT_COLOR(*canvas, 20, 150, Red) << c.Bits;
    EXPECT_COLOR(*canvas, 180, 150, Red) << c.Bits;
    EXPECT_COLOR(*canvas, 20, 50, Blue) << c.Bits;
    EXPECT_COLOR(*canvas, 180, 50, Blue) << c.Bits;
    EXPECT_COLOR(*canvas, 250, 250, Background) << c.Bits;
  }
}

TEST(MetafilePlay, WorldTransformMovesAndTurns) {
  // Moved 100 to the right.
  auto moved = mftest::Render(TEmfWriter().World(1, 0, 0, 1, 100, 0).Brush(1, 0, Red).NullPen().Rect(0, 0, 50, 50).Finish());
  EXPECT_COLOR(*moved, 125, 25, Red);
  EXPECT_COLOR(*moved, 25, 25, Background);
  // Turned a quarter (x to y) about the origin, then moved right by 200.
  auto turned = mftest::Render(TEmfWriter()
                                   .World(0, 1, -1, 0, 200, 0)
                                   .Brush(1, 0, Blue)
                                   .NullPen()
                                   .Rect(0, 0, 100, 20)
                                   .Finish());
  EXPECT_COLOR(*turned, 190, 50, Blue);   // the long side now runs down
  EXPECT_COLOR(*turned, 150, 10, Background);
  // ModifyWorldTransform: left-multiplying a scale of 2 doubles the rectangle.
  auto scaled = mftest::Render(TEmfWriter()
                                   .Add(emr::ModifyWorldTransform, {mftest::FloatBits(2), 0, 0, mftest::FloatBits(2), 0, 0, 2})
                                   .Brush(1, 0, Green)
                                   .NullPen()
                                   .Rect(10, 10, 60, 60)
                                   .Finish());
  EXPECT_COLOR(*scaled, 100, 100, Green);
  EXPECT_COLOR(*scaled, 130, 130, Background);
}

TEST(MetafilePlay, AnisotropicMappingAndViewport) {
  // A window of 1000 x 1000 on a viewport of 305 x 377: half the window is half the pane.
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetMapMode, {8})
                                   .Add(emr::SetWindowExtEx, {1000, 1000})
                                   .Add(emr::SetViewportExtEx, {305, 377})
                                   .Brush(1, 0, Red)
                                   .NullPen()
                                   .Rect(0, 0, 500, 500)
                                   .Finish());
  EXPECT_COLOR(*canvas, 140, 180, Red);
  EXPECT_COLOR(*canvas, 165, 100, Background);
  EXPECT_COLOR(*canvas, 100, 200, Background);
}

TEST(MetafilePlay, MetricMappingTurnsTheYAxisUp) {
  // 0.1 mm units with y up: the reference device has 4 pixels per mm, so
  // 100 units are 40 pixels; a viewport origin lower down keeps it on the pane.
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SetMapMode, {2})
                                   .Add(emr::SetViewportOrgEx, {0, 200})
                                   .Brush(1, 0, Blue)
                                   .NullPen()
                                   .Rect(0, 0, 100, 100)
                                   .Finish());
  EXPECT_COLOR(*canvas, 20, 180, Blue);
  EXPECT_COLOR(*canvas, 20, 220, Background);
  EXPECT_COLOR(*canvas, 60, 180, Background);
}

TEST(MetafilePlay, ClipRectanglesAndSaveRestore) {
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::SaveDC, {})
                                   .Add(emr::IntersectClipRect, {0, 0, 100, 100})
                                   .Add(emr::ExcludeClipRect, {40, 40, 60, 60})
                                   .Brush(1, 0, Red)
                                   .NullPen()
                                   .Rect(0, 0, 305, 377)
                                   .Add(emr::RestoreDC, {-1})
                                   .Brush(2, 0, Blue)
                                   .Rect(200, 200, 300, 300)
                                   .Finish());
  EXPECT_COLOR(*canvas, 20, 20, Red);
  EXPECT_COLOR(*canvas, 50, 50, Background);   // excluded
  EXPECT_COLOR(*canvas, 150, 150, Background); // outside the clip
  EXPECT_COLOR(*canvas, 250, 250, Blue);       // the clip went with the restore; the brush too
}

TEST(MetafilePlay, ClipPath) {
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::BeginPath, {})
                                   .Add(emr::Ellipse, {0, 0, 200, 200})
                                   .Add(emr::EndPath, {})
                                   .Add(emr::SelectClipPath, {5 /* copy */})
                                   .Brush(1, 0, Green)
                                   .NullPen()
                                   .Rect(0, 0, 305, 377)
                                   .Finish());
  EXPECT_COLOR(*canvas, 100, 100, Green);
  EXPECT_COLOR(*canvas, 5, 5, Background);
  EXPECT_COLOR(*canvas, 250, 100, Background);
}

TEST(MetafilePlay, DeletedObjectsAndBadIndicesAreIgnored) {
  auto canvas = mftest::Render(TEmfWriter()
                                   .Brush(1, 0, Red)
                                   .Add(emr::CreateBrushIndirect, {2, 0, Blue, 0})
                                   .Add(emr::DeleteObject, {2})
                                   .Add(emr::SelectObject, {2})        // deleted: ignored
                                   .Add(emr::SelectObject, {5000})     // outside the table
                                   .Add(emr::CreateBrushIndirect, {70000, 0, Green, 0})
                                   .Add(emr::SelectObject, {70000})
                                   .NullPen()
                                   .Rect(10, 10, 100, 100)
                                   .Finish());
  EXPECT_COLOR(*canvas, 50, 50, Red);
}

TEST(MetafilePlay, PolylineAndDashedPen) {
  auto canvas = mftest::Render(TEmfWriter()
                                   .Pen(1, 1 /* dash */, 0, Black)
                                   .Add(emr::Polyline16, {0, 0, 0, 0, 2, 10 | (100 << 16), 290 | (100 << 16)})
                                   .Finish());
  const int ink = mftest::CountNear(*canvas, 10, 100, 290, 101, Black, 30);
  EXPECT_GT(ink, 150);   // dashes of 18 with gaps of 6
  EXPECT_LT(ink, 260);
}

TEST(MetafilePlay, MiterJoinsAreCutBeyondTheMiterLimit) {
  // A V of a geometric pen 20 wide with mitered joins, its arms 28 degrees
  // apart: the miter is 1 / sin 14 = 4.1 pen widths long, so it reaches 41
  // pixels above the corner at (150, 100) under the default limit of 10 and
  // under 4.5, and is bevelled (ending 3 pixels above it) under 4.
  auto draw = [](std::initializer_list<std::int64_t> limit) {
    TEmfWriter w;
    if (limit.size() != 0) w.Add(58 /* SetMiterLimit */, limit);
    w.Add(95 /* ExtCreatePen */, {1, 0, 0, 0, 0, 0x12200, 20, 0, Black, 0, 0}).Add(emr::SelectObject, {1});
    w.Add(emr::Polyline16, {0, 0, 0, 0, 3, 100 | (300 << 16), 150 | (100 << 16), 200 | (300 << 16)});
    return mftest::Render(w.Finish());
  };
  struct Case {
    const char* Name;
    std::initializer_list<std::int64_t> Limit;
    bool Mitered;
  } const cases[] = {
      {"default", {}, true},
      {"4.5 as the system writes it, a float", {mftest::FloatBits(4.5f)}, true},
      {"4", {4}, false},
      {"0 is refused", {0}, true},
  };
  for (const Case& c : cases) {
    auto canvas = draw(c.Limit);
    EXPECT_COLOR(*canvas, 150, 105, Black) << c.Name;
    EXPECT_EQ(mftest::Near(canvas->Pixel(150, 70), Black, 30), c.Mitered) << c.Name;
    EXPECT_COLOR(*canvas, 150, 50, Background) << c.Name;
  }
}

TEST(MetafilePlay, CommentsAreSkipped) {
  auto canvas = mftest::Render(TEmfWriter()
                                   .Add(emr::GdiComment, {8, 0x2B464D45 /* "EMF+" */, 0x4001})
                                   .Brush(1, 0, Red)
                                   .NullPen()
                                   .Rect(0, 0, 30, 30)
                                   .Finish());
  EXPECT_COLOR(*canvas, 15, 15, Red);
}

// ---- Windows metafiles ----

std::vector<std::uint8_t> PaneSizedWmf(TWmfWriter& w) {
  // Logical units equal to pixels: the bounding box is the pane at 96 per inch.
  return Placeable(w.Finish(), 0, 0, 305, 377, 96);
}

TEST(WindowsMetafilePlay, BoundingBoxFillsThePane) {
  TWmfWriter w;
  w.Brush(0, Red).Add(meta::SelectObject, {0}).Pen(5, 0, 0).Add(meta::SelectObject, {1});
  w.Rect(0, 0, 305, 377);
  auto canvas = mftest::Render(PaneSizedWmf(w));
  EXPECT_COLOR(*canvas, 0, 0, Red);
  EXPECT_COLOR(*canvas, 304, 376, Red);
}

TEST(WindowsMetafilePlay, WindowRecordsMapOntoThePane) {
  // The window of 0..1000 wide and high fills the pane whatever the box says.
  TWmfWriter w;
  w.Add(meta::SetWindowOrg, {0, 0}).Add(meta::SetWindowExt, {1000, 1000});
  w.Brush(0, Blue).Add(meta::SelectObject, {0}).Pen(5, 0, 0).Add(meta::SelectObject, {1});
  w.Add(meta::Ellipse, {1000, 1000, 500, 500});   // bottom, right, top, left
  auto canvas = mftest::Render(Placeable(w.Finish(), 0, 0, 2000, 2000, 1440));
  EXPECT_COLOR(*canvas, 228, 282, Blue);
  EXPECT_COLOR(*canvas, 100, 100, Background);
  EXPECT_COLOR(*canvas, 160, 195, Background);   // the box's corner, outside the ellipse
}

TEST(WindowsMetafilePlay, PolygonPolyPolygonAndText) {
  TWmfWriter w;
  w.Brush(0, Green).Add(meta::SelectObject, {0}).Pen(5, 0, 0).Add(meta::SelectObject, {1});
  w.Add(meta::Polygon, {3, 10, 10, 150, 10, 10, 150});
  // Two squares in one record: (200,10)-(290,100) and (200,200)-(290,290).
  w.Add(meta::PolyPolygon, {2, 4, 4, 200, 10, 290, 10, 290, 100, 200, 100, 200, 200, 290, 200, 290, 290, 200, 290});
  w.Add(meta::SetBkMode, {1}).Add(meta::SetTextColor, {0x00FF, 0});  // red
  // Font: height -40, then zeros, weight 400, face "Sans".
  w.Add(meta::CreateFontIndirect, {-40, 0, 0, 0, 400, 0, 0, 0, 0, 'S' | ('a' << 8), 'n' | ('s' << 8), 0});
  w.Add(meta::SelectObject, {2});
  w.Add(meta::TextOut, {4, 'W' | ('W' << 8), 'W' | ('W' << 8), 300, 10});  // length, text, y, x
  auto canvas = mftest::Render(PaneSizedWmf(w));
  EXPECT_COLOR(*canvas, 40, 40, Green);
  EXPECT_COLOR(*canvas, 140, 140, Background);
  EXPECT_COLOR(*canvas, 245, 50, Green);
  EXPECT_COLOR(*canvas, 245, 250, Green);
  EXPECT_COLOR(*canvas, 245, 150, Background);
  EXPECT_GT(mftest::CountNear(*canvas, 10, 300, 200, 345, Red, 60), 100);
}

TEST(WindowsMetafilePlay, NewObjectsTakeTheLowestFreeSlot) {
  TWmfWriter w;
  w.Brush(0, Red);                       // slot 0
  w.Brush(0, Blue);                      // slot 1
  w.Add(meta::DeleteObject, {0});
  w.Brush(0, Green);                     // slot 0 again
  w.Add(meta::SelectObject, {0});
  w.Pen(5, 0, 0).Add(meta::SelectObject, {2});
  w.Rect(0, 0, 100, 100);
  w.Add(meta::SelectObject, {7});        // empty slot: ignored
  w.Rect(100, 100, 200, 200);
  auto canvas = mftest::Render(PaneSizedWmf(w));
  EXPECT_COLOR(*canvas, 50, 50, Green);
  EXPECT_COLOR(*canvas, 150, 150, Green);
}

TEST(WindowsMetafilePlay, StretchDibAndClip) {
  const auto dib = mftest::Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
  std::vector<std::uint8_t> p;
  for (int v : {0x0020, 0x00CC}) mftest::Put(p, v, 2);   // source copy (two words)
  for (int v : {0, 2, 2, 0, 0, 200, 200, 0, 0}) mftest::Put(p, static_cast<std::uint16_t>(v), 2);
  // usage, source height, width, y, x, destination height, width, y, x
  p.insert(p.end(), dib.begin(), dib.end());
  TWmfWriter w;
  w.Add(meta::IntersectClipRect, {150, 150, 0, 0});   // bottom, right, top, left
  w.Raw(meta::StretchDib, p);
  auto canvas = mftest::Render(PaneSizedWmf(w));
  EXPECT_COLOR(*canvas, 50, 50, Red);
  EXPECT_COLOR(*canvas, 120, 50, Green);
  EXPECT_COLOR(*canvas, 50, 120, Blue);
  EXPECT_COLOR(*canvas, 120, 120, White);
  EXPECT_COLOR(*canvas, 175, 175, Background);   // clipped away
}

}  // namespace
