// Drawing a bitmap: the whole picture stretched into the rectangle by dropping
// or repeating rows and columns, with no blending.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "picture/Bitmap.h"
#include "platform/vcl/Canvas.h"

namespace {

using bmptest::BottomUp;
using bmptest::LoadBitmap;
using bmptest::PackRows;
using bmptest::TBmpFile;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                        kBlack = 0xFF000000;
constexpr vcl::TColor kBackground = 0x808080;  // grey, none of the picture's colours
constexpr std::uint32_t kGrey = 0xFF808080;

// Red, green over blue, white.
std::unique_ptr<vcl::TBitmap> FourColours() {
  TBmpFile file;
  file.Width = 2;
  file.Height = 2;
  file.Pixels = PackRows(24, BottomUp({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}}));
  return LoadBitmap(file.Bytes());
}

TEST(BitmapDrawTest, TwoByTwoFillsThePaneInFourBlocks) {
  auto canvas = vcl::TCanvas::CreateImageCanvas(305, 377, kBackground);
  FourColours()->Draw(*canvas, {0, 0, 305, 377});
  // Columns 0..152 come from the left column and rows 0..188 from the top row:
  // the source pixel of x is x * 2 / 305, of y is y * 2 / 377.
  const std::uint32_t block[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
  for (int y = 0; y < 377; ++y)
    for (int x = 0; x < 305; ++x) {
      const std::uint32_t want = block[y <= 188 ? 0 : 1][x <= 152 ? 0 : 1];
      if (canvas->Pixel(x, y) != want) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << canvas->Pixel(x, y);
        return;
      }
    }
  // The corners and both sides of each boundary, named for the reader.
  EXPECT_EQ(canvas->Pixel(0, 0), kRed);
  EXPECT_EQ(canvas->Pixel(152, 188), kRed);
  EXPECT_EQ(canvas->Pixel(153, 188), kGreen);
  EXPECT_EQ(canvas->Pixel(152, 189), kBlue);
  EXPECT_EQ(canvas->Pixel(153, 189), kWhite);
  EXPECT_EQ(canvas->Pixel(304, 376), kWhite);
}

TEST(BitmapDrawTest, DrawsOnlyIntoItsRectangle) {
  auto canvas = vcl::TCanvas::CreateImageCanvas(40, 40, kBackground);
  FourColours()->Draw(*canvas, {10, 20, 14, 24});
  EXPECT_EQ(canvas->Pixel(9, 20), kGrey);
  EXPECT_EQ(canvas->Pixel(10, 19), kGrey);
  EXPECT_EQ(canvas->Pixel(10, 20), kRed);
  EXPECT_EQ(canvas->Pixel(11, 21), kRed);
  EXPECT_EQ(canvas->Pixel(12, 21), kGreen);
  EXPECT_EQ(canvas->Pixel(11, 22), kBlue);
  EXPECT_EQ(canvas->Pixel(13, 23), kWhite);
  EXPECT_EQ(canvas->Pixel(14, 23), kGrey);
  EXPECT_EQ(canvas->Pixel(13, 24), kGrey);
}

