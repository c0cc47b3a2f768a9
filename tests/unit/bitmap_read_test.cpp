// The bitmap reader on valid files: header sizes, depths, bit fields, row
// order, colour tables and where the pixels start.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "picture/Bitmap.h"

namespace {

using bmptest::BottomUp;
using bmptest::LoadBitmap;
using bmptest::PackRows;
using bmptest::TBmpFile;
using Rows = std::vector<std::vector<std::uint32_t>>;

// Every pixel of the bitmap against the expected 0xAARRGGBB values, top row first.
void ExpectPixels(const vcl::TBitmap& bitmap, const Rows& expected) {
  ASSERT_EQ(bitmap.Height(), static_cast<int>(expected.size()));
  for (std::size_t y = 0; y < expected.size(); ++y) {
    ASSERT_EQ(bitmap.Width(), static_cast<int>(expected[y].size()));
    for (std::size_t x = 0; x < expected[y].size(); ++x)
      EXPECT_EQ(bitmap.Dib().PixelARGB(static_cast<int>(x), static_cast<int>(y)), expected[y][x])
          << "pixel " << x << "," << y;
  }
}

std::vector<std::uint32_t> Palette16() {
  std::vector<std::uint32_t> p;
  for (std::uint32_t i = 0; i < 16; ++i) p.push_back((i * 0x11) << 16 | (15 - i) * 0x11);  // red up, blue down
  return p;
}
std::vector<std::uint32_t> Palette256() {
  std::vector<std::uint32_t> p;
  for (std::uint32_t i = 0; i < 256; ++i) p.push_back(i << 16 | (255 - i) << 8 | (i ^ 0x5A));
  return p;
}

struct DepthCase {
  std::string Name;
  std::uint16_t BitCount;
  std::vector<std::uint32_t> Palette;
  Rows Values;    // stored values, top row first
  Rows Expected;  // colours, top row first
};
// Parameterised tests name the case, not its bytes.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.Name; }

class BitmapDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BitmapDepthTest, ReadsKnownColoursBottomUpAndTopDown) {
  const DepthCase& c = GetParam();
  for (bool topDown : {false, true}) {
    TBmpFile file;
    file.Width = 3;
    file.Height = topDown ? -2 : 2;
    file.BitCount = c.BitCount;
    file.Palette = c.Palette;
    file.Pixels = PackRows(c.BitCount, topDown ? c.Values : BottomUp(c.Values));
    auto bitmap = LoadBitmap(file.Bytes());
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    EXPECT_EQ(bitmap->Dib().BitsPerPixel(), c.BitCount);
    ExpectPixels(*bitmap, c.Expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, BitmapDepthTest,
    ::testing::Values(
        // 1 bit: high bit first.
        DepthCase{"Bits1", 1, {0x102030, 0xF0E0D0}, {{1, 0, 1}, {0, 1, 1}},
                  {{0xFFF0E0D0, 0xFF102030, 0xFFF0E0D0}, {0xFF102030, 0xFFF0E0D0, 0xFFF0E0D0}}},
        // 4 bits: high nibble first, an odd width.
        DepthCase{"Bits4", 4, Palette16(), {{0x1, 0xE, 0x7}, {0xF, 0x0, 0x8}},
                  {{0xFF1100EE, 0xFFEE0011, 0xFF770088}, {0xFFFF0000, 0xFF0000FF, 0xFF880077}}},
        DepthCase{"Bits8", 8, Palette256(), {{0, 200, 255}, {17, 128, 3}},
                  {{0xFF00FF5A, 0xFFC83792, 0xFFFF00A5}, {0xFF11EE4B, 0xFF807FDA, 0xFF03FC59}}},
        // 16 bits without masks: 5-5-5, the top bit ignored.
        DepthCase{"Bits16", 16, {}, {{0xFC00, 0x03E0, 0x001F}, {0x0000, 0x7FFF, 0x4210}},
                  {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFF000000, 0xFFFFFFFF, 0xFF848484}}},
        // 24 bits: rows of 9 bytes padded to 12.
        DepthCase{"Bits24", 24, {}, {{0x123456, 0xABCDEF, 0x000001}, {0xFF0000, 0x00FF00, 0x0000FF}},
                  {{0xFF123456, 0xFFABCDEF, 0xFF000001}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}}},
        // 32 bits without masks: the fourth byte is not alpha.
        DepthCase{"Bits32", 32, {}, {{0x7F123456, 0x00ABCDEF, 0xFF000001}, {0x00FF0000, 0x8000FF00, 0x000000FF}},
                  {{0xFF123456, 0xFFABCDEF, 0xFF000001}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}}}),
    [](const auto& info) { return info.param.Name; });

