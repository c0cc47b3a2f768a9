// Making icons in the window-system layer: from colour bits and mask, from a
// PNG stream, and the standard application icon.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/icon/IconImage.h"
#include "platform/system/Exceptions.h"

namespace {

using vcl::TDib;

// A 1-bit 2 x 2 colour bitmap (black and white) with its mask.
TDib TwoByTwo(std::uint8_t topRow, std::uint8_t bottomRow) {
  // One bit per pixel, leftmost pixel in the highest bit, so only the top two bits of each row
  // byte count: 0x40 is 01, the right pixel set, and 0x80 is 10, the left one.
  TDib dib(2, 2, 1);
  dib.ScanLine(0)[0] = topRow;
  dib.ScanLine(1)[0] = bottomRow;
  return dib;
}

TEST(CreateIconImage, ScalesColourAndMaskTogether) {
  TDib colour = TwoByTwo(0x40, 0x80);  // top: black, white; bottom: white, black
  // Palette entries run blue, green, red, reserved; bit 0 selects black and bit 1 white.
  colour.Palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const TDib mask = TwoByTwo(0x00, 0x40);  // bottom right transparent
  // The factors differ, 2 across and 3 down, so a mix-up of the two axes would show in the pixels.
  const vcl::TIconImage icon = vcl::CreateIconImage(colour, mask, 4, 6);
  ASSERT_EQ(icon.Width(), 4);
  ASSERT_EQ(icon.Height(), 6);
  EXPECT_EQ(icon.Colour.BitsPerPixel(), 32);
  EXPECT_FALSE(icon.Colour.HasAlpha);
  ASSERT_EQ(icon.Mask.Width(), 4);
  ASSERT_EQ(icon.Mask.Height(), 6);
  const std::uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
  // Indexed by source row, then column: pixel (3, 5) comes from [5 / 3][3 / 2], which is [1][1],
  // black.
  const std::uint32_t expected[2][2] = {{black, white}, {white, black}};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(icon.Colour.PixelARGB(x, y), expected[y / 3][x / 2]) << x << "," << y;
      // Four mask pixels fit in the row's first byte, x = 0 at bit 7; x = 2 is read by shifting
      // right 5.
      const bool masked = (icon.Mask.ScanLine(y)[0] >> (7 - x)) & 1;
      EXPECT_EQ(masked, y >= 3 && x >= 2) << x << "," << y;
    }
}

TEST(CreateIconImage, AlphaOfTheColourBitmapReplacesTheMask) {
  TDib colour(2, 1, 32);
  colour.HasAlpha = true;
  std::uint8_t* p = colour.ScanLine(0);
  // A 32-bit pixel is stored blue, green, red, alpha, so these bytes read back as 0xFF302010.
  p[0] = 0x10; p[1] = 0x20; p[2] = 0x30; p[3] = 0xFF;  // opaque, under a set mask bit
  p[4] = 0x40; p[5] = 0x50; p[6] = 0x60; p[7] = 0x7F;  // partly covering, mask clear
  TDib mask(2, 1, 1);
  mask.ScanLine(0)[0] = 0x80;
  const vcl::TIconImage icon = vcl::CreateIconImage(colour, mask, 2, 1);
  EXPECT_TRUE(icon.Colour.HasAlpha);
  // The mask is dropped, not merged: the set bit over the left pixel would otherwise count against
  // its full alpha.
  EXPECT_TRUE(icon.Mask.Empty());
  EXPECT_EQ(icon.Colour.PixelARGB(0, 0), 0xFF302010u);
  EXPECT_EQ(icon.Colour.PixelARGB(1, 0), 0x7F605040u);
}

TEST(CreateIconImage, RefusesWhatCannotBeAnIcon) {
  TDib colour(2, 2, 24);
  EXPECT_THROW(vcl::CreateIconImage(TDib(), TDib(), 32, 32), vcl::EOutOfResources);
  EXPECT_THROW(vcl::CreateIconImage(colour, TDib(), 0, 32), vcl::EOutOfResources);
  // A mask must match the colour bitmap's size, here 3 wide against 2, and on the next line must
  // have 1 bit per pixel, not 8.
  EXPECT_THROW(vcl::CreateIconImage(colour, TDib(3, 2, 1), 32, 32), vcl::EOutOfResources);
  EXPECT_THROW(vcl::CreateIconImage(colour, TDib(2, 2, 8), 32, 32), vcl::EOutOfResources);
  // The same colour bitmap with no mask is accepted and opaque, so the three refusals before this
  // come from the zero width and the masks.
  EXPECT_EQ(vcl::CreateIconImage(colour, TDib(), 3, 3).Colour.PixelARGB(2, 2), 0xFF000000u);
}

