// JPEG data that the decoder refuses: which error, and whether at load or at
// the first draw; what later draws do after a failed decode.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h: its codes depend on the library's settings

#include "picture/JpegImage.h"
#include "platform/vcl/Canvas.h"
#include "unit/jpeg_fixtures.h"

namespace vcl {
namespace {

using jpegtest::Bytes;

// Writes JPEG markers and segments byte by byte.
class TJpegWriter {
 public:
  // The writer's methods return the writer itself, so a whole file can be built in one expression.
  // They check nothing, which lets the tests put markers in a wrong order or leave them out.
  TJpegWriter& Soi() { return Marker(0xD8); }
  TJpegWriter& Eoi() { return Marker(0xD9); }
  TJpegWriter& Marker(std::uint8_t code) {
    Out.push_back(0xFF);
    Out.push_back(code);
    return *this;
  }
  // A marker, its 2-byte big-endian length (payload + 2), the payload.
  TJpegWriter& Segment(std::uint8_t code, const Bytes& payload) {
    Marker(code);
    // The length counts its own two bytes: a frame header for 3 components has 6 + 3 * 3 = 15
    // payload bytes and is written with length 17, as 00 11.
    Out.push_back(static_cast<std::uint8_t>((payload.size() + 2) >> 8));
    Out.push_back(static_cast<std::uint8_t>(payload.size() + 2));
    Out.insert(Out.end(), payload.begin(), payload.end());
    return *this;
  }
  // A frame header: precision, height, width, component count, then per
  // component its id, sampling 1x1 and quantization table 0.
  TJpegWriter& Frame(std::uint8_t code, int precision, int height, int width, int components) {
    // Height comes before width here, as in the file format, and in the parameter list too.
    Bytes p{static_cast<std::uint8_t>(precision), static_cast<std::uint8_t>(height >> 8),
            static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(components)};
    for (int i = 0; i < components; ++i) {
      p.push_back(static_cast<std::uint8_t>(i + 1));
      p.push_back(0x11);
      p.push_back(0);
    }
    return Segment(code, p);
  }
  Bytes Out;
};

// Turns the outcome of an action into one string, so that class and message are compared together.
// Exceptions that do not derive from Exception are not caught here and fail the test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EJPEG& e) {
    return std::string("EJPEG: ") + e.what();
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.what();
  }
  return "no error";
}

enum class TWhen { Load, FirstDraw };

struct TErrorCase {
  const char* Name;
  Bytes Data;
  // With FirstDraw the load must succeed and the error must come from Draw.
  TWhen When;
  // Without the class name; the test puts "EJPEG: " in front.
  const char* Message;
};

// A quantization table segment's payload: one byte with the precision in the high and the table
// number in the low four bits, then 64 entries of 1. Numbers 0 to 3 are valid, so Quant(4) is the
// first one out of range.
Bytes Quant(std::uint8_t id) {
  Bytes p{id};
  p.resize(65, 1);
  return p;
}

std::vector<TErrorCase> ShortCases() {
  // Each Out is copied into its case before the temporary writer is destroyed. A frame that is
  // followed by nothing and one that is followed by an end marker expect the same error, as do a
  // start marker alone and one with an end marker. Empty data is the one case that gets through
  // the load.
  return {
      {"OneByte", {0xFF}, TWhen::Load, "JPEG error #53"},
      {"NotAJpeg", {'B', 'M', 0, 0, 0, 0}, TWhen::Load, "JPEG error #53"},
      {"SoiOnly", TJpegWriter().Soi().Out, TWhen::Load, "JPEG error #51"},
      {"SoiThenEoi", TJpegWriter().Soi().Eoi().Out, TWhen::Load, "JPEG error #51"},
      {"FrameThenEnd", TJpegWriter().Soi().Frame(0xC0, 8, 16, 16, 3).Out, TWhen::Load, "JPEG error #59"},
      {"FrameThenEoi", TJpegWriter().Soi().Frame(0xC0, 8, 16, 16, 3).Eoi().Out, TWhen::Load,
       "JPEG error #59"},
      {"Lossless", TJpegWriter().Soi().Frame(0xC3, 8, 16, 16, 3).Out, TWhen::Load, "JPEG error #60"},
      {"Differential", TJpegWriter().Soi().Frame(0xC5, 8, 16, 16, 3).Out, TWhen::Load, "JPEG error #60"},
      {"ArithmeticLossless", TJpegWriter().Soi().Frame(0xCB, 8, 16, 16, 3).Out, TWhen::Load,
       "JPEG error #60"},
      {"ZeroWidth", TJpegWriter().Soi().Frame(0xC0, 8, 16, 0, 3).Out, TWhen::Load, "JPEG error #32"},
      {"ZeroHeight", TJpegWriter().Soi().Frame(0xC0, 8, 0, 16, 3).Out, TWhen::Load, "JPEG error #32"},
      {"ReservedMarker", TJpegWriter().Soi().Marker(0xF0).Out, TWhen::Load, "JPEG error #68"},
      {"SecondSoi", TJpegWriter().Soi().Soi().Out, TWhen::Load, "JPEG error #61"},
      {"ScanBeforeFrame", TJpegWriter().Soi().Segment(0xDA, {1, 1, 0, 0, 63, 0}).Out, TWhen::Load,
       "JPEG error #62"},
      {"QuantTableIndex", TJpegWriter().Soi().Segment(0xDB, Quant(4)).Out, TWhen::Load, "JPEG error #31"},
      {"Empty", {}, TWhen::FirstDraw, "JPEG error #42"},
  };
}

