// Run-length encoded bitmaps (RLE8, RLE4): runs, absolute runs with their
// padding, deltas, end of line and end of bitmap, and data that leaves the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "picture/Bitmap.h"
#include "platform/dib/DibRle.h"
#include "platform/system/Exceptions.h"

namespace {

using bmptest::LoadBitmap;
using bmptest::TBmpFile;
using Indices = std::vector<std::vector<int>>;

// The palette index of one pixel, read from the bitmap's memory.
int IndexAt(const vcl::TDib& dib, int x, int y) {
  const std::uint8_t* row = dib.ScanLine(y);
  if (dib.BitsPerPixel() == 8) return row[x];
  return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}

struct RleCase {
  std::string Name;
  int BitCount;  // 8: RLE8, 4: RLE4
  int Width, Height;
  std::vector<std::uint8_t> Data;
  Indices Expected;  // top row first
};
// Parameterised tests name the case, not its bytes.
void PrintTo(const RleCase& c, std::ostream* os) { *os << c.Name; }

class BitmapRleTest : public ::testing::TestWithParam<RleCase> {};

TEST_P(BitmapRleTest, DecodesIntoTheRightPixels) {
  const RleCase& c = GetParam();
  TBmpFile file;
  file.Width = c.Width;
  file.Height = c.Height;
  file.BitCount = static_cast<std::uint16_t>(c.BitCount);
  file.Compression = c.BitCount == 8 ? 1 : 2;
  file.SizeImage = static_cast<std::uint32_t>(c.Data.size());
  for (std::uint32_t i = 0; i < (1u << c.BitCount); ++i) file.Palette.push_back(i * 0x010101);
  file.Pixels = c.Data;
  auto bitmap = LoadBitmap(file.Bytes());
  const vcl::TDib& dib = bitmap->Dib();
  ASSERT_EQ(dib.Width(), c.Width);
  ASSERT_EQ(dib.Height(), c.Height);
  for (int y = 0; y < c.Height; ++y)
    for (int x = 0; x < c.Width; ++x) EXPECT_EQ(IndexAt(dib, x, y), c.Expected[y][x]) << "pixel " << x << "," << y;
  // The colour follows the index through the palette.
  EXPECT_EQ(dib.PixelARGB(0, c.Height - 1), 0xFF000000u | c.Expected[c.Height - 1][0] * 0x010101u);
}

INSTANTIATE_TEST_SUITE_P(
    Rle8, BitmapRleTest,
    ::testing::Values(
        // Encoded runs, end of line, end of bitmap; rows run bottom first.
        RleCase{"Runs", 8, 4, 2,
                {3, 7, 1, 9, 0, 0,  // bottom row: 7 7 7 9
                 4, 5, 0, 1},       // top row: 5 5 5 5, end of bitmap
                {{5, 5, 5, 5}, {7, 7, 7, 9}}},
        // An absolute run of 3 (odd: one pad byte) then one of 4 (no pad).
        RleCase{"AbsoluteRunsWithPadding", 8, 7, 1,
                {0, 3, 10, 11, 12, 0xEE, 0, 4, 20, 21, 22, 23, 0, 1},
                {{10, 11, 12, 20, 21, 22, 23}}},
        // A delta skips pixels right and up; skipped pixels stay zero.
        RleCase{"DeltaLeavesZeros", 8, 4, 3,
                {1, 6, 0, 2, 2, 1, 1, 8, 0, 1},  // (0,0)=6, move to (3,1), 8 there
                {{0, 0, 0, 0}, {0, 0, 0, 8}, {6, 0, 0, 0}}},
        // A run past the end of its line is cut, not carried to the next line.
        RleCase{"RunClippedAtLineEnd", 8, 3, 2,
                {5, 4, 2, 9, 0, 0, 1, 3, 0, 1},  // 5 fours then 2 nines on the bottom line
                {{3, 0, 0}, {4, 4, 4}}},
        // An absolute run past the line end is cut too; its bytes are still stepped over.
        RleCase{"AbsoluteRunClipped", 8, 2, 2,
                {0, 4, 1, 2, 3, 4, 0, 0, 1, 5, 0, 1},
                {{5, 0}, {1, 2}}},
        // A delta that leaves the picture ends the decoding.
        RleCase{"DeltaOutOfPicture", 8, 2, 2,
                {1, 9, 0, 2, 0, 200, 1, 7, 0, 1},
                {{0, 0}, {9, 0}}},
        // Data that stops without an end code, even inside an absolute run.
        RleCase{"DataEndsEarly", 8, 4, 2, {2, 6, 0, 5, 1, 2}, {{0, 0, 0, 0}, {6, 6, 1, 2}}},
        // More end-of-line codes than rows: decoding stops at the top.
        RleCase{"TooManyLines", 8, 1, 2, {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4}, {{2}, {1}}}),
    [](const auto& info) { return info.param.Name; });

INSTANTIATE_TEST_SUITE_P(
    Rle4, BitmapRleTest,
    ::testing::Values(
        // An encoded run alternates the two nibbles, high first.
        RleCase{"RunsAlternateNibbles", 4, 5, 2,
                {5, 0x12, 0, 0, 3, 0xF0, 0, 1},
                {{15, 0, 15, 0, 0}, {1, 2, 1, 2, 1}}},
        // Absolute runs: 5 nibbles take 3 bytes, padded to 4; 3 take 2 bytes, no pad.
        RleCase{"AbsoluteRuns", 4, 8, 1,
                {0, 5, 0x12, 0x34, 0x50, 0xEE, 0, 3, 0x67, 0x80, 0, 1},
                {{1, 2, 3, 4, 5, 6, 7, 8}}},
        RleCase{"Delta", 4, 4, 2,
                {2, 0x99, 0, 2, 1, 1, 1, 0x70, 0, 1},
                {{0, 0, 0, 7}, {9, 9, 0, 0}}},
        RleCase{"RunClippedAtLineEnd", 4, 3, 2,
                {9, 0xAB, 0, 0, 1, 0xC0, 0, 1},
                {{12, 0, 0}, {10, 11, 10}}}),
    [](const auto& info) { return info.param.Name; });

TEST(BitmapRleDecoderTest, NeverWritesOutsideAOneByOnePicture) {
  // Runs, absolute runs and deltas aimed past every edge of a one-pixel picture.
  const std::vector<std::uint8_t> data = {255, 0x11,                // a run of 255
                                          0, 3, 1, 2, 3, 0xEE,      // an absolute run, past the edge
                                          0, 2, 255, 0,             // a delta to the right
                                          255, 2, 0, 0, 255, 3};    // a run, a line past the top, a run
  for (int bits : {4, 8}) {
    vcl::TDib dib(1, 1, bits);
    vcl::DecodeRle(data.data(), data.size(), dib);
    EXPECT_EQ(IndexAt(dib, 0, 0), bits == 8 ? 0x11 : 1) << bits;
    EXPECT_EQ(dib.ScanLine(0)[1] | dib.ScanLine(0)[2] | dib.ScanLine(0)[3], 0) << "row padding written";
  }
}

TEST(BitmapRleFormatTest, TopDownOrMismatchedDepthIsNotValid) {
  struct Row { std::uint16_t BitCount; std::uint32_t Compression; std::int32_t Height; };
  for (Row r : {Row{8, 1, -1}, Row{4, 2, -1}, Row{4, 1, 1}, Row{8, 2, 1}, Row{24, 1, 1}}) {
    TBmpFile file;
    file.BitCount = r.BitCount;
    file.Compression = r.Compression;
    file.Height = r.Height;
    file.ClrUsed = 1;
    file.Palette = {0x123456};
    file.Pixels = {1, 0, 0, 1};
    SCOPED_TRACE(std::to_string(r.BitCount) + " bits, compression " + std::to_string(r.Compression));
    try {
      LoadBitmap(file.Bytes());
      ADD_FAILURE() << "loaded";
    } catch (const vcl::EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    }
  }
}

}  // namespace
