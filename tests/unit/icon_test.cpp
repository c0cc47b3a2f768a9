// The icon picture kind: reading, the icon made at the first draw from the
// chosen image, drawing at its own size through the mask, and malformed files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <memory>
#include <random>
#include <string>

#include "icon_writer.h"
#include "picture/Icon.h"
#include "platform/icon/IconImage.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/Canvas.h"

namespace {

using icontest::BitmapData;
using icontest::BitmapImage;
using icontest::Bytes;
using icontest::Entry;
using icontest::IconFile;
using icontest::SolidImage;

constexpr int kPaneWidth = 305, kPaneHeight = 377;
// The pane's background, 0x00BBGGRR, and how the canvas reports it.
constexpr vcl::TColor kBackground = 0x00C8D0D4;
constexpr std::uint32_t kBackgroundPixel = 0xFFD4D0C8;
const vcl::TRect kPane = {0, 0, kPaneWidth, kPaneHeight};

std::unique_ptr<vcl::TIcon> Load(const Bytes& file) {
  auto icon = std::make_unique<vcl::TIcon>();
  vcl::TMemoryStream stream(file.data(), file.size());
  icon->LoadFromStream(stream);
  return icon;
}

std::unique_ptr<vcl::TCanvas> Pane() {
  return vcl::TCanvas::CreateImageCanvas(kPaneWidth, kPaneHeight, kBackground);
}

// Loads the file and draws it once into a fresh pane.
std::unique_ptr<vcl::TCanvas> Drawn(const Bytes& file) {
  auto icon = Load(file);
  auto canvas = Pane();
  icon->Draw(*canvas, kPane);
  return canvas;
}

std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }
// What a pixel whose mask bit is set shows: its colour combined with the pane
// under it by exclusive or.
std::uint32_t OverPane(std::uint32_t rgb) { return Opaque((kBackgroundPixel ^ rgb) & 0xFFFFFF); }

TEST(Icon, KindAndDefaults) {
  EXPECT_STREQ(vcl::TIcon::Class.ClassName, "TIcon");
  EXPECT_EQ(vcl::TIcon::Class.Parent, nullptr);
  std::unique_ptr<vcl::TGraphic> made = vcl::TIcon::Class.Create();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->ClassType(), &vcl::TIcon::Class);
  EXPECT_TRUE(made->Transparent());
  EXPECT_TRUE(made->Empty());
  EXPECT_EQ(made->Width(), 0);
  EXPECT_EQ(made->Height(), 0);
}

TEST(Icon, ShortHeaderIsAReadError) {
  Bytes file = IconFile({Entry{32, 32, 0, SolidImage(32, 32, 0x123456)}});
  for (std::size_t size = 0; size < 6; ++size) {
    vcl::TIcon icon;
    vcl::TMemoryStream stream(file.data(), size);
    try {
      icon.LoadFromStream(stream);
      ADD_FAILURE() << "no error for " << size << " bytes";
    } catch (const vcl::EReadError& e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
  }
}

TEST(Icon, TypeOtherThanZeroOrOneIsInvalid) {
  for (std::uint16_t type : {2, 3, 0x0100, 0xFFFF}) {
    Bytes file = IconFile({Entry{32, 32, 0, SolidImage(32, 32, 0x123456)}}, type);
    try {
      Load(file);
      ADD_FAILURE() << "no error for type " << type;
    } catch (const vcl::EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Icon image is not valid");
    }
  }
}

TEST(Icon, ReadsFromTheStreamPositionToTheEnd) {
  Bytes file = IconFile({Entry{8, 8, 0, SolidImage(8, 8, 0x3366CC)}});
  Bytes prefixed(5, 0xEE);
  prefixed.insert(prefixed.end(), file.begin(), file.end());
  vcl::TMemoryStream stream(prefixed.data(), prefixed.size());
  stream.SetPosition(5);
  vcl::TIcon icon;
  icon.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(prefixed.size()));
  auto canvas = Pane();
  icon.Draw(*canvas, kPane);
  EXPECT_EQ(canvas->Pixel(7, 7), Opaque(0x3366CC));
}

