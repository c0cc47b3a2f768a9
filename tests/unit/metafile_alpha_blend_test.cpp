// AlphaBlend over a coloured background: each pixel of the bitmap weighted by
// the record's constant alpha and, where the blend function says the pixels
// carry alpha, by their own premultiplied alpha too, as the system blends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"

namespace {

using mftest::Background;
using mftest::Rgb;
using mftest::TDib32Masks;
using mftest::TEmfWriter;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Blue = Rgb(0, 0, 255);

// The blend function's four bytes, lowest first: operation, flags, constant
// alpha, alpha format (1: the pixels carry their own alpha).
constexpr std::uint32_t Blend(std::uint32_t constantAlpha, std::uint32_t format, std::uint32_t operation = 0) {
  return operation | (constantAlpha << 16) | (format << 24);
}

// A pixel of premultiplied red `red` and alpha `alpha` over the blue
// background, weighted by the constant alpha: the system's sums, as 0x00BBGGRR.
std::uint32_t Blended(int red, int alpha, int constantAlpha) {
  const double k = constantAlpha / 255.0;
  const double keep = 1 - alpha * k / 255.0;
  return Rgb(static_cast<int>(red * k + 0.5), 0, static_cast<int>(255 * keep + 0.5));
}

// Three pixels side by side, each 100 wide on the pane: transparent, half
// (premultiplied red 0x80 under alpha 0x80) and opaque red; the pane blue beneath.
const std::vector<std::vector<std::uint32_t>> ThreeAlphas = {{0x00000000, 0x80800000, 0xFFFF0000}};

std::unique_ptr<vcl::TCanvas> BlendOverBlue(const Bytes& dib, std::uint32_t infoBytes, std::uint32_t blend) {
  return mftest::Render(TEmfWriter()
                            .Brush(1, 0, Blue)
                            .NullPen()
                            .Rect(0, 0, 305, 377)
                            .AlphaBlend(0, 0, 300, 100, blend, dib, infoBytes, 3, 1)
                            .Finish());
}

TEST(MetafileAlphaBlend, PixelsBlendByTheirOwnAlpha) {
  struct Case {
    const char* Name;
    Bytes Dib;
    std::uint32_t InfoBytes;
  } const cases[] = {
      {"32-bit pixels", mftest::Dib32(ThreeAlphas), 40},
      // Three colour masks and no alpha mask: the alpha is the top byte still
      // (the transparent pixels once came out black).
      {"bit fields naming the colours only", mftest::Dib32(ThreeAlphas, TDib32Masks::ColourMasks), 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto canvas = BlendOverBlue(c.Dib, c.InfoBytes, Blend(255, 1));
    EXPECT_COLOR(*canvas, 50, 50, Blue);                  // transparent: the background stays
    EXPECT_COLOR(*canvas, 150, 50, Blended(0x80, 0x80, 255));
    EXPECT_COLOR(*canvas, 250, 50, Rgb(255, 0, 0));       // opaque
    EXPECT_COLOR(*canvas, 150, 150, Blue);                // below the bitmap
    EXPECT_COLOR(*canvas, 150, 370, Blue);
  }
}

TEST(MetafileAlphaBlend, ConstantAlphaWeighsEveryPixel) {
  // With the pixels' own alpha: both weights multiply.
  auto canvas = BlendOverBlue(mftest::Dib32(ThreeAlphas), 40, Blend(0x80, 1));
  EXPECT_COLOR(*canvas, 50, 50, Blue);
  EXPECT_COLOR(*canvas, 150, 50, Blended(0x80, 0x80, 0x80));
  EXPECT_COLOR(*canvas, 250, 50, Blended(0xFF, 0xFF, 0x80));
  // Without them: the constant alone, whatever the pixels' fourth byte holds.
  canvas = BlendOverBlue(mftest::Dib32(ThreeAlphas), 40, Blend(0x80, 0));
  EXPECT_COLOR(*canvas, 50, 50, Blended(0x00, 0xFF, 0x80));  // black at half over blue
  EXPECT_COLOR(*canvas, 250, 50, Blended(0xFF, 0xFF, 0x80));
  // A 24-bit bitmap blended by the constant.
  const Bytes red24 = mftest::Dib24({{0xFF0000, 0xFF0000, 0xFF0000}});
  canvas = BlendOverBlue(red24, 40, Blend(0x40, 0));
  EXPECT_COLOR(*canvas, 150, 50, Blended(0xFF, 0xFF, 0x40));
  // Constant 0: nothing shows.
  canvas = BlendOverBlue(red24, 40, Blend(0, 0));
  EXPECT_COLOR(*canvas, 150, 50, Blue);
}

TEST(MetafileAlphaBlend, BlendsTheSystemRefusesDrawNothing) {
  const Bytes red24 = mftest::Dib24({{0xFF0000, 0xFF0000, 0xFF0000}});
  struct Case {
    const char* Name;
    Bytes Dib;
    std::uint32_t Blend;
  } const cases[] = {
      {"per-pixel alpha of a 24-bit bitmap", red24, Blend(255, 1)},
      {"an operation other than source over", mftest::Dib32(ThreeAlphas), Blend(255, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto canvas = BlendOverBlue(c.Dib, 40, c.Blend);
    EXPECT_EQ(mftest::CountNear(*canvas, 0, 0, 305, 377, Blue), 305 * 377);
  }
}

}  // namespace
