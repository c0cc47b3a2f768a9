// Decoding JPEG pictures at their first draw, compared pixel for pixel with
// djpeg's floating-point decode of the same file.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include "picture/JpegImage.h"
#include "platform/vcl/Canvas.h"
#include "unit/jpeg_fixtures.h"

namespace vcl {
namespace {

using jpegtest::Bytes;

// Only the load has run when this returns. Decoding waits for the first Bitmap() or Draw(), so a
// test can still check the Loaded state or change the source bytes first.
std::unique_ptr<TJPEGImage> Loaded(const Bytes& bytes) {
  auto picture = std::make_unique<TJPEGImage>();
  picture->LoadFromBytes(bytes.data(), bytes.size());
  return picture;
}

// Every pixel of the bitmap against the reference decode; stops at the first difference.
void ExpectSamePixels(const TDib& dib, const jpegtest::TPixels& reference) {
  // The sizes must agree before the loops index the reference by the bitmap's coordinates. A
  // failed ASSERT leaves this helper but not the calling test.
  ASSERT_EQ(dib.Width(), reference.Width);
  ASSERT_EQ(dib.Height(), reference.Height);
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x)
      if (dib.PixelARGB(x, y) != reference.ARGB(x, y)) {
        // std::hex stays in force for the rest of the message, so both colours print in hex while
        // x and y, written before it, are decimal.
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << dib.PixelARGB(x, y)
                      << " instead of " << reference.ARGB(x, y);
        return;
      }
}

struct TColourCase {
  const char* Name;
  int Width, Height;
  // Passed to cjpeg as they stand; "-restart 1B" asks for a restart marker after each MCU.
  const char* Options;  // cjpeg
};

class JpegColourDecode : public testing::TestWithParam<TColourCase> {};

TEST_P(JpegColourDecode, MatchesReferenceDecodeAs24BitRows) {
  const TColourCase& c = GetParam();
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::MakeJpeg(dir, c.Width, c.Height, c.Options);
  auto picture = Loaded(file);
  EXPECT_EQ(picture->State(), TJPEGImage::TState::Loaded);
  EXPECT_EQ(picture->Width(), c.Width);
  EXPECT_EQ(picture->Height(), c.Height);

  // Bitmap() is the call that decodes, which is why the state is checked on both sides of it.
  TBitmap& bitmap = picture->Bitmap();
  EXPECT_EQ(picture->State(), TJPEGImage::TState::Decoded);
  EXPECT_EQ(bitmap.Dib().BitsPerPixel(), 24);
  EXPECT_TRUE(bitmap.Dib().Palette.empty());
  // The reference needs the same inverse DCT method. Integer and floating-point transforms can
  // round differently, which an exact comparison would report.
  ExpectSamePixels(bitmap.Dib(), jpegtest::Djpeg(dir, file, "-dct float"));
}

// Most sizes are not multiples of 8 or 16, so the last blocks are partly outside the picture. They
// also need row padding: 61 pixels of 3 bytes are 183 bytes, stored as 184. Names must be unique
// and hold only characters that a test name may have.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JpegColourDecode,
    testing::Values(TColourCase{"Baseline", 61, 47, "-baseline -quality 85"},
                    TColourCase{"Progressive", 70, 53, "-progressive"},
                    TColourCase{"CodedAsRgb", 40, 33, "-rgb"},
                    TColourCase{"RestartMarkers", 64, 48, "-restart 1B"},
                    TColourCase{"OnePixelHigh", 97, 1, "-baseline"},
                    TColourCase{"OnePixelWide", 1, 29, "-baseline"},
                    TColourCase{"FullChroma", 33, 35, "-sample 1x1"},
                    TColourCase{"HorizontalChroma", 50, 20, "-sample 2x1"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(JpegDecode, GrayscaleBecomes236DitheredGreyLevels) {
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::MakeJpeg(dir, 45, 38, "-grayscale");
  auto picture = Loaded(file);
  const TDib& dib = picture->Bitmap().Dib();
  EXPECT_EQ(dib.BitsPerPixel(), 8);
  // A fatal check, because front() and back() below need a palette that is not empty.
  ASSERT_EQ(dib.Palette.size(), 236u);
  EXPECT_EQ(dib.Palette.front().Red, 0);
  EXPECT_EQ(dib.Palette.back().Red, 255);
  for (std::size_t i = 0; i < dib.Palette.size(); ++i) {
    // Adding 117, half of 235, before the integer division rounds to nearest: for i = 6, 1530 /
    // 235 is 6.5, and (1530 + 117) / 235 gives 7.
    const TRGBQuad& e = dib.Palette[i];
    // Evenly spaced, rounded: i * 255 / 235.
    EXPECT_EQ(e.Red, (i * 255 + 117) / 235) << i;
    EXPECT_EQ(e.Green, e.Red);
    EXPECT_EQ(e.Blue, e.Red);
  }
  ExpectSamePixels(dib, jpegtest::Djpeg(dir, file, "-dct float -colors 236 -dither fs"));
}

TEST(JpegDecode, EightBitSettingQuantizesColourWithTwoPasses) {
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::MakeJpeg(dir, 64, 40, "-baseline");
  SetJPEGDefaultPixelFormat(TJPEGPixelFormat::jf8Bit);
  auto picture = Loaded(file);
  // Restored before the first check, because the setting is shared by the whole process and would
  // change the pixel format in later tests.
  SetJPEGDefaultPixelFormat(TJPEGPixelFormat::jf24Bit);
  // The setting is taken when the picture is made, not when it decodes.
  EXPECT_EQ(picture->PixelFormat(), TJPEGPixelFormat::jf8Bit);
  int changes = 0;
  // Hooked up after the load, so that the count covers the decode alone.
  picture->OnChange = [&] { ++changes; };
  const TDib& dib = picture->Bitmap().Dib();
  EXPECT_EQ(changes, 1);  // the new palette is announced
  EXPECT_EQ(dib.BitsPerPixel(), 8);
  // The two-pass quantizer picks its colours from the picture, so the test fixes a range and
  // leaves the exact count open.
  EXPECT_GT(dib.Palette.size(), 16u);
  EXPECT_LE(dib.Palette.size(), 236u);
  ExpectSamePixels(dib, jpegtest::Djpeg(dir, file, "-dct float -colors 236 -dither fs"));
}

TEST(JpegDecode, DrawStretchesTheBitmapIntoTheRectangle) {
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::MakeJpeg(dir, 40, 30, "-baseline");
  jpegtest::TPixels reference = jpegtest::Djpeg(dir, file, "-dct float");
  auto picture = Loaded(file);

  // At its own size every pixel is the decoded one.
  auto same = TCanvas::CreateImageCanvas(40, 30, clWhite);
  picture->Draw(*same, TRect{0, 0, 40, 30});
  for (int y = 0; y < 30; y += 7)
    for (int x = 0; x < 40; x += 3) EXPECT_EQ(same->Pixel(x, y), reference.ARGB(x, y)) << x << "," << y;

  // Into the pane's 305 x 377: rows and columns repeated, no blending.
  auto pane = TCanvas::CreateImageCanvas(305, 377, clWhite);
  picture->Draw(*pane, TRect{0, 0, 305, 377});
  // Corners and one inner point check the integer mapping: x = 150 reads column 150 * 40 / 305 =
  // 19 and x = 304 reads 39, the last one; y = 100 reads row 7 and y = 376 reads row 29.
  for (int y : {0, 100, 376})
    for (int x : {0, 150, 304})
      EXPECT_EQ(pane->Pixel(x, y), reference.ARGB(x * 40 / 305, y * 30 / 377)) << x << "," << y;
}

TEST(JpegDecode, FileCutInsideTheScanDrawsGreyFromTheCut) {
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::MakeJpeg(dir, 64, 64, "-baseline");
  jpegtest::TPixels full = jpegtest::Djpeg(dir, file, "-dct float");
  std::size_t sos = jpegtest::FindMarker(file, 0xDA);
  ASSERT_NE(sos, std::string::npos);
  // Keeps everything before the scan header and a third of the bytes from there on, so the tables
  // and the frame are whole and only coded data is lost.
  Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(sos + (file.size() - sos) / 3));

  auto picture = Loaded(cut);
  EXPECT_EQ(picture->Width(), 64);
  // Black, so that grey pixels below must come from the picture and not from the background.
  auto canvas = TCanvas::CreateImageCanvas(64, 64, clBlack);
  EXPECT_NO_THROW(picture->Draw(*canvas, TRect{0, 0, 64, 64}));
  EXPECT_EQ(picture->State(), TJPEGImage::TState::Decoded);
  EXPECT_EQ(canvas->Pixel(0, 0), full.ARGB(0, 0));
  // Blocks after the cut have zero coefficients, which decode to the middle level 128 in each
  // component, a neutral grey.
  EXPECT_EQ(canvas->Pixel(63, 63), 0xFF808080u);
  EXPECT_EQ(canvas->Pixel(0, 63), 0xFF808080u);
}

TEST(JpegDecode, TheCopyIsTheFileAsItWasWhenLoaded) {
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::MakeJpeg(dir, 30, 20, "-baseline");
  jpegtest::TPixels reference = jpegtest::Djpeg(dir, file, "-dct float");

  Bytes buffer = file;
  auto fromBytes = Loaded(buffer);
  // Wiped between load and first decode: a picture that kept a pointer to the caller's buffer
  // would now decode zeros.
  std::fill(buffer.begin(), buffer.end(), 0);
  ExpectSamePixels(fromBytes->Bitmap().Dib(), reference);

  std::string path = dir.File("picture.jpg");
  jpegtest::WriteFileBytes(path, file);
  TJPEGImage fromFile;
  {
    // The inner scope closes the stream before the file is changed, and the decode comes after
    // both.
    TFileStream stream(path);
    fromFile.LoadFromStream(stream);
  }
  // Overwritten as well as removed, since on some systems a removed file can still be read through
  // a handle that is open.
  jpegtest::WriteFileBytes(path, Bytes(file.size(), 0x55));
  std::remove(path.c_str());
  ExpectSamePixels(fromFile.Bitmap().Dib(), reference);
}

TEST(JpegDecode, LoadFromStreamTakesTheRestOfTheStream) {
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::MakeJpeg(dir, 12, 9, "-baseline");
  Bytes withPrefix{'x', 'y', 'z'};
  withPrefix.insert(withPrefix.end(), file.begin(), file.end());
  TMemoryStream stream(withPrefix.data(), withPrefix.size());
  // Skips the three prefix bytes; a load that started at the beginning of the stream would find
  // 'x' where the start marker belongs.
  stream.SetPosition(3);
  TJPEGImage picture;
  picture.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(withPrefix.size()));
  EXPECT_EQ(picture.Width(), 12);
  EXPECT_EQ(picture.Height(), 9);
}

TEST(JpegDecode, DecodesOnceAndKeepsTheBitmap) {
  jpegtest::TTempDir dir;
  auto picture = Loaded(jpegtest::MakeJpeg(dir, 16, 16, "-baseline"));
  // The address is kept to show that drawing and asking again return the same object. It is not
  // used after the second load.
  TBitmap* first = &picture->Bitmap();
  auto canvas = TCanvas::CreateImageCanvas(8, 8, clWhite);
  picture->Draw(*canvas, TRect{0, 0, 8, 8});
  EXPECT_EQ(&picture->Bitmap(), first);
  // Loading again discards the bitmap.
  Bytes other = jpegtest::MakeJpeg(dir, 20, 10, "-baseline");
  picture->LoadFromBytes(other.data(), other.size());
  EXPECT_EQ(picture->State(), TJPEGImage::TState::Loaded);
  EXPECT_EQ(picture->Width(), 20);
}

// CMYK pictures are turned into blue-green-red rows. Adobe's files (and libjpeg
// writing CMYK) carry the Adobe segment, whose samples are inverted: 255 is no ink.
TEST(JpegDecode, CmykPicturesBecomeColour) {
  const int w = 32, h = 16;
  Bytes samples(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Four interleaved samples a pixel, in the order cyan, magenta, yellow, black.
      std::uint8_t* p = &samples[(static_cast<std::size_t>(y) * w + x) * 4];
      bool left = x < w / 2;
      // Left half red (magenta and yellow ink), right half white (no ink).
      p[0] = 255;
      p[1] = left ? 0 : 255;
      p[2] = left ? 0 : 255;
      p[3] = 255;
    }
  Bytes file = jpegtest::EncodeWithLibjpeg(w, h, 4, JCS_CMYK, samples);
  auto picture = Loaded(file);
  const TDib& dib = picture->Bitmap().Dib();
  EXPECT_EQ(dib.BitsPerPixel(), 24);
  // JPEG is lossy, so each channel may be off by up to 8. Alpha is not compared.
  auto near = [](std::uint32_t argb, int r, int g, int b) {
    return std::abs(int((argb >> 16) & 0xFF) - r) <= 8 && std::abs(int((argb >> 8) & 0xFF) - g) <= 8 &&
           std::abs(int(argb & 0xFF) - b) <= 8;
  };
  // Columns 2 and 29 lie well away from the colour edge at x = 16, where compression could blur
  // the two halves.
  EXPECT_TRUE(near(dib.PixelARGB(2, 8), 255, 0, 0)) << std::hex << dib.PixelARGB(2, 8);
  EXPECT_TRUE(near(dib.PixelARGB(29, 8), 255, 255, 255)) << std::hex << dib.PixelARGB(29, 8);
}

}  // namespace
}  // namespace vcl