// The standard application icon for type 0, whatever follows the header.
TEST(Icon, TypeZeroDrawsTheStandardApplicationIcon) {
  Bytes file = IconFile({Entry{48, 48, 0, Bytes(7, 0x55)}}, 0);
  auto icon = Load(file);
  EXPECT_EQ(icon->Width(), 32);
  EXPECT_EQ(icon->Height(), 32);
  auto canvas = Pane();
  icon->Draw(*canvas, kPane);

  const vcl::TDib expected = vcl::StandardApplicationIcon().Colour;
  int opaque = 0, transparent = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t argb = expected.PixelARGB(x, y);
      if (argb >> 24 == 0xFF) {
        ++opaque;
        EXPECT_EQ(canvas->Pixel(x, y), argb) << x << "," << y;
      } else if (argb >> 24 == 0) {
        ++transparent;
        EXPECT_EQ(canvas->Pixel(x, y), kBackgroundPixel) << x << "," << y;
      }
    }
  EXPECT_GT(opaque, 0);
  EXPECT_GT(transparent, 0);
  EXPECT_EQ(canvas->Pixel(32, 10), kBackgroundPixel);
  EXPECT_EQ(canvas->Pixel(10, 32), kBackgroundPixel);
}

// Every depth, at an odd size so that rows carry padding, with a mask.
struct DepthCase {
  int BitsPerPixel;
  int PaletteSize;  // 0: direct colour
};

// A 5-5-5 word as the colour it shows: each channel scaled from 0..31 to 0..255.
std::uint32_t Rgb555(std::uint32_t word) {
  auto scale = [](std::uint32_t v) { return (v * 255 + 15) / 31; };
  return scale((word >> 10) & 31) << 16 | scale((word >> 5) & 31) << 8 | scale(word & 31);
}

class IconDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(IconDepth, DrawsColoursAndMaskAtItsOwnSize) {
  const DepthCase& c = GetParam();
  constexpr int kWidth = 13, kHeight = 9;
  BitmapImage image;
  image.Width = kWidth;
  image.Height = kHeight;
  image.BitsPerPixel = c.BitsPerPixel;
  for (int i = 0; i < c.PaletteSize; ++i)
    image.Palette.push_back({static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7),
                             static_cast<std::uint8_t>(i * 13 + 1), 0});
  // Direct colours carry no alpha, so a 32-bit image here goes by its mask.
  auto colour = [&](int x, int y) -> std::uint32_t {
    if (c.PaletteSize) return static_cast<std::uint32_t>((x + 3 * y) % c.PaletteSize);
    if (c.BitsPerPixel == 16) return static_cast<std::uint32_t>((x * 2) << 10 | (y * 3) << 5 | (x + y));
    return static_cast<std::uint32_t>((x * 19) << 16 | (y * 28) << 8 | (x * y + 5));
  };
  image.Pixel = colour;
  image.Masked = [](int x, int y) { return (x + y) % 5 == 0; };

  auto icon = Load(IconFile({Entry{kWidth, kHeight, 0, BitmapData(image)}}));
  EXPECT_EQ(icon->Width(), kWidth);
  EXPECT_EQ(icon->Height(), kHeight);
  auto canvas = Pane();
  icon->Draw(*canvas, kPane);

  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t rgb = colour(x, y);
      if (c.PaletteSize) {
        const vcl::TRGBQuad& q = image.Palette[rgb];
        rgb = (std::uint32_t{q.Red} << 16) | (std::uint32_t{q.Green} << 8) | q.Blue;
      } else if (c.BitsPerPixel == 16) {
        rgb = Rgb555(rgb);
      }
      const std::uint32_t expected = (x + y) % 5 == 0 ? OverPane(rgb) : Opaque(rgb);
      ASSERT_EQ(canvas->Pixel(x, y), expected) << x << "," << y;
    }
  // Not scaled to the pane: the rest of it shows the background.
  EXPECT_EQ(canvas->Pixel(kWidth, 0), kBackgroundPixel);
  EXPECT_EQ(canvas->Pixel(0, kHeight), kBackgroundPixel);
  EXPECT_EQ(canvas->Pixel(kPaneWidth - 1, kPaneHeight - 1), kBackgroundPixel);
}

INSTANTIATE_TEST_SUITE_P(Depths, IconDepth,
                         ::testing::Values(DepthCase{1, 2}, DepthCase{4, 16}, DepthCase{8, 256},
                                           DepthCase{16, 0}, DepthCase{24, 0}, DepthCase{32, 0}),
                         [](const auto& info) { return std::to_string(info.param.BitsPerPixel) + "bpp"; });

