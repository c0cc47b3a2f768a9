// Pictures on a denser screen: the pane keeps its logical size, and what is
// drawn into it is sampled, played and repeated in the device's own pixels
// (610 x 754 of them for the 305 x 377 pane at 200 %), not drawn at the
// logical size and enlarged afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "MetafileRender.h"
#include "MetafileWriter.h"
#include "icon_writer.h"
#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "platform/system/Streams.h"
#include "platform/vcl/Canvas.h"

namespace {

using bmptest::BottomUp;
using bmptest::LoadBitmap;
using bmptest::PackRows;
using bmptest::TBmpFile;

constexpr int kPaneWidth = 305, kPaneHeight = 377;
constexpr vcl::TColor kBackground = 0x808080;
constexpr std::uint32_t kGrey = 0xFF808080, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// A bitmap of `width` x `height` whose columns alternate black and white,
// black first, at the given depth (1: a two-colour table black, white).
std::unique_ptr<vcl::TBitmap> AlternatingColumns(int width, int height, int bitsPerPixel) {
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    const bool white = x % 2 == 1;
    row[static_cast<std::size_t>(x)] = bitsPerPixel == 1 ? (white ? 1u : 0u) : (white ? 0xFFFFFFu : 0u);
  }
  TBmpFile file;
  file.Width = width;
  file.Height = height;
  file.BitCount = static_cast<std::uint16_t>(bitsPerPixel);
  if (bitsPerPixel == 1) file.Palette = {0x000000, 0xFFFFFF};
  file.Pixels = PackRows(bitsPerPixel, BottomUp(std::vector<std::vector<std::uint32_t>>(
                                           static_cast<std::size_t>(height), row)));
  return LoadBitmap(file.Bytes());
}

struct ScaleCase {
  double Scale;
  int DeviceWidth, DeviceHeight;  // every device pixel that the pane's 305 x 377 touch
};

class BitmapOnADenserScreen : public ::testing::TestWithParam<ScaleCase> {};

// A bitmap exactly as wide and tall as the pane's device pixels shows column
// for column and row for row, whatever the depth: nothing dropped, nothing
// repeated.
TEST_P(BitmapOnADenserScreen, OneColumnPerDevicePixel) {
  const ScaleCase c = GetParam();
  for (int bits : {1, 24}) {
    auto bitmap = AlternatingColumns(c.DeviceWidth, 4, bits);
    auto canvas = vcl::TCanvas::CreateImageCanvas(kPaneWidth, kPaneHeight, kBackground, c.Scale);
    bitmap->Draw(*canvas, {0, 0, kPaneWidth, kPaneHeight});
    int wrong = 0;
    for (int y : {0, c.DeviceHeight / 2, c.DeviceHeight - 1})
      for (int x = 0; x < c.DeviceWidth; ++x)
        if (canvas->Pixel(x, y) != (x % 2 ? kWhite : kBlack) && wrong++ < 5)
          ADD_FAILURE() << bits << "-bit at scale " << c.Scale << ": device pixel " << x << "," << y << " is "
                        << std::hex << canvas->Pixel(x, y);
    EXPECT_EQ(wrong, 0) << bits << "-bit at scale " << c.Scale;
  }
}

// The whole pane is covered, to its last partly covered device pixel, and not
// one pixel beyond it.
TEST_P(BitmapOnADenserScreen, CoversEveryDevicePixelOfThePaneAndNoMore) {
  const ScaleCase c = GetParam();
  // The canvas is one logical pixel larger than the pane on each far side.
  auto canvas = vcl::TCanvas::CreateImageCanvas(kPaneWidth + 1, kPaneHeight + 1, kBackground, c.Scale);
  AlternatingColumns(2, 2, 24)->Draw(*canvas, {0, 0, kPaneWidth, kPaneHeight});
  EXPECT_NE(canvas->Pixel(c.DeviceWidth - 1, c.DeviceHeight - 1), kGrey);
  EXPECT_EQ(canvas->Pixel(c.DeviceWidth, 0), kGrey);
  EXPECT_EQ(canvas->Pixel(0, c.DeviceHeight), kGrey);
}

INSTANTIATE_TEST_SUITE_P(Scales, BitmapOnADenserScreen,
                         ::testing::Values(ScaleCase{1.0, 305, 377}, ScaleCase{1.25, 382, 472},
                                           ScaleCase{1.5, 458, 566}, ScaleCase{1.75, 534, 660},
                                           ScaleCase{2.0, 610, 754}),
                         [](const auto& info) {
                           return "Percent" + std::to_string(static_cast<int>(std::lround(info.param.Scale * 100)));
                         });