// The same 24-bit picture behind every header size; sizes the reader does not
// know by name (64) are read as far as it needs and the rest stepped over, and
// those of 16 to 39 bytes as far as they go, the fields they lack zero.
class BitmapHeaderSizeTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(BitmapHeaderSizeTest, ReadsTheSamePicture) {
  TBmpFile file;
  file.HeaderSize = GetParam();
  file.Width = 3;
  file.Height = 2;
  file.Pixels = PackRows(24, BottomUp({{0x123456, 0xABCDEF, 0x000001}, {0xFF0000, 0x00FF00, 0x0000FF}}));
  auto bytes = file.Bytes();
  ASSERT_EQ(bytes.size(), 14 + GetParam() + 2 * 12);
  ExpectPixels(*LoadBitmap(bytes), {{0xFF123456, 0xFFABCDEF, 0xFF000001}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}});
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapHeaderSizeTest,
                         ::testing::Values(12u, 16u, 18u, 24u, 39u, 40u, 52u, 56u, 64u, 108u, 124u));

TEST(BitmapCoreHeaderTest, ColourTableHasThreeByteEntriesAndTwoToTheDepthOfThem) {
  TBmpFile file;
  file.HeaderSize = 12;
  file.Width = 3;
  file.Height = 2;
  file.BitCount = 4;
  file.Palette = Palette16();  // 16 entries of 3 bytes
  file.Pixels = PackRows(4, BottomUp({{2, 0, 15}, {1, 1, 0}}));
  auto bytes = file.Bytes();
  ASSERT_EQ(bytes.size(), 14u + 12 + 16 * 3 + 2 * 4);
  ExpectPixels(*LoadBitmap(bytes), {{0xFF2200DD, 0xFF0000FF, 0xFFFF0000}, {0xFF1100EE, 0xFF1100EE, 0xFF0000FF}});
}

// OS/2 2.x writers made bitmaps with a 16-byte header: width to depth, the rest
// of the fields zero. Their colour tables hold 2 to the depth entries of 4 bytes.
TEST(BitmapShortHeaderTest, SixteenBytesReadAsFarAsTheyGoWithFourByteColours) {
  for (std::uint16_t bitCount : {1, 4, 8}) {
    TBmpFile file;
    file.HeaderSize = 16;
    file.Width = 3;
    file.Height = 2;
    file.BitCount = bitCount;
    file.Palette = Palette256();
    file.Palette.resize(std::size_t{1} << bitCount);
    const std::uint32_t high = (1u << bitCount) - 1;
    file.Pixels = PackRows(bitCount, BottomUp({{0, high, 1}, {1, 0, high}}));
    auto bytes = file.Bytes();
    ASSERT_EQ(bytes.size(), 14u + 16 + 4 * (std::size_t{1} << bitCount) + 2 * 4);
    const std::uint32_t c0 = 0xFF000000u | file.Palette[0], c1 = 0xFF000000u | file.Palette[1],
                        ch = 0xFF000000u | file.Palette[high];
    SCOPED_TRACE(bitCount);
    ExpectPixels(*LoadBitmap(bytes), {{c0, ch, c1}, {c1, c0, ch}});
  }
}

struct MaskCase {
  std::string Name;
  std::uint32_t HeaderSize;
  std::uint16_t BitCount;
  std::uint32_t Compression;
  std::vector<std::uint32_t> Masks;
  std::vector<std::uint32_t> Values;
  std::vector<std::uint32_t> Expected;
};
// Parameterised tests name the case, not its bytes.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.Name; }

class BitmapMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(BitmapMaskTest, ChannelsFollowTheMasks) {
  const MaskCase& c = GetParam();
  TBmpFile file;
  file.HeaderSize = c.HeaderSize;
  file.Width = static_cast<std::int32_t>(c.Values.size());
  file.Height = 1;
  file.BitCount = c.BitCount;
  file.Compression = c.Compression;
  file.Masks = c.Masks;
  file.Pixels = PackRows(c.BitCount, {c.Values});
  ExpectPixels(*LoadBitmap(file.Bytes()), {c.Expected});
}

const std::vector<std::uint32_t> k565 = {0xF800, 0x07E0, 0x001F};
const std::vector<std::uint32_t> k565Values = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
const std::vector<std::uint32_t> k565Colours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF848284};