TEST(Icon, ColoursUsedShortensTheColourTable) {
  // A 4-bit image with a table of 3 entries: the bits follow right after them.
  BitmapImage image;
  image.Width = 4;
  image.Height = 1;
  image.BitsPerPixel = 4;
  image.ColorsUsed = 3;
  image.Palette = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  image.Pixel = [](int x, int) { return static_cast<std::uint32_t>(x % 3); };
  auto canvas = Drawn(IconFile({Entry{4, 1, 0, BitmapData(image)}}));
  EXPECT_EQ(canvas->Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(canvas->Pixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(canvas->Pixel(2, 0), 0xFF0000FFu);
  EXPECT_EQ(canvas->Pixel(3, 0), 0xFFFF0000u);
}

TEST(Icon, AlphaOfA32BitImageDecidesOverItsMask) {
  BitmapImage image;
  image.Width = 3;
  image.Height = 1;
  image.BitsPerPixel = 32;
  // Opaque red under a set mask bit, fully transparent green, half-covering blue.
  image.Pixel = [](int x, int) -> std::uint32_t {
    return x == 0 ? 0xFFFF0000u : x == 1 ? 0x0000FF00u : 0x800000FFu;
  };
  image.Masked = [](int x, int) { return x == 0; };
  auto canvas = Drawn(IconFile({Entry{3, 1, 0, BitmapData(image)}}));
  EXPECT_EQ(canvas->Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(canvas->Pixel(1, 0), kBackgroundPixel);
  const std::uint32_t blended = canvas->Pixel(2, 0);
  // Half of blue over 0xD4D0C8.
  EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 0xD4 / 2, 2);
  EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 0xD0 / 2, 2);
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), (0xC8 + 0xFF) / 2, 2);
}

// The mask as the system's icon drawing uses it, over a pane of a colour none
// of the cases share: a clear bit draws the colour; a set bit combines the
// colour with the pane by exclusive or.
TEST(Icon, MaskBitsCombineWithThePaneAsTheSystemDrawsIcons) {
  struct Case {
    const char* Name;
    bool Masked;
    std::uint32_t Rgb;
    std::uint32_t Expected;
  };
  const Case cases[] = {
      {"clear bit draws the colour", false, 0xFF0000, Opaque(0xFF0000)},
      {"set bit over black leaves the pane", true, 0x000000, kBackgroundPixel},
      {"set bit over white inverts the pane", true, 0xFFFFFF, Opaque(~kBackgroundPixel & 0xFFFFFF)},
      {"set bit over another colour inverts those bits", true, 0x0F00F0,
       Opaque((kBackgroundPixel ^ 0x0F00F0) & 0xFFFFFF)},
  };
  BitmapImage image;
  image.Width = static_cast<int>(std::size(cases));
  image.Height = 1;
  image.Pixel = [&](int x, int) { return cases[x].Rgb; };
  image.Masked = [&](int x, int) { return cases[x].Masked; };
  auto canvas = Drawn(IconFile({Entry{static_cast<std::uint8_t>(image.Width), 1, 0, BitmapData(image)}}));
  for (int x = 0; x < image.Width; ++x) EXPECT_EQ(canvas->Pixel(x, 0), cases[x].Expected) << cases[x].Name;

  // A monochrome icon: black under a set bit is transparent, white inverts.
  BitmapImage mono;
  mono.Width = 4;
  mono.Height = 1;
  mono.BitsPerPixel = 1;
  mono.Palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  mono.Pixel = [](int x, int) { return static_cast<std::uint32_t>(x & 1); };
  mono.Masked = [](int x, int) { return x >= 2; };
  canvas = Drawn(IconFile({Entry{4, 1, 2, BitmapData(mono)}}));
  EXPECT_EQ(canvas->Pixel(0, 0), Opaque(0x000000));
  EXPECT_EQ(canvas->Pixel(1, 0), Opaque(0xFFFFFF));
  EXPECT_EQ(canvas->Pixel(2, 0), kBackgroundPixel);
  EXPECT_EQ(canvas->Pixel(3, 0), Opaque(~kBackgroundPixel & 0xFFFFFF));
}