TEST(BitmapDrawTest, ALargerBitmapShrinksByDroppingRowsAndColumns) {
  // 4x4 stripes: column values 10, 20, 30, 40 (8-bit grey palette) drawn into 2x2:
  // columns 0 and 2 and rows 0 and 2 survive.
  TBmpFile file;
  file.Width = 4;
  file.Height = 4;
  file.BitCount = 8;
  for (std::uint32_t i = 0; i < 256; ++i) file.Palette.push_back(i * 0x010101);
  file.Pixels = PackRows(8, BottomUp({{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {130, 140, 150, 160}}));
  auto canvas = vcl::TCanvas::CreateImageCanvas(2, 2, kBackground);
  LoadBitmap(file.Bytes())->Draw(*canvas, {0, 0, 2, 2});
  EXPECT_EQ(canvas->Pixel(0, 0), 0xFF0A0A0Au);
  EXPECT_EQ(canvas->Pixel(1, 0), 0xFF1E1E1Eu);
  EXPECT_EQ(canvas->Pixel(0, 1), 0xFF5A5A5Au);
  EXPECT_EQ(canvas->Pixel(1, 1), 0xFF6E6E6Eu);
}

// A bitmap of one ground colour crossed by a vertical and a horizontal line,
// drawn into the pane. A monochrome bitmap is drawn in the surface's own mode:
// a shrink ANDs the dropped rows and columns into the ones kept, so a black
// line survives where a white one vanishes; other depths drop them. Enlarging
// repeats rows and columns in every case.
struct LineCase {
  std::string Name;
  int Width, Height, BitCount;
  std::uint32_t Ground, Line;      // palette indices
  int LineColumn, LineRow;         // in the bitmap
  int FirstColumn, LastColumn;     // where the pane shows the vertical line (none: -1)
  int FirstRow, LastRow;           // and the horizontal one
  std::uint32_t GroundPixel, LinePixel;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }

class BitmapLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(BitmapLineTest, ShowsTheLinesWhereTheModeKeepsThem) {
  const LineCase& c = GetParam();
  TBmpFile file;
  file.Width = c.Width;
  file.Height = c.Height;
  file.BitCount = static_cast<std::uint16_t>(c.BitCount);
  file.Palette.assign(std::size_t{1} << c.BitCount, 0x808080);
  file.Palette[c.Ground] = c.GroundPixel & 0xFFFFFF;
  file.Palette[c.Line] = c.LinePixel & 0xFFFFFF;
  std::vector<std::vector<std::uint32_t>> rows(c.Height, std::vector<std::uint32_t>(c.Width, c.Ground));
  for (int y = 0; y < c.Height; ++y) rows[y][c.LineColumn] = c.Line;
  rows[c.LineRow].assign(c.Width, c.Line);
  file.Pixels = PackRows(c.BitCount, BottomUp(rows));
  auto canvas = vcl::TCanvas::CreateImageCanvas(305, 377, kBackground);
  LoadBitmap(file.Bytes())->Draw(*canvas, {0, 0, 305, 377});
  int wrong = 0;
  for (int y = 0; y < 377; ++y)
    for (int x = 0; x < 305; ++x) {
      const bool onLine = (x >= c.FirstColumn && x <= c.LastColumn) || (y >= c.FirstRow && y <= c.LastRow);
      const std::uint32_t want = onLine ? c.LinePixel : c.GroundPixel;
      if (canvas->Pixel(x, y) != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << canvas->Pixel(x, y) << ", not " << want;
    }
  EXPECT_EQ(wrong, 0);
}

// 610 x 754 halves exactly into the 305 x 377 pane: column 301 and row 377 are
// dropped by a plain shrink (the pane keeps the even ones). 10 x 13 enlarges:
// column 3 becomes columns 92 to 121, row 5 rows 145 to 173.
INSTANTIATE_TEST_SUITE_P(
    Lines, BitmapLineTest,
    ::testing::Values(
        LineCase{"MonochromeBlackLineSurvivesAShrink", 610, 754, 1, 1, 0, 301, 377, 150, 150, 188, 188, kWhite, kBlack},
        LineCase{"MonochromeWhiteLineVanishesInAShrink", 610, 754, 1, 0, 1, 301, 377, -1, -1, -1, -1, kBlack, kWhite},
        LineCase{"MonochromeBlackLineAsIndexOne", 610, 754, 1, 0, 1, 301, 377, 150, 150, 188, 188, kWhite, kBlack},
        LineCase{"EightBitLineIsDroppedInAShrink", 610, 754, 8, 1, 0, 301, 377, -1, -1, -1, -1, kWhite, kBlack},
        LineCase{"MonochromeBlackLineEnlarged", 10, 13, 1, 1, 0, 3, 5, 92, 121, 145, 173, kWhite, kBlack},
        LineCase{"MonochromeWhiteLineEnlarged", 10, 13, 1, 0, 1, 3, 5, 92, 121, 145, 173, kBlack, kWhite}),
    [](const auto& info) { return info.param.Name; });

TEST(BitmapDrawTest, AnEmptyBitmapDrawsNothing) {
  auto canvas = vcl::TCanvas::CreateImageCanvas(8, 8, kBackground);
  LoadBitmap({})->Draw(*canvas, {0, 0, 8, 8});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas->Pixel(x, y), kGrey);
}

}  // namespace