INSTANTIATE_TEST_SUITE_P(
    Masks, BitmapMaskTest,
    ::testing::Values(
        // 5-6-5: masks after a header too short to hold them, or inside a larger one.
        MaskCase{"RGB565After40", 40, 16, 3, k565, k565Values, k565Colours},
        MaskCase{"RGB565After44", 44, 16, 3, k565, k565Values, k565Colours},
        MaskCase{"RGB565In52", 52, 16, 3, k565, k565Values, k565Colours},
        MaskCase{"RGB565In56", 56, 16, 3, k565, k565Values, k565Colours},
        MaskCase{"RGB565In124", 124, 16, 3, k565, k565Values, k565Colours},
        // Without bit-field compression the masks in a large header count for nothing: 5-5-5.
        MaskCase{"MasksIgnoredWithoutBitFields", 124, 16, 0, k565, {0x7C00, 0x03E0, 0x001F},
                 {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        // 32 bits, red in the top byte.
        MaskCase{"RGBX32", 40, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}, {0x11223344, 0xFF0000AA},
                 {0xFF112233, 0xFFFF0000}},
        // Zero masks give black channels; a mask of all 32 bits scales without overflow.
        MaskCase{"ZeroMasks", 40, 32, 3, {0, 0, 0}, {0xFFFFFFFF}, {0xFF000000}},
        MaskCase{"WideOverlappingMasks", 40, 32, 3, {0xFFFFFFFF, 0x0000FF00, 0}, {0x80000000, 0xFFFFFFFF},
                 {0xFF800000, 0xFFFFFF00}}),
    [](const auto& info) { return info.param.Name; });

// A 2x2 8-bit picture: index 1 everywhere, palette 0 = green, 1 = red.
TBmpFile SmallIndexed() {
  TBmpFile file;
  file.Width = 2;
  file.Height = 2;
  file.BitCount = 8;
  file.Palette = Palette256();
  file.Palette[0] = 0x00FF00;
  file.Palette[1] = 0xFF0000;
  file.Pixels = PackRows(8, {{1, 1}, {1, 1}});
  return file;
}
const Rows kAllRed = {{0xFFFF0000, 0xFFFF0000}, {0xFFFF0000, 0xFFFF0000}};
const Rows kAllGreen = {{0xFF00FF00, 0xFF00FF00}, {0xFF00FF00, 0xFF00FF00}};

TEST(BitmapDataOffsetTest, PixelsAreReadFromTheOffsetOfTheFileHeader) {
  TBmpFile file = SmallIndexed();
  file.Gap = 7;  // 0xEE filler, which would read as index 0xEE
  ExpectPixels(*LoadBitmap(file.Bytes()), kAllRed);
}

TEST(BitmapDataOffsetTest, AnOffsetIntoTheHeadersMeansRightAfterTheColourTable) {
  for (std::uint32_t offset : {0u, 14u, 30u, 54u + 1000u}) {
    TBmpFile file = SmallIndexed();
    file.OffBits = offset;
    SCOPED_TRACE(offset);
    ExpectPixels(*LoadBitmap(file.Bytes()), kAllRed);
  }
}

TEST(BitmapDataOffsetTest, AnOffsetAtOrPastTheEndLeavesEveryPixelZero) {
  TBmpFile file = SmallIndexed();
  const std::uint32_t end = static_cast<std::uint32_t>(file.Bytes().size());
  for (std::uint32_t offset : {end, end + 1, 0xFFFFFFFFu}) {
    file.OffBits = offset;
    SCOPED_TRACE(offset);
    auto bitmap = LoadBitmap(file.Bytes());
    ExpectPixels(*bitmap, kAllGreen);
  }
}

TEST(BitmapDataOffsetTest, OffsetsCountFromWhereTheStreamStarts) {
  TBmpFile file = SmallIndexed();
  file.Gap = 5;
  auto bytes = file.Bytes();
  bytes.insert(bytes.begin(), {'j', 'u', 'n', 'k'});
  vcl::TMemoryStream stream(bytes.data(), bytes.size());
  stream.SetPosition(4);
  vcl::TBitmap bitmap;
  bitmap.LoadFromStream(stream);
  ExpectPixels(bitmap, kAllRed);
}

TEST(BitmapPixelDataTest, ShortPixelDataLeavesTheRestZero) {
  TBmpFile file;
  file.Width = 3;
  file.Height = 3;
  file.Pixels = PackRows(24, BottomUp({{0x111111, 0x222222, 0x333333},
                                       {0x444444, 0x555555, 0x666666},
                                       {0x777777, 0x888888, 0x999999}}));
  file.Pixels.resize(12 + 6);  // the bottom row and two pixels of the middle one
  ExpectPixels(*LoadBitmap(file.Bytes()), {{0xFF000000, 0xFF000000, 0xFF000000},
                                           {0xFF444444, 0xFF555555, 0xFF000000},
                                           {0xFF777777, 0xFF888888, 0xFF999999}});
}

TEST(BitmapPixelDataTest, ImageSizeFieldLimitsWhatIsRead) {
  TBmpFile file;
  file.Width = 2;
  file.Height = 2;
  file.Pixels = PackRows(24, BottomUp({{0x010203, 0x040506}, {0x0A0B0C, 0x0D0E0F}}));
  file.SizeImage = 8 + 3;  // the bottom row and one pixel of the top row
  ExpectPixels(*LoadBitmap(file.Bytes()), {{0xFF010203, 0xFF000000}, {0xFF0A0B0C, 0xFF0D0E0F}});
  file.SizeImage = 1u << 30;  // far more than the bitmap holds: the pixels there are read
  ExpectPixels(*LoadBitmap(file.Bytes()), {{0xFF010203, 0xFF040506}, {0xFF0A0B0C, 0xFF0D0E0F}});
}

TEST(BitmapColourTableTest, ColoursUsedSetsTheTableSize) {
  TBmpFile file;
  file.Width = 3;
  file.Height = 1;
  file.BitCount = 8;
  file.ClrUsed = 2;
  file.Palette = {0x0000FF, 0x00FFFF};
  file.Pixels = PackRows(8, {{1, 0, 5}});  // index 5 is past the table: black
  auto bytes = file.Bytes();
  ASSERT_EQ(bytes.size(), 14u + 40 + 2 * 4 + 4);
  auto bitmap = LoadBitmap(bytes);
  EXPECT_EQ(bitmap->Dib().Palette.size(), 2u);
  ExpectPixels(*bitmap, {{0xFF00FFFF, 0xFF0000FF, 0xFF000000}});
}

TEST(BitmapColourTableTest, ATableLargerThanTheDepthIndexesIsSteppedOver) {
  TBmpFile file;
  file.Width = 2;
  file.Height = 1;
  file.BitCount = 1;
  file.ClrUsed = 300;
  file.Palette.assign(300, 0x123456);
  file.Palette[0] = 0xAAAAAA;
  file.Palette[1] = 0xBBBBBB;
  file.Pixels = PackRows(1, {{1, 0}});
  auto bitmap = LoadBitmap(file.Bytes());
  EXPECT_EQ(bitmap->Dib().Palette.size(), 2u);
  ExpectPixels(*bitmap, {{0xFFBBBBBB, 0xFFAAAAAA}});
}

TEST(BitmapColourTableTest, DeepPixelsWithATableReadTheirPixelsAfterIt) {
  TBmpFile file;
  file.Width = 1;
  file.Height = 1;
  file.ClrUsed = 3;
  file.Palette = {0x111111, 0x222222, 0x333333};
  file.Pixels = PackRows(24, {{0xC0FFEE}});
  ExpectPixels(*LoadBitmap(file.Bytes()), {{0xFFC0FFEE}});
}

TEST(BitmapEmptyTest, ZeroBytesGiveAnEmptyBitmap) {
  auto bitmap = LoadBitmap({});
  EXPECT_TRUE(bitmap->Empty());
  EXPECT_EQ(bitmap->Width(), 0);
  EXPECT_EQ(bitmap->Height(), 0);
}

TEST(BitmapEmptyTest, ZeroWidthOrHeightLoadsAsAnEmptyBitmap) {
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0x7FFFFFFF}}) {
    TBmpFile file;
    file.Width = w;
    file.Height = h;
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    EXPECT_TRUE(LoadBitmap(file.Bytes())->Empty());
  }
}

TEST(BitmapClassTest, TheKindIsNamedTBitmapAndMakesBitmaps) {
  EXPECT_STREQ(vcl::TBitmap::Class.ClassName, "TBitmap");
  EXPECT_EQ(vcl::TBitmap::Class.Parent, nullptr);
  auto graphic = vcl::TBitmap::Class.Create();
  ASSERT_NE(dynamic_cast<vcl::TBitmap*>(graphic.get()), nullptr);
  EXPECT_EQ(graphic->ClassType(), &vcl::TBitmap::Class);
  EXPECT_FALSE(graphic->Transparent());
  EXPECT_TRUE(graphic->Empty());
}

}  // namespace