// 16-bit images: 5-5-5 without compression, other channel layouts through bit
// fields; a colours-used field at 16 bits gives a table the pixels follow.
TEST(Icon, SixteenBitImagesAreDrawn) {
  struct Case {
    const char* Name;
    std::uint32_t Compression;
    std::vector<std::uint32_t> Masks;
    std::uint32_t ColorsUsed;
    std::vector<std::uint32_t> Words;
    std::vector<std::uint32_t> Expected;
  };
  const Case cases[] = {
      {"5-5-5", 0, {}, 0, {0x7C00, 0x03E0, 0x001F, 0xFFFF}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
      {"5-6-5 bit fields", 3, {0xF800, 0x07E0, 0x001F}, 0, {0xF800, 0x07E0, 0x001F, 0x8410},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x848284}},
      {"colour table before the pixels", 0, {}, 2, {0x7C00, 0x03E0, 0x001F, 0x0000},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}},
  };
  for (const Case& c : cases) {
    BitmapImage image;
    image.Width = 4;
    image.Height = 1;
    image.BitsPerPixel = 16;
    image.Compression = c.Compression;
    image.Masks = c.Masks;
    image.ColorsUsed = c.ColorsUsed;
    image.Palette.assign(c.ColorsUsed, vcl::TRGBQuad{0x11, 0x22, 0x33, 0});
    image.Pixel = [&](int x, int) { return c.Words[x]; };
    auto canvas = Drawn(IconFile({Entry{4, 1, 0, BitmapData(image)}}));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas->Pixel(x, 0), Opaque(c.Expected[x])) << c.Name << " " << x;
    EXPECT_EQ(canvas->Pixel(4, 0), kBackgroundPixel) << c.Name;
  }
}

// The mask may be cut short (some writers leave it out after an image with
// alpha): the rows it lacks, the top ones, count as opaque.
TEST(Icon, MissingMaskRowsAreOpaque) {
  BitmapImage image;
  image.Width = image.Height = 4;
  image.Pixel = [](int, int) { return 0x405060u; };
  image.Masked = [](int, int) { return true; };
  Bytes data = BitmapData(image);
  data.resize(data.size() - 2 * 4);  // the mask's two top rows
  auto canvas = Drawn(IconFile({Entry{4, 4, 0, data}}));
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(canvas->Pixel(x, 0), Opaque(0x405060)) << x;
    EXPECT_EQ(canvas->Pixel(x, 1), Opaque(0x405060)) << x;
    EXPECT_EQ(canvas->Pixel(x, 2), OverPane(0x405060)) << x;
    EXPECT_EQ(canvas->Pixel(x, 3), OverPane(0x405060)) << x;
  }
}

