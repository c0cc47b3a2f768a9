// Thumbnails drawn in the process: the size rules, the icon's largest image,
// transparency where metafiles and icons draw nothing, and the pane's own
// sampling for bitmaps.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <memory>
#include <vector>

#include "BmpWriter.h"
#include "MetafileWriter.h"
#include "icon_writer.h"
#include "picture/Bitmap.h"
#include "picture/FitSize.h"
#include "picture/Icon.h"
#include "picture/IconDirectory.h"
#include "picture/Metafile.h"
#include "platform/system/Exceptions.h"
#include "thumbnailer/Thumbnail.h"

namespace {

using vcl::TSize;

template <typename Kind>
std::unique_ptr<Kind> Load(const std::vector<std::uint8_t>& bytes) {
  auto picture = std::make_unique<Kind>();
  vcl::TMemoryStream stream(bytes.data(), bytes.size());
  picture->LoadFromStream(stream);
  return picture;
}

constexpr std::uint32_t Alpha(std::uint32_t argb) { return argb >> 24; }

TEST(ThumbnailSize, TheLongerSideIsTheSide) {
  struct {
    std::int64_t Width, Height;
    int Side;
    TSize Scaled;
  } cases[] = {
      {400, 200, 128, {128, 64}},
      {200, 400, 128, {64, 128}},
      {100, 100, 256, {256, 256}},                   // smaller pictures are enlarged
      {40, 20, 512, {512, 256}},
      {300, 200, 256, {256, 171}},                   // 170.67 rounds up
      {3, 2, 128, {128, 85}},                        // 85.33 rounds down
      {1000, 3, 128, {128, 1}},                      // 0.384 would be no row at all
      {1, 100000, 128, {1, 128}},
      {7625, 9425, 377, {305, 377}},                 // the pane's frame in 0.01 mm
      {2000000000, 1000000000, 4096, {4096, 2048}},  // no product overflows
      {256, 256, 256, {256, 256}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vcl::ScaleToSide(c.Width, c.Height, c.Side), c.Scaled)
        << c.Width << " x " << c.Height << " to " << c.Side;
}

TEST(ThumbnailSize, LargestIconImage) {
  using vcl::TIconDirEntry;
  auto entry = [](int w, int h, std::uint32_t colors) { return TIconDirEntry{w, h, colors, 0, 0}; };
  struct {
    const char* Name;
    std::vector<TIconDirEntry> Entries;
    std::size_t Chosen;
  } cases[] = {
      {"one", {entry(16, 16, 0)}, 0},
      {"largest last", {entry(16, 16, 0), entry(32, 32, 0), entry(256, 256, 0)}, 2},
      {"largest first", {entry(256, 256, 0), entry(48, 48, 0)}, 0},
      {"more colours at the same size", {entry(32, 32, 0), entry(32, 32, 16)}, 0},
      {"fewer colours but larger", {entry(32, 32, 0), entry(48, 48, 16)}, 1},
      {"equal: the later", {entry(32, 32, 16), entry(32, 32, 16)}, 1},
      {"area, not width", {entry(64, 8, 0), entry(32, 32, 0)}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(vcl::ChooseLargestIconImage(c.Entries), c.Chosen) << c.Name;
}

TEST(ThumbnailSize, ByKind) {
  // A metafile is drawn at the side whatever its own size; its frame gives the shape.
  auto small = Load<vcl::TMetafile>(mftest::TEmfWriter(40 * 25, 20 * 25).Finish());
  EXPECT_EQ(vcl::ThumbnailSize(*small, 256), (TSize{256, 128}));
  auto tall = Load<vcl::TMetafile>(mftest::TEmfWriter(3000 * 25, 6000 * 25).Finish());
  EXPECT_EQ(vcl::ThumbnailSize(*tall, 128), (TSize{64, 128}));
  // Without a frame the records' bounds fill the target: a square.
  auto noFrame = Load<vcl::TMetafile>(mftest::TEmfWriter(0, 0).Finish());
  EXPECT_EQ(vcl::ThumbnailSize(*noFrame, 128), (TSize{128, 128}));

  // Raster pictures shrink or grow to the side.
  bmptest::TBmpFile bmp;
  bmp.Width = 600;
  bmp.Height = 300;
  bmp.Pixels.assign(600 * 3 * 300, 0x80);
  auto bitmap = Load<vcl::TBitmap>(bmp.Bytes());
  EXPECT_EQ(vcl::ThumbnailSize(*bitmap, 128), (TSize{128, 64}));
  EXPECT_EQ(vcl::ThumbnailSize(*bitmap, 1024), (TSize{1024, 512}));

  // A bitmap of no pixels has nothing to show.
  auto empty = Load<vcl::TBitmap>({});
  EXPECT_THROW(vcl::ThumbnailSize(*empty, 128), vcl::EInvalidGraphic);
}

// Icons: the largest image, made at the side.
TEST(ThumbnailDraw, AnIconShowsItsLargestImageAtTheSide) {
  using namespace icontest;
  const Bytes file = IconFile({Entry(16, 16, 0, SolidImage(16, 16, 0xFF0000)),
                               Entry(64, 64, 0, SolidImage(64, 64, 0x00FF00)),
                               Entry(32, 32, 0, SolidImage(32, 32, 0x0000FF))});
  for (int side : {128, 64, 48, 8}) {
    SCOPED_TRACE(side);
    auto icon = Load<vcl::TIcon>(file);
    auto thumbnail = vcl::DrawThumbnail(*icon, side);
    EXPECT_EQ(thumbnail->Width(), side);
    EXPECT_EQ(thumbnail->Height(), side);
    EXPECT_EQ(thumbnail->Pixel(side - 1, side - 1), 0xFF00FF00u);  // the green 64 x 64 image
  }
  // The standard icon of a type 0 file, too.
  auto standard = Load<vcl::TIcon>(IconFile({}, 0));
  auto drawn = vcl::DrawThumbnail(*standard, 96);
  EXPECT_EQ(drawn->Width(), 96);
  EXPECT_EQ(drawn->Height(), 96);
  // The pane still shows the image the display's rules choose.
  auto pane = Load<vcl::TIcon>(file);
  EXPECT_EQ(pane->Width(), 32);
}

// The mask's transparent pixels stay transparent; the system's XOR drawing
// would make them black on an image with alpha.
TEST(ThumbnailDraw, AnIconsMaskLeavesTransparency) {
  using namespace icontest;
  BitmapImage image;
  image.Width = image.Height = 4;
  // Left half masked: black (transparent) except a white "inverting" pixel at (0, 0).
  image.Pixel = [](int x, int y) { return x >= 2 ? 0xFF0000u : (x == 0 && y == 0 ? 0xFFFFFFu : 0u); };
  image.Masked = [](int x, int) { return x < 2; };
  auto icon = Load<vcl::TIcon>(IconFile({Entry(4, 4, 0, BitmapData(image))}));
  auto thumbnail = vcl::DrawThumbnail(*icon, 4);
  ASSERT_EQ(thumbnail->Width(), 4);
  EXPECT_EQ(Alpha(thumbnail->Pixel(1, 1)), 0u);
  EXPECT_EQ(Alpha(thumbnail->Pixel(1, 3)), 0u);
  EXPECT_EQ(thumbnail->Pixel(3, 2), 0xFFFF0000u);
  EXPECT_EQ(thumbnail->Pixel(0, 0), 0xFFFFFFFFu);  // XOR over nothing: its own colour
  // An icon with alpha of its own draws by its alpha.
  BitmapImage alpha;
  alpha.Width = alpha.Height = 2;
  alpha.BitsPerPixel = 32;
  alpha.Pixel = [](int x, int) { return x == 0 ? 0x00000000u : 0xFF0000FFu; };
  auto withAlpha = Load<vcl::TIcon>(IconFile({Entry(2, 2, 0, BitmapData(alpha))}));
  auto drawn = vcl::DrawThumbnail(*withAlpha, 16);  // each pixel repeated 8 times
  EXPECT_EQ(Alpha(drawn->Pixel(7, 15)), 0u);
  EXPECT_EQ(drawn->Pixel(8, 15), 0xFF0000FFu);
}

TEST(ThumbnailDraw, AMetafileDrawsOnTransparency) {
  using mftest::Rgb;
  // A 200 x 100 frame with a red rectangle over its right half.
  auto metafile = Load<vcl::TMetafile>(
      mftest::TEmfWriter(200 * 25, 100 * 25).NullPen().Brush(1, 0, Rgb(255, 0, 0)).Rect(100, 0, 201, 101).Finish());
  auto thumbnail = vcl::DrawThumbnail(*metafile, 256);
  ASSERT_EQ(thumbnail->Width(), 256);
  ASSERT_EQ(thumbnail->Height(), 128);
  EXPECT_EQ(Alpha(thumbnail->Pixel(10, 64)), 0u);
  EXPECT_EQ(Alpha(thumbnail->Pixel(120, 5)), 0u);
  EXPECT_EQ(thumbnail->Pixel(200, 64), 0xFFFF0000u);
  EXPECT_EQ(thumbnail->Pixel(255, 127), 0xFFFF0000u);

  // The PNG keeps the alpha channel.
  const std::vector<std::uint8_t> png = thumbnail->PngBytes();
  QImage read = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
  ASSERT_FALSE(read.isNull());
  EXPECT_TRUE(read.hasAlphaChannel());
  EXPECT_EQ(qAlpha(read.pixel(10, 64)), 0);
  EXPECT_EQ(read.pixel(200, 64), 0xFFFF0000u);
}

// Bitmaps go through the pane's own stretch: the same pixels as a bitmap drawn
// into a rectangle of the thumbnail's size, and an opaque PNG.
TEST(ThumbnailDraw, ABitmapShrinksAsThePaneShrinksIt) {
  for (int bits : {1, 24}) {
    SCOPED_TRACE(bits);
    bmptest::TBmpFile bmp;
    bmp.Width = 300;
    bmp.Height = 150;
    bmp.BitCount = static_cast<std::uint16_t>(bits);
    if (bits == 1) bmp.Palette = {0x000000, 0xFFFFFF};
    const std::size_t rowBytes = ((300 * bits + 31) / 32) * 4;
    // Black lines one pixel wide in every third column, on white.
    for (int y = 0; y < 150; ++y)
      for (std::size_t i = 0; i < rowBytes; ++i) {
        std::uint8_t byte = 0;
        if (bits == 1) {
          for (int b = 0; b < 8; ++b) byte |= static_cast<std::uint8_t>(((i * 8 + b) % 3 != 1) << (7 - b));
        } else {
          byte = (i / 3) % 3 == 1 ? 0x00 : 0xFF;
        }
        bmp.Pixels.push_back(byte);
      }
    auto bitmap = Load<vcl::TBitmap>(bmp.Bytes());
    auto thumbnail = vcl::DrawThumbnail(*bitmap, 100);
    ASSERT_EQ(thumbnail->Width(), 100);
    ASSERT_EQ(thumbnail->Height(), 50);
    auto pane = vcl::TCanvas::CreateImageCanvas(100, 50, vcl::clWhite);
    bitmap->Draw(*pane, {0, 0, 100, 50});
    int black = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(thumbnail->Pixel(x, y), pane->Pixel(x, y)) << x << ", " << y;
        black += thumbnail->Pixel(x, y) == 0xFF000000u;
      }
    // Colour on colour drops two lines in three; black on white keeps them all.
    EXPECT_EQ(black, bits == 1 ? 100 * 50 : 0);
    const std::vector<std::uint8_t> png = thumbnail->PngBytes();
    EXPECT_FALSE(QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG").hasAlphaChannel());
  }
}

TEST(ThumbnailDraw, CanvasSizesOutOfRangeAreRefused) {
  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}, {vcl::MaxImageSide + 1, 1}})
    EXPECT_THROW(vcl::TImageCanvas::Create(w, h, vcl::TImageBackground::Opaque), vcl::EInvalidOperation);
  EXPECT_NO_THROW(vcl::TImageCanvas::Create(vcl::MaxImageSide, 1, vcl::TImageBackground::Transparent));
}

}  // namespace