// A one-bit bitmap shrunk into the device pixels keeps its black lines by the
// monochrome rule there too: 1220 columns with a black one every 4th into 610
// device columns at 200 % leave a black column every 2nd.
TEST(BitmapOnADenserScreenMonochrome, BlackLinesSurviveTheShrinkInDevicePixels) {
  std::vector<std::uint32_t> row(1220, 1);
  for (std::size_t x = 0; x < row.size(); x += 4) row[x] = 0;
  TBmpFile file;
  file.Width = 1220;
  file.Height = 1;
  file.BitCount = 1;
  file.Palette = {0x000000, 0xFFFFFF};
  file.Pixels = PackRows(1, {row});
  auto canvas = vcl::TCanvas::CreateImageCanvas(kPaneWidth, kPaneHeight, kBackground, 2.0);
  LoadBitmap(file.Bytes())->Draw(*canvas, {0, 0, kPaneWidth, kPaneHeight});
  for (int x = 0; x < 610; ++x)
    ASSERT_EQ(canvas->Pixel(x, 100), x % 2 == 0 ? kBlack : kWhite) << "device column " << x;
}

std::unique_ptr<vcl::TIcon> LoadIcon(const icontest::Bytes& file) {
  auto icon = std::make_unique<vcl::TIcon>();
  vcl::TMemoryStream stream(file.data(), file.size());
  icon->LoadFromStream(stream);
  return icon;
}

// An icon keeps its size in logical pixels: 32 x 32 of them cover 64 x 64
// device pixels at 200 %, each icon pixel repeated over its 2 x 2, through the
// mask as at 100 % (a set bit over white inverts the pane).
TEST(IconOnADenserScreen, EachPixelRepeatedOverTheDevicePixelsItCovers) {
  icontest::BitmapImage image;
  // The white corner pixel is masked: it inverts the grey pane.
  image.Masked = [](int x, int y) { return x == 31 && y == 31; };
  image.Pixel = [](int x, int y) { return x == 31 && y == 31 ? 0xFFFFFFu : (x + y) % 2 ? 0xFF0000u : 0x0000FFu; };
  const auto masked = icontest::IconFile({icontest::Entry{32, 32, 0, icontest::BitmapData(image)}});
  auto canvas = vcl::TCanvas::CreateImageCanvas(kPaneWidth, kPaneHeight, kBackground, 2.0);
  LoadIcon(masked)->Draw(*canvas, {0, 0, kPaneWidth, kPaneHeight});
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int ix = x / 2, iy = y / 2;
      const std::uint32_t want = ix == 31 && iy == 31 ? 0xFF7F7F7Fu : (ix + iy) % 2 ? 0xFFFF0000u : 0xFF0000FFu;
      if (canvas->Pixel(x, y) != want && wrong++ < 5)
        ADD_FAILURE() << "device pixel " << x << "," << y << " is " << std::hex << canvas->Pixel(x, y);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(canvas->Pixel(64, 0), kGrey);
  EXPECT_EQ(canvas->Pixel(0, 64), kGrey);
}

// A metafile is played into the device pixels: a shaded triangle whose
// colour climbs 4 steps a device column at 200 % gives every device column its
// own shade, where playing at the logical size and enlarging gives pairs.
TEST(MetafileOnADenserScreen, PlayedAtTheDeviceResolution) {
  // The frame spans 610 x 754 pixels of the reference device, one logical
  // unit each in the text mapping mode; black at the left edge, white 61
  // units to the right.
  auto bytes = mftest::TEmfWriter(610 * 25, 754 * 25)
                   .Gradient({{0, 0, 0x000000}, {61, 0, 0xFFFFFF}, {0, 754, 0x000000}}, {0, 1, 2}, 1, 2)
                   .Finish();
  auto picture = mftest::Load(bytes);
  auto canvas = vcl::TCanvas::CreateImageCanvas(kPaneWidth, kPaneHeight, mftest::Background, 2.0);
  picture->Draw(*canvas, {0, 0, kPaneWidth, kPaneHeight});
  for (int x = 0; x < 50; x += 2)
    EXPECT_LT(canvas->Pixel(x, 2) & 0xFF, canvas->Pixel(x + 1, 2) & 0xFF) << "device columns " << x << ", " << x + 1;
}

}  // namespace