// Colour bits and mask are scaled to the entry's size by repeating or
// dropping pixels.
TEST(Icon, ImageIsScaledToTheEntrySize) {
  BitmapImage image;
  image.Width = 4;
  image.Height = 4;
  image.Pixel = [](int x, int y) { return static_cast<std::uint32_t>(0x102030 * (1 + x + 4 * y)) & 0xFFFFFF; };
  image.Masked = [](int x, int y) { return x == 3 && y == 0; };
  auto canvas = Drawn(IconFile({Entry{8, 12, 0, BitmapData(image)}}));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) {
      const int sx = x / 2, sy = y / 3;
      const std::uint32_t expected =
          sx == 3 && sy == 0 ? OverPane(image.Pixel(sx, sy)) : Opaque(image.Pixel(sx, sy));
      ASSERT_EQ(canvas->Pixel(x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(canvas->Pixel(8, 0), kBackgroundPixel);
  EXPECT_EQ(canvas->Pixel(0, 12), kBackgroundPixel);

  // Down: every second column and row of 8 x 8 into 4 x 4.
  image.Width = image.Height = 8;
  image.Masked = [](int, int) { return false; };
  canvas = Drawn(IconFile({Entry{4, 4, 0, BitmapData(image)}}));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(canvas->Pixel(x, y), Opaque(image.Pixel(2 * x, 2 * y)));
  EXPECT_EQ(canvas->Pixel(4, 4), kBackgroundPixel);
}

TEST(Icon, SizeByteZeroMeans256) {
  auto icon = Load(IconFile({Entry{0, 0, 0, SolidImage(16, 16, 0x00A0B0)}}));
  EXPECT_EQ(icon->Width(), 256);
  EXPECT_EQ(icon->Height(), 256);
  auto canvas = Pane();
  icon->Draw(*canvas, kPane);
  EXPECT_EQ(canvas->Pixel(0, 0), Opaque(0x00A0B0));
  EXPECT_EQ(canvas->Pixel(255, 255), Opaque(0x00A0B0));
  EXPECT_EQ(canvas->Pixel(256, 0), kBackgroundPixel);
  EXPECT_EQ(canvas->Pixel(0, 256), kBackgroundPixel);
}

// Each entry of one colour, so the pane shows which one was chosen.
TEST(Icon, ShowsTheChosenImage) {
  struct Case {
    const char* Name;
    std::vector<Entry> Entries;
    std::uint32_t Rgb;
    int Size;
  };
  const Case cases[] = {
      {"standard size among 16, 32, 48",
       {Entry{16, 16, 0, SolidImage(16, 16, 0x111111)}, Entry{32, 32, 0, SolidImage(32, 32, 0x222222)},
        Entry{48, 48, 0, SolidImage(48, 48, 0x333333)}},
       0x222222, 32},
      {"tie goes to the later entry",
       {Entry{32, 32, 0, SolidImage(32, 32, 0x445566)}, Entry{32, 32, 0, SolidImage(32, 32, 0x778899)}},
       0x778899, 32},
      {"fewer colours do not replace",
       {Entry{32, 32, 0, SolidImage(32, 32, 0xAA0000)}, Entry{32, 32, 16, SolidImage(32, 32, 0x00AA00)}},
       0xAA0000, 32},
      {"unlimited colours beat the standard size",
       {Entry{48, 48, 0, SolidImage(48, 48, 0x0000AA)}, Entry{32, 32, 256, SolidImage(32, 32, 0x00AAAA)}},
       0x0000AA, 48},
  };
  for (const Case& c : cases) {
    auto icon = Load(IconFile(c.Entries));
    EXPECT_EQ(icon->Width(), c.Size) << c.Name;
    auto canvas = Pane();
    icon->Draw(*canvas, kPane);
    EXPECT_EQ(canvas->Pixel(c.Size - 1, c.Size - 1), Opaque(c.Rgb)) << c.Name;
    EXPECT_EQ(canvas->Pixel(c.Size, c.Size), kBackgroundPixel) << c.Name;
  }
}

// A broken image that is not chosen plays no part.
TEST(Icon, OnlyTheChosenImageIsRead) {
  Entry broken{16, 16, 0, Bytes(3, 0)};
  broken.Offset = 0xFFFFFF00;
  auto canvas = Drawn(IconFile({broken, Entry{32, 32, 0, SolidImage(32, 32, 0x123456)}}));
  EXPECT_EQ(canvas->Pixel(31, 31), Opaque(0x123456));
}

Bytes PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return Bytes(bytes.begin(), bytes.end());
}

TEST(Icon, PngImageKeepsItsAlpha) {
  QImage image(20, 10, QImage::Format_ARGB32);
  image.fill(QColor(0, 0, 0, 0));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) image.setPixel(x, y, 0xFF2080C0u);
  auto icon = Load(IconFile({Entry{20, 10, 0, PngBytes(image)}}));
  EXPECT_EQ(icon->Width(), 20);
  EXPECT_EQ(icon->Height(), 10);
  auto canvas = Pane();
  icon->Draw(*canvas, kPane);
  EXPECT_EQ(canvas->Pixel(0, 0), 0xFF2080C0u);
  EXPECT_EQ(canvas->Pixel(9, 9), 0xFF2080C0u);
  EXPECT_EQ(canvas->Pixel(10, 0), kBackgroundPixel);
  EXPECT_EQ(canvas->Pixel(19, 9), kBackgroundPixel);
}

TEST(Icon, PngImageIsScaledToTheEntrySize) {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.setPixel(0, 0, 0xFFFF0000u);
  image.setPixel(1, 0, 0xFF00FF00u);
  image.setPixel(0, 1, 0xFF0000FFu);
  image.setPixel(1, 1, 0x00000000u);
  auto canvas = Drawn(IconFile({Entry{0, 0, 0, PngBytes(image)}}));  // 256 x 256
  EXPECT_EQ(canvas->Pixel(127, 127), 0xFFFF0000u);
  EXPECT_EQ(canvas->Pixel(128, 0), 0xFF00FF00u);
  EXPECT_EQ(canvas->Pixel(0, 255), 0xFF0000FFu);
  EXPECT_EQ(canvas->Pixel(255, 255), kBackgroundPixel);
  EXPECT_EQ(canvas->Pixel(256, 0), kBackgroundPixel);
}

