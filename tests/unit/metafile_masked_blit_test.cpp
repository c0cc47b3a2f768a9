// Block transfers through a mask (MaskBlt) and onto a parallelogram (PlgBlt),
// checked by the pixels they leave. Logical units are 50 pixels each, so a
// bitmap pixel is a block of 50 x 50 on the pane.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"

namespace {

using mftest::Rgb;
using mftest::TEmfWriter;
namespace emr = mftest::emr;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Red = Rgb(255, 0, 0), Green = Rgb(0, 255, 0), Blue = Rgb(0, 0, 255),
                        Yellow = Rgb(255, 255, 0), White = Rgb(255, 255, 255), Black = 0,
                        Cyan = Rgb(0, 255, 255), Magenta = Rgb(255, 0, 255);

// Raster operations: the foreground one as its ternary code, the background
// one by its index, in the high byte of the pair.
constexpr std::uint32_t SrcCopy = 0x00CC0020, SrcInvert = 0x00660046, PatCopy = 0x00F00021;
constexpr std::uint8_t Keep = 0xAA, Blackness = 0x00, PatCopyIndex = 0xF0, SrcPaintIndex = 0xEE;
constexpr std::uint32_t Pair(std::uint32_t foreground, std::uint8_t background) {
  return std::uint32_t{background} << 24 | foreground;
}

// 4 x 2, top row first: red, green, blue, white above yellow, cyan, magenta, black.
const Bytes Colours = mftest::Dib24({{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
                                     {0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000}});
// The mask, 4 x 2: 1 on the left half, 0 on the right; its colour table,
// which does not count, says otherwise.
const Bytes LeftHalf = mftest::Dib1({"1100", "1100"}, {Rgb(255, 255, 255), Rgb(0, 0, 0)});
constexpr std::uint32_t ColoursInfo = 40, MaskInfo = 48;

// A window of 0..6 x 0..7.54 units on the pane: a unit is 50 pixels.
TEmfWriter Blocks() {
  TEmfWriter w;
  w.Add(emr::SetMapMode, {8}).Add(emr::SetWindowExtEx, {610, 754}).Add(emr::SetViewportExtEx, {30500, 37700});
  // Blue under everything, then a red brush selected for the pattern operations.
  w.Brush(1, 0, Blue).NullPen().Rect(0, 0, 7, 8);
  w.Brush(2, 0, Red);
  return w;
}

// The centre of bitmap pixel (column, row) drawn with its top-left at unit (1, 1).
int X(int column) { return 50 + 50 * column + 25; }
int Y(int row) { return 50 + 50 * row + 25; }

TEST(MetafileMaskBlt, EachOperationWhereTheMaskSelectsIt) {
  struct Case {
    std::string Name;
    std::uint32_t Rop4;
    int MaskX;
    std::uint32_t Row0[4];  // what the four pixels of the top row show
  } const cases[] = {
      {"copy where 1, the target kept where 0", Pair(SrcCopy, Keep), 0, {Red, Green, Blue, Blue}},
      {"copy where 1, black where 0", Pair(SrcCopy, Blackness), 0, {Red, Green, Black, Black}},
      // Blue exclusive-or red is magenta, exclusive-or green cyan; the brush is red.
      {"exclusive or where 1, the brush where 0", Pair(SrcInvert, PatCopyIndex), 0,
       {Magenta, Cyan, Red, Red}},
      // Blue or blue is blue, or white white.
      {"the brush where 1, or where 0", Pair(PatCopy, SrcPaintIndex), 0, {Red, Red, Blue, White}},
      // The mask read from its second column on: 1, 0, 0 and a pixel past its edge, 0.
      {"the mask moved", Pair(SrcCopy, Keep), 1, {Red, Blue, Blue, Blue}},
  };
  for (const Case& c : cases) {
    TEmfWriter w = Blocks();
    w.MaskBlt(1, 1, 4, 2, c.Rop4, 0, 0, Colours, ColoursInfo, c.MaskX, 0, LeftHalf, MaskInfo);
    auto canvas = mftest::Render(w.Finish());
    for (int column = 0; column < 4; ++column) EXPECT_COLOR(*canvas, X(column), Y(0), c.Row0[column]) << c.Name;
    EXPECT_COLOR(*canvas, 25, 25, Blue) << c.Name;  // outside the destination
  }
}

TEST(MetafileMaskBlt, WithoutAMaskItIsABitBltByTheForegroundOperation) {
  struct Case {
    const char* Name;
    std::uint32_t Rop4;
    std::uint32_t Row1[4];
  } const cases[] = {
      {"copy", Pair(SrcCopy, Keep), {Yellow, Cyan, Magenta, Black}},
      // The operation is named by its index byte, the low word left zero:
      // blue AND yellow is black, AND cyan or magenta blue.
      {"AND", Pair(0x00880000, Keep), {Black, Blue, Blue, Black}},
  };
  for (const Case& c : cases) {
    TEmfWriter w = Blocks();
    w.MaskBlt(1, 1, 4, 2, c.Rop4, 0, 0, Colours, ColoursInfo, 0, 0, {}, 0);
    auto canvas = mftest::Render(w.Finish());
    for (int column = 0; column < 4; ++column) EXPECT_COLOR(*canvas, X(column), Y(1), c.Row1[column]) << c.Name;
  }
}

TEST(MetafileMaskBlt, TheSourceRectangleStartsWhereTheRecordSays) {
  // Two columns from the source's third on, through the mask's first two (1, 1).
  TEmfWriter w = Blocks();
  w.MaskBlt(1, 1, 2, 2, Pair(SrcCopy, Keep), 2, 0, Colours, ColoursInfo, 0, 0, LeftHalf, MaskInfo);
  auto canvas = mftest::Render(w.Finish());
  EXPECT_COLOR(*canvas, X(0), Y(1), Magenta);
  EXPECT_COLOR(*canvas, X(1), Y(0), White);
  EXPECT_COLOR(*canvas, X(1), Y(1), Black);
  EXPECT_COLOR(*canvas, X(2), Y(1), Blue);  // past the destination's two columns
}

TEST(MetafilePlgBlt, TheSourceLandsOnTheParallelogram) {
  // The top-left, top-right and bottom-left corners of the 4 x 2 source on
  // units (5, 1), (1, 1) and (5, 3): turned over left to right.
  TEmfWriter flipped = Blocks();
  flipped.PlgBlt({5, 1, 1, 1, 5, 3}, 0, 0, 4, 2, Colours, ColoursInfo);
  auto canvas = mftest::Render(flipped.Finish());
  EXPECT_COLOR(*canvas, X(3), Y(0), Red);
  EXPECT_COLOR(*canvas, X(0), Y(0), White);
  EXPECT_COLOR(*canvas, X(0), Y(1), Black);

  // Sheared: the bottom edge one unit to the right of the top one.
  TEmfWriter sheared = Blocks();
  sheared.PlgBlt({1, 1, 5, 1, 2, 3}, 0, 0, 4, 2, Colours, ColoursInfo);
  canvas = mftest::Render(sheared.Finish());
  EXPECT_COLOR(*canvas, 60, 55, Red);      // the top-left corner
  EXPECT_COLOR(*canvas, 60, 140, Blue);    // left of the slanted left edge
  EXPECT_COLOR(*canvas, 280, 140, Black);  // the bottom-right corner, moved right
  EXPECT_COLOR(*canvas, 240, 60, White);
}

TEST(MetafilePlgBlt, TheMaskKeepsTheTargetWhereItIs0) {
  TEmfWriter w = Blocks();
  w.PlgBlt({1, 1, 5, 1, 1, 3}, 0, 0, 4, 2, Colours, ColoursInfo, 0, 0, LeftHalf, MaskInfo);
  auto canvas = mftest::Render(w.Finish());
  const std::uint32_t row0[] = {Red, Green, Blue, Blue}, row1[] = {Yellow, Cyan, Blue, Blue};
  for (int column = 0; column < 4; ++column) {
    EXPECT_COLOR(*canvas, X(column), Y(0), row0[column]) << column;
    EXPECT_COLOR(*canvas, X(column), Y(1), row1[column]) << column;
  }
}

}  // namespace