class JpegShortErrors : public testing::TestWithParam<TErrorCase> {};

TEST_P(JpegShortErrors, RaisesTheLibraryCodeOfSixB) {
  const TErrorCase& c = GetParam();
  TJPEGImage picture;
  // The load runs for both kinds of case; its result decides whether the error came at the right
  // time.
  std::string atLoad = MessageOf([&] { picture.LoadFromBytes(c.Data.data(), c.Data.size()); });
  if (c.When == TWhen::Load) {
    EXPECT_EQ(atLoad, std::string("EJPEG: ") + c.Message);
    return;
  }
  ASSERT_EQ(atLoad, "no error");
  // Zero bytes give the state Empty, not Loaded, and the error is held back until something is
  // drawn.
  EXPECT_EQ(picture.State(), TJPEGImage::TState::Empty);
  auto canvas = TCanvas::CreateImageCanvas(4, 4, clWhite);
  EXPECT_EQ(MessageOf([&] { picture.Draw(*canvas, TRect{0, 0, 4, 4}); }), std::string("EJPEG: ") + c.Message);
}

INSTANTIATE_TEST_SUITE_P(Crafted, JpegShortErrors, testing::ValuesIn(ShortCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(JpegErrors, EJpegIsAnInvalidGraphic) {
  TJPEGImage picture;
  // sizeof counts the terminating zero as well, so 14 bytes are loaded.
  const std::uint8_t text[] = "not a picture";
  try {
    picture.LoadFromBytes(text, sizeof text);
    FAIL() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.ClassName(), "EJPEG");
    EXPECT_STREQ(e.what(), "JPEG error #53");
  }
}

// The frame header of a real file, rewritten.
Bytes WithFrame(Bytes file, int precision, int height, int width) {
  std::size_t sof = jpegtest::FindMarker(file, 0xC0);
  // Baseline files have their frame under C0, progressive ones under C2; the tests use both.
  if (sof == std::string::npos) sof = jpegtest::FindMarker(file, 0xC2);
  if (sof == std::string::npos) throw std::runtime_error("no frame header");
  // FF Cn, length (2), precision, height (2), width (2).
  file[sof + 4] = static_cast<std::uint8_t>(precision);
  // High byte first: 65501 is 0xFFDD and is stored as FF DD.
  file[sof + 5] = static_cast<std::uint8_t>(height >> 8);
  file[sof + 6] = static_cast<std::uint8_t>(height);
  file[sof + 7] = static_cast<std::uint8_t>(width >> 8);
  file[sof + 8] = static_cast<std::uint8_t>(width);
  return file;
}

TEST(JpegErrors, TwelveBitSamplesFailAtLoad) {
  jpegtest::TTempDir dir;
  Bytes file = WithFrame(jpegtest::MakeJpeg(dir, 16, 16, "-baseline"), 12, 16, 16);
  TJPEGImage picture;
  EXPECT_EQ(MessageOf([&] { picture.LoadFromBytes(file.data(), file.size()); }), "EJPEG: JPEG error #15");
}

TEST(JpegErrors, DimensionAbove65500FailsAtLoad) {
  jpegtest::TTempDir dir;
  // One more than the library's limit of 65500, while height and precision stay valid, so that the
  // width alone causes the error.
  Bytes file = WithFrame(jpegtest::MakeJpeg(dir, 16, 16, "-baseline"), 8, 16, 65501);
  TJPEGImage picture;
  EXPECT_EQ(MessageOf([&] { picture.LoadFromBytes(file.data(), file.size()); }), "EJPEG: JPEG error #41");
}

// A header that promises 65500 x 65500 pixels: the 12 GB bitmap is refused
// before anything large is allocated.
TEST(JpegErrors, HugeBaselinePictureIsOutOfResourcesAtFirstDraw) {
  jpegtest::TTempDir dir;
  // Exactly at the limit, so the header is accepted. A 24-bit row takes 196500 bytes, and 65500 of
  // them about 12.9 GB.
  Bytes file = WithFrame(jpegtest::MakeJpeg(dir, 16, 16, "-baseline"), 8, 65500, 65500);
  TJPEGImage picture;
  picture.LoadFromBytes(file.data(), file.size());
  EXPECT_EQ(picture.Width(), 65500);
  EXPECT_EQ(picture.Height(), 65500);
  auto canvas = TCanvas::CreateImageCanvas(4, 4, clWhite);
  EXPECT_EQ(MessageOf([&] { picture.Draw(*canvas, TRect{0, 0, 4, 4}); }),
            "EOutOfResources: Out of system resources");
  EXPECT_EQ(picture.State(), TJPEGImage::TState::DecodeFailed);
  // The failed decode is remembered: a second draw does not try again and raises nothing.
  EXPECT_EQ(MessageOf([&] { picture.Draw(*canvas, TRect{0, 0, 4, 4}); }), "no error");
}

// A progressive picture keeps every coefficient: 65500 x 65500 would need
// gigabytes, beyond the decoder's memory limit.
TEST(JpegErrors, HugeProgressivePictureIsOutOfMemoryAtFirstDraw) {
  jpegtest::TTempDir dir;
  // Same size as in the baseline test but another error. At two bytes a coefficient the full-size
  // component alone needs about 8.6 GB, and the decoder's limit is met before the bitmap's.
  Bytes file = WithFrame(jpegtest::MakeJpeg(dir, 16, 16, "-progressive"), 8, 65500, 65500);
  TJPEGImage picture;
  picture.LoadFromBytes(file.data(), file.size());
  auto canvas = TCanvas::CreateImageCanvas(4, 4, clWhite);
  EXPECT_EQ(MessageOf([&] { picture.Draw(*canvas, TRect{0, 0, 4, 4}); }), "EOutOfMemory: Out of memory");
}

TEST(JpegErrors, ArithmeticCodingLoadsAndFailsAtFirstDrawOnly) {
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::Jpegtran(dir, jpegtest::MakeJpeg(dir, 24, 16, "-baseline"), "-arithmetic");
  // Makes sure that jpegtran really wrote an arithmetic-coded frame (C9); with a Huffman-coded
  // file the test would prove nothing.
  ASSERT_NE(jpegtest::FindMarker(file, 0xC9), std::string::npos);
  TJPEGImage picture;
  picture.LoadFromBytes(file.data(), file.size());
  // Loading reads the headers, which do not depend on the entropy coding, so the size is known
  // although the scan cannot be decoded.
  EXPECT_EQ(picture.State(), TJPEGImage::TState::Loaded);
  EXPECT_EQ(picture.Width(), 24);
  auto canvas = TCanvas::CreateImageCanvas(4, 4, clWhite);
  EXPECT_EQ(MessageOf([&] { picture.Draw(*canvas, TRect{0, 0, 4, 4}); }), "EJPEG: JPEG error #1");
  // The empty bitmap stays: later draws draw nothing and raise nothing.
  EXPECT_EQ(picture.State(), TJPEGImage::TState::DecodeFailed);
  EXPECT_EQ(MessageOf([&] { picture.Draw(*canvas, TRect{0, 0, 4, 4}); }), "no error");
  EXPECT_EQ(canvas->Pixel(1, 1), 0xFFFFFFFFu);
  // The width was 24 after the load. Once the decode has failed, the picture reports the size of
  // its empty bitmap.
  EXPECT_EQ(picture.Width(), 0);
}

TEST(JpegErrors, EmptyFileFailsOnceThenStaysSilent) {
  TJPEGImage picture;
  // A null pointer is accepted together with a size of 0.
  picture.LoadFromBytes(nullptr, 0);
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
  auto canvas = TCanvas::CreateImageCanvas(4, 4, clWhite);
  EXPECT_EQ(MessageOf([&] { picture.Draw(*canvas, TRect{0, 0, 4, 4}); }), "EJPEG: JPEG error #42");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(MessageOf([&] { picture.Draw(*canvas, TRect{0, 0, 4, 4}); }), "no error");
  // Still the background white: none of the three draws touched the canvas.
  EXPECT_EQ(canvas->Pixel(2, 2), 0xFFFFFFFFu);
}

TEST(JpegErrors, TwoComponentPictureIsRefusedAtFirstDraw) {
  Bytes samples(8 * 8 * 2, 100);
  // Two components fit no colour space the picture can convert, but the header itself is valid, so
  // the load passes and the refusal waits for the decode.
  Bytes file = jpegtest::EncodeWithLibjpeg(8, 8, 2, JCS_UNKNOWN, samples);
  TJPEGImage picture;
  picture.LoadFromBytes(file.data(), file.size());
  auto canvas = TCanvas::CreateImageCanvas(4, 4, clWhite);
  EXPECT_EQ(MessageOf([&] { picture.Draw(*canvas, TRect{0, 0, 4, 4}); }), "EJPEG: JPEG error #27");
}

// A progressive file whose last scan is repeated: such files take minutes in
// decoders without a bound. Past 500 scans the decode stops with an error.
Bytes WithRepeatedLastScan(const Bytes& file, int repeats) {
  std::size_t last = std::string::npos;
  // Searching for FF DA is reliable inside coded data, because an FF byte there is followed by a
  // stuffed 00 or a restart marker. The last match wins.
  for (std::size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) last = i;
  std::size_t eoi = file.size() - 2;
  // From the scan header up to the end marker. Huffman tables defined before the scan stay in
  // force, so the copies work without them.
  Bytes scan(file.begin() + static_cast<std::ptrdiff_t>(last), file.begin() + static_cast<std::ptrdiff_t>(eoi));
  Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(eoi));
  for (int i = 0; i < repeats; ++i) out.insert(out.end(), scan.begin(), scan.end());
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

TEST(JpegErrors, ProgressiveScansAreBounded) {
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::MakeJpeg(dir, 24, 24, "-progressive");
  auto canvas = TCanvas::CreateImageCanvas(4, 4, clWhite);

  // Just below the bound, to show that repeated scans are no error in themselves and that the
  // number of scans is what counts.
  Bytes many = WithRepeatedLastScan(file, 480);  // about 490 scans in all
  TJPEGImage fine;
  fine.LoadFromBytes(many.data(), many.size());
  EXPECT_EQ(MessageOf([&] { fine.Draw(*canvas, TRect{0, 0, 4, 4}); }), "no error");
  EXPECT_EQ(fine.State(), TJPEGImage::TState::Decoded);

  // More than 600 scans, past the bound of 500.
  Bytes tooMany = WithRepeatedLastScan(file, 600);
  TJPEGImage refused;
  refused.LoadFromBytes(tooMany.data(), tooMany.size());
  EXPECT_EQ(MessageOf([&] { refused.Draw(*canvas, TRect{0, 0, 4, 4}); }), "EJPEG: JPEG error #16");
}

// Every prefix of a valid file either loads and draws, or fails with a JPEG
// error; nothing else, and never a crash (the sanitizer build runs this).
TEST(JpegErrors, EveryTruncationEndsCleanly) {
  jpegtest::TTempDir dir;
  for (const char* options : {"-baseline", "-progressive"}) {
    Bytes file = jpegtest::MakeJpeg(dir, 20, 12, options);
    auto canvas = TCanvas::CreateImageCanvas(8, 8, clWhite);
    // Runs from the empty file up to and including the whole one, so both ends are covered.
    for (std::size_t n = 0; n <= file.size(); ++n) {
      // A new picture for each length, because one that has failed draws silently and would hide
      // later errors.
      TJPEGImage picture;
      std::string result = MessageOf([&] {
        picture.LoadFromBytes(file.data(), n);
        picture.Draw(*canvas, TRect{0, 0, 8, 8});
      });
      // rfind with position 0 can match at the start only, so this tests for a prefix and accepts
      // any error number.
      EXPECT_TRUE(result == "no error" || result.rfind("EJPEG: JPEG error #", 0) == 0)
          << options << " cut at " << n << ": " << result;
    }
  }
}

// Seeded bit flips of valid files: each loads and draws, or fails with a JPEG
// error or, for a header that now promises a huge picture, a resource error.
TEST(JpegErrors, BitFlipsEndCleanly) {
  jpegtest::TTempDir dir;
  // A fixed seed, and a generator whose sequence the C++ standard defines, so a reported round can
  // be repeated.
  std::mt19937 random(20261216);
  for (const char* options : {"-baseline", "-progressive"}) {
    const Bytes valid = jpegtest::MakeJpeg(dir, 24, 16, options);
    auto canvas = TCanvas::CreateImageCanvas(8, 8, clWhite);
    int drawn = 0;
    for (int round = 0; round < 1500; ++round) {
      Bytes flipped = valid;
      // One to three flips. Two of them may hit the same bit and cancel out, which does no harm
      // here.
      int flips = 1 + static_cast<int>(random() % 3);
      for (int i = 0; i < flips; ++i) {
        std::size_t at = random() % (flipped.size() * 8);
        // The number picks one bit of the file: 803 is bit 3 of byte 100, flipped with the mask
        // 0x08.
        flipped[at / 8] ^= static_cast<std::uint8_t>(1u << (at % 8));
      }
      TJPEGImage picture;
      std::string result = MessageOf([&] {
        picture.LoadFromBytes(flipped.data(), flipped.size());
        picture.Draw(*canvas, TRect{0, 0, 8, 8});
      });
      if (result == "no error") ++drawn;
      // Unlike a truncation, a flip can enlarge the width or height in the header, so the two
      // resource errors are allowed as well.
      EXPECT_TRUE(result == "no error" || result.rfind("EJPEG: JPEG error #", 0) == 0 ||
                  result == "EOutOfMemory: Out of memory" || result == "EOutOfResources: Out of system resources")
          << options << " round " << round << ": " << result;
    }
    // Without a lower limit the test would also pass if each changed file were refused and the
    // drawing path hardly ran.
    EXPECT_GT(drawn, 100) << options;  // most flips land in the entropy-coded data
  }
}

TEST(JpegErrors, LibraryCodesMapToSixBNumbersByName) {
  struct {
    // The library's codes are written by name, because their values depend on how the library was
    // configured; the classic numbers are fixed and written out.
    int Library, Classic;
  } const table[] = {
      {JERR_NO_SOI, 53},   {JERR_NO_IMAGE, 51},        {JERR_SOF_NO_SOS, 59},    {JERR_SOF_UNSUPPORTED, 60},
      {JERR_BAD_PRECISION, 15}, {JERR_EMPTY_IMAGE, 32}, {JERR_IMAGE_TOO_BIG, 41}, {JERR_UNKNOWN_MARKER, 68},
      {JERR_INPUT_EMPTY, 42},   {JERR_ARITH_NOTIMPL, 1},
  };
  for (const auto& row : table) EXPECT_EQ(ClassicJpegMessageCode(row.Library), row.Classic) << row.Library;
  // A code 6b never had keeps the library's number.
  EXPECT_EQ(ClassicJpegMessageCode(JERR_NO_ARITH_TABLE), JERR_NO_ARITH_TABLE);
}

// Memory errors lose their number and become another exception class, so callers can tell a lack
// of memory from bad data. The last line checks that other codes still become EJPEG.
TEST(JpegErrors, LibraryMemoryErrorsAreOutOfMemory) {
  EXPECT_EQ(MessageOf([] { RaiseJpegError(JERR_OUT_OF_MEMORY); }), "EOutOfMemory: Out of memory");
  EXPECT_EQ(MessageOf([] { RaiseJpegError(JERR_NO_BACKING_STORE); }), "EOutOfMemory: Out of memory");
  EXPECT_EQ(MessageOf([] { RaiseJpegError(JERR_NO_SOI); }), "EJPEG: JPEG error #53");
}

}  // namespace
}  // namespace vcl