// Files whose chosen image cannot be made: they load, and the first draw
// fails with "Out of system resources".
struct MalformedCase {
  std::string Name;
  Bytes File;
};

Bytes HeaderOnlyImage(std::uint32_t headerSize, std::int32_t width, std::int32_t height, std::uint16_t bpp) {
  Bytes out;
  icontest::Put32(out, headerSize);
  icontest::Put32(out, static_cast<std::uint32_t>(width));
  icontest::Put32(out, static_cast<std::uint32_t>(height));
  icontest::Put16(out, 1);
  icontest::Put16(out, bpp);
  out.resize(out.size() + 24, 0);
  return out;
}

std::vector<MalformedCase> MalformedFiles() {
  std::vector<MalformedCase> cases;
  auto add = [&](std::string name, Bytes file) { cases.push_back({std::move(name), std::move(file)}); };
  const Bytes good = SolidImage(32, 32, 0x808080);

  add("NoImage", IconFile({}));
  // Three entries promised, the file ends after the first.
  add("DirectoryPastTheEnd", IconFile({Entry{32, 32, 0, {}}}, 1, 3));
  {
    Entry e{32, 32, 0, good};
    e.Offset = 0x10000;
    add("OffsetPastTheEnd", IconFile({e}));
  }
  {
    Entry e{32, 32, 0, good};
    e.Size = static_cast<std::uint32_t>(good.size() + 1);
    add("SizePastTheEnd", IconFile({e}));
  }
  {
    Entry e{32, 32, 0, good};
    e.Offset = 0xFFFFFFF0u;  // offset + size wraps round to a small number
    e.Size = 0x20;
    add("OffsetPlusSizeWraps", IconFile({e}));
  }
  {
    Entry e{32, 32, 0, good};
    e.Size = 0;
    add("EmptyData", IconFile({e}));
  }
  BitmapImage base;
  base.Width = base.Height = 8;
  auto variant = [&](const std::string& name, auto change) {
    BitmapImage image = base;
    change(image);
    add(name, IconFile({Entry{8, 8, 0, BitmapData(image)}}));
  };
  variant("ZeroHeight", [](BitmapImage& i) { i.HeightField = 0; });
  variant("HeightOfOneRow", [](BitmapImage& i) { i.HeightField = 1; });
  variant("NegativeHeight", [](BitmapImage& i) { i.HeightField = -16; });
  variant("ZeroWidth", [](BitmapImage& i) { i.Width = 0; });
  variant("TwoBits", [](BitmapImage& i) { i.BitsPerPixel = 2; });
  variant("Compressed", [](BitmapImage& i) { i.Compression = 1; });
  variant("ColourTableMissing", [](BitmapImage& i) { i.BitsPerPixel = 8; });  // no table written
  add("ColourBitsCutShort", IconFile({Entry{32, 32, 0, Bytes(good.begin(), good.end() - 128 - 1)}}));
  add("InfoHeaderCutShort", IconFile({Entry{32, 32, 0, Bytes(good.begin(), good.begin() + 39)}}));
  add("CoreHeader", IconFile({Entry{32, 32, 0, HeaderOnlyImage(12, 32, 64, 24)}}));
  add("HeaderSizePastData", IconFile({Entry{32, 32, 0, HeaderOnlyImage(0x7FFFFFFF, 32, 64, 24)}}));
  add("HugeWidth", IconFile({Entry{32, 32, 0, HeaderOnlyImage(40, 0x7FFFFFFF, 0x7FFFFFFE, 32)}}));
  {
    // The PNG signature followed by junk.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    add("BrokenPng", IconFile({Entry{32, 32, 0, png}}));
  }
  {
    // A PNG header chunk claiming 100000 x 100000 pixels, then nothing.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                 0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    add("PngClaimingHugeSize", IconFile({Entry{0, 0, 0, png}}));
  }
  return cases;
}

class MalformedIcon : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedIcon, FailsAtTheFirstDrawOnly) {
  auto icon = Load(GetParam().File);
  EXPECT_FALSE(icon->Empty());
  auto canvas = Pane();
  try {
    icon->Draw(*canvas, kPane);
    ADD_FAILURE() << "the first draw made an icon";
  } catch (const vcl::EOutOfResources& e) {
    EXPECT_EQ(e.Message(), "Out of system resources");
  }
  // The failure is remembered: later paints draw nothing and raise nothing.
  EXPECT_NO_THROW(icon->Draw(*canvas, kPane));
  EXPECT_EQ(canvas->Pixel(0, 0), kBackgroundPixel);
  EXPECT_EQ(canvas->Pixel(7, 7), kBackgroundPixel);
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedIcon, ::testing::ValuesIn(MalformedFiles()),
                         [](const auto& info) { return info.param.Name; });