std::vector<std::uint8_t> Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns one.
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST(DecodePngIcon, KeepsColourAndAlpha) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, 0xFF123456u);
  image.setPixel(1, 0, 0x00000000u);
  image.setPixel(2, 0, 0x80FF0000u);
  const auto png = Png(image);
  const TDib icon = vcl::DecodePngIcon(png.data(), png.size(), 3, 1).Colour;
  EXPECT_TRUE(icon.HasAlpha);
  EXPECT_EQ(icon.PixelARGB(0, 0), 0xFF123456u);
  // Only alpha is compared, since the colour of a fully transparent pixel is never seen.
  EXPECT_EQ(icon.PixelARGB(1, 0) >> 24, 0u);
  EXPECT_EQ(icon.PixelARGB(2, 0), 0x80FF0000u);
}

// The size check comes from the stream's header chunk, before decoding: a
// valid picture one pixel over the limit is refused, one at the limit decoded.
TEST(DecodePngIcon, RefusesPicturesOverTheSizeLimit) {
  QImage atLimit(vcl::MaxPngIconSide, 1, QImage::Format_ARGB32);
  atLimit.fill(0xFF00FF00u);
  const auto fits = Png(atLimit);
  // One colour throughout, so the result does not depend on which pixel the scaling to 1 x 1
  // keeps.
  EXPECT_EQ(vcl::DecodePngIcon(fits.data(), fits.size(), 1, 1).Colour.PixelARGB(0, 0), 0xFF00FF00u);

  QImage over(1, vcl::MaxPngIconSide + 1, QImage::Format_ARGB32);
  over.fill(0xFF00FF00u);
  const auto tooTall = Png(over);
  EXPECT_THROW(vcl::DecodePngIcon(tooTall.data(), tooTall.size(), 1, 1), vcl::EOutOfResources);
}

TEST(DecodePngIcon, RefusesBrokenStreams) {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(0xFFFFFFFFu);
  const auto png = Png(image);
  // Nothing at all, the signature alone, one byte short of the 24 that reach the end of the header
  // chunk's height field (8 signature, 4 length, 4 type, 4 width, 4 height), and half the stream.
  for (std::size_t size : {std::size_t{0}, std::size_t{8}, std::size_t{23}, png.size() / 2})
    EXPECT_THROW(vcl::DecodePngIcon(png.data(), size, 4, 4), vcl::EOutOfResources) << size;
  auto wrongChunk = png;
  // Offset 12 is the first letter of the chunk type, after 8 signature bytes and 4 of chunk
  // length.
  wrongChunk[12] = 'X';  // the first chunk is no longer the header chunk
  EXPECT_THROW(vcl::DecodePngIcon(wrongChunk.data(), wrongChunk.size(), 4, 4), vcl::EOutOfResources);
}

TEST(HasPngSignature, ChecksAllEightBytes) {
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(vcl::HasPngSignature(png, 8));
  EXPECT_FALSE(vcl::HasPngSignature(png, 7));
  std::uint8_t changed[8];
  for (int i = 0; i < 8; ++i) {
    // Starting from the right bytes each round leaves exactly one wrong, so a position left out of
    // the comparison is named by i.
    std::copy(png, png + 8, changed);
    // Flipping one bit changes any byte value; 'P' becomes 'p', so a comparison that ignores case
    // would fail here too.
    changed[i] ^= 0x20;
    EXPECT_FALSE(vcl::HasPngSignature(changed, 8)) << i;
  }
}

TEST(StandardApplicationIcon, IsAWindowOnATransparentGround) {
  const TDib icon = vcl::StandardApplicationIcon().Colour;
  // ASSERT stops the test on a wrong size, before the fixed pixel positions below are read.
  ASSERT_EQ(icon.Width(), vcl::SystemIconWidth);
  ASSERT_EQ(icon.Height(), vcl::SystemIconHeight);
  EXPECT_TRUE(icon.HasAlpha);
  EXPECT_EQ(icon.PixelARGB(0, 0) >> 24, 0u);    // outside the window
  EXPECT_EQ(icon.PixelARGB(16, 20), 0xFFFFFFFFu);  // white client area
  // The frame is only required to be opaque; its colour is left open.
  EXPECT_EQ(icon.PixelARGB(1, 3) >> 24, 0xFFu);  // the frame
}

TEST(DisplayColorCount, UnlimitedOnATrueColourScreen) {
  // Zero stands for no limit, as in the colour counts of the icon choice, and not for a display
  // without colours.
  EXPECT_EQ(vcl::DisplayColorCount(), 0u);
}

}  // namespace