TEST(MalformedIconSize, UnknownWhileNoImageCanBeChosen) {
  auto icon = Load(IconFile({Entry{32, 32, 0, {}}}, 1, 3));
  EXPECT_EQ(icon->Width(), 0);
  EXPECT_EQ(icon->Height(), 0);
  EXPECT_FALSE(icon->Empty());
}

// Every truncation of a valid file loads (from 6 bytes on) and either draws
// or fails with the icon error; none reads outside the bytes.
TEST(MalformedIconTruncation, EveryLength) {
  BitmapImage image;
  image.Width = image.Height = 16;
  image.BitsPerPixel = 4;
  image.Palette.assign(16, vcl::TRGBQuad{10, 20, 30, 0});
  image.Pixel = [](int x, int y) { return static_cast<std::uint32_t>(x ^ y) & 15; };
  const Bytes file =
      IconFile({Entry{16, 16, 16, BitmapData(image)}, Entry{32, 32, 0, SolidImage(32, 32, 0x00FF00)}});
  int drawn = 0;
  for (std::size_t size = 0; size <= file.size(); ++size) {
    vcl::TIcon icon;
    vcl::TMemoryStream stream(file.data(), size);
    if (size < 6) {
      EXPECT_THROW(icon.LoadFromStream(stream), vcl::EReadError);
      continue;
    }
    icon.LoadFromStream(stream);
    auto canvas = vcl::TCanvas::CreateImageCanvas(40, 40, kBackground);
    try {
      icon.Draw(*canvas, {0, 0, 40, 40});
      ++drawn;
    } catch (const vcl::EOutOfResources&) {
    }
  }
  // Every cut leaves the chosen image's data, as its entry gives it, partly
  // outside the bytes; only the whole file draws.
  EXPECT_EQ(drawn, 1);
}

}  // namespace

namespace {

// Seeded bit flips of a file with a bitmap entry and a PNG entry: every flipped
// file is refused at load with a read error, or loads and then draws or fails
// once with the icon error. The sanitizer build runs this too.
TEST(MalformedIconBitFlips, EndInAPictureOrTheIconError) {
  BitmapImage image;
  image.Width = image.Height = 16;
  image.BitsPerPixel = 8;
  image.Palette.assign(256, vcl::TRGBQuad{30, 60, 90, 0});
  image.Pixel = [](int x, int y) { return static_cast<std::uint32_t>(x + y) & 255; };
  QImage png(24, 24, QImage::Format_ARGB32);
  png.fill(QColor(200, 100, 50, 128));
  const Bytes valid = IconFile({Entry{16, 16, 0, BitmapData(image)}, Entry{24, 24, 0, PngBytes(png)}});
  std::mt19937 random(20261216);
  int drawn = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes flipped = valid;
    // One to four flips, mostly in the directory and headers where they matter.
    int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) {
      std::size_t span = random() % 2 ? 120 : flipped.size();
      std::size_t at = random() % (span * 8);
      flipped[at / 8] ^= static_cast<std::uint8_t>(1u << (at % 8));
    }
    vcl::TIcon icon;
    vcl::TMemoryStream stream(flipped.data(), flipped.size());
    try {
      icon.LoadFromStream(stream);
    } catch (const vcl::EInvalidGraphic& e) {
      ASSERT_EQ(e.Message(), "Icon image is not valid") << "round " << round;
      ++refused;
      continue;
    }
    auto canvas = vcl::TCanvas::CreateImageCanvas(40, 40, kBackground);
    try {
      icon.Draw(*canvas, {0, 0, 40, 40});
      ++drawn;
    } catch (const vcl::EOutOfResources& e) {
      ASSERT_EQ(e.Message(), "Out of system resources") << "round " << round;
      EXPECT_NO_THROW(icon.Draw(*canvas, {0, 0, 40, 40})) << "round " << round;
    }
  }
  // Flips in the pixels leave a picture; flips in the type field are refused.
  EXPECT_GT(drawn, 500);
  EXPECT_GT(refused, 0);
}

}  // namespace
