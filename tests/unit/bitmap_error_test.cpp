// The bitmap reader on broken files: the error of each defect, huge sizes
// refused before any large allocation, and every cut and bit flip of valid
// files ending in a picture or a clean error.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "picture/Bitmap.h"
#include "platform/system/Exceptions.h"

namespace {

using bmptest::LoadBitmap;
using bmptest::PackRows;
using bmptest::TBmpFile;
using Bytes = std::vector<std::uint8_t>;

enum class Outcome { Loads, ReadError, NotValid, OutOfMemory };

// What loading the bytes gives, with the message checked for each kind of
// error; the picture, when there is one, goes to *loaded.
Outcome Load(const Bytes& bytes, std::unique_ptr<vcl::TBitmap>* loaded = nullptr) {
  try {
    auto bitmap = LoadBitmap(bytes);
    if (loaded) *loaded = std::move(bitmap);
    return Outcome::Loads;
  } catch (const vcl::EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
    return Outcome::ReadError;
  } catch (const vcl::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    return Outcome::NotValid;
  } catch (const vcl::EOSError& e) {
    EXPECT_EQ(e.ErrorCode, 8);
    EXPECT_EQ(e.Message().rfind("System Error.  Code: 8.\r\n", 0), 0u) << e.Message();
    EXPECT_GT(e.Message().size(), std::string("System Error.  Code: 8.\r\n").size());
    return Outcome::OutOfMemory;
  }
}

void Patch32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Valid files of each shape; the fields each error case breaks are set on top.
TBmpFile Plain24() {
  TBmpFile f;
  f.Width = 2;
  f.Height = 2;
  f.Pixels = PackRows(24, {{0x010203, 0x040506}, {0x070809, 0x0A0B0C}});
  return f;
}
TBmpFile Indexed8() {
  TBmpFile f;
  f.Width = 3;
  f.Height = 2;
  f.BitCount = 8;
  f.Palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  f.ClrUsed = 4;
  f.Pixels = PackRows(8, {{1, 2, 3}, {3, 2, 1}});
  return f;
}
TBmpFile Core4() {
  TBmpFile f;
  f.HeaderSize = 12;
  f.Width = 3;
  f.Height = 1;
  f.BitCount = 4;
  f.Palette.assign(16, 0x808080);
  f.Pixels = PackRows(4, {{1, 2, 3}});
  return f;
}
TBmpFile BitFields16() {
  TBmpFile f;
  f.Width = 2;
  f.Height = 1;
  f.BitCount = 16;
  f.Compression = 3;
  f.Masks = {0xF800, 0x07E0, 0x001F};
  f.Pixels = PackRows(16, {{0xF800, 0x001F}});
  return f;
}
TBmpFile Large4() {
  TBmpFile f = Core4();
  f.HeaderSize = 124;
  return f;
}
// The 16-byte header of OS/2 2.x writers, with its 4-byte colour-table entries.
TBmpFile Short4() {
  TBmpFile f = Core4();
  f.HeaderSize = 16;
  return f;
}
TBmpFile Rle8() {
  TBmpFile f = Indexed8();
  f.Compression = 1;
  f.Pixels = {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1};
  f.SizeImage = static_cast<std::uint32_t>(f.Pixels.size());
  return f;
}

TBmpFile With(TBmpFile f, const std::function<void(TBmpFile&)>& change) {
  change(f);
  return f;
}
Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}
Bytes HeaderSizePatched(std::uint32_t size) {
  Bytes b = Plain24().Bytes();
  Patch32(b, 14, size);
  return b;
}

struct ErrorCase {
  std::string Name;
  Bytes File;
  Outcome Expected;
};
// Parameterised tests name the case, not its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.Name; }

class BitmapErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(BitmapErrorTest, EndsInItsError) { EXPECT_EQ(Load(GetParam().File), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(
    Defects, BitmapErrorTest,
    ::testing::Values(
        // A fixed-size part that the file lacks.
        ErrorCase{"NoInfoHeaderSize", Cut(Plain24().Bytes(), 14), Outcome::ReadError},
        ErrorCase{"InfoHeaderCut", Cut(Plain24().Bytes(), 14 + 20), Outcome::ReadError},
        ErrorCase{"CoreHeaderCut", Cut(Core4().Bytes(), 14 + 8), Outcome::ReadError},
        ErrorCase{"LargeHeaderCut", Cut(Large4().Bytes(), 14 + 100), Outcome::ReadError},
        ErrorCase{"ShortHeaderCut", Cut(Short4().Bytes(), 14 + 15), Outcome::ReadError},
        ErrorCase{"MasksCut", Cut(BitFields16().Bytes(), 14 + 40 + 6), Outcome::ReadError},
        ErrorCase{"ColourTableCut", Cut(Indexed8().Bytes(), 14 + 40 + 4 * 3 + 2), Outcome::ReadError},
        ErrorCase{"CoreColourTableCut", Cut(Core4().Bytes(), 14 + 12 + 3 * 15 + 1), Outcome::ReadError},
        // Sizes the file cannot hold are read errors, not allocations.
        ErrorCase{"HeaderSizeBeyondTheFile", HeaderSizePatched(0xFFFFFFF0), Outcome::ReadError},
        ErrorCase{"ColoursUsedBeyondTheFile", With(Indexed8(), [](auto& f) { f.ClrUsed = 0x40000000; }).Bytes(),
                  Outcome::ReadError},
        ErrorCase{"ColoursUsedBeyondTheFileAt24Bits", With(Plain24(), [](auto& f) { f.ClrUsed = 0xFFFFFFFF; }).Bytes(),
                  Outcome::ReadError},
        // Not a bitmap, or not one that can be shown.
        ErrorCase{"NotBM", With(Plain24(), [](auto& f) { f.Magic = "MB"; }).Bytes(), Outcome::NotValid},
        ErrorCase{"JpegData", Cut(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, 60), Outcome::NotValid},
        ErrorCase{"Planes0", With(Plain24(), [](auto& f) { f.Planes = 0; }).Bytes(), Outcome::NotValid},
        ErrorCase{"Planes2", With(Plain24(), [](auto& f) { f.Planes = 2; }).Bytes(), Outcome::NotValid},
        ErrorCase{"CorePlanes2", With(Core4(), [](auto& f) { f.Planes = 2; }).Bytes(), Outcome::NotValid},
        ErrorCase{"HeaderSize0", HeaderSizePatched(0), Outcome::NotValid},
        ErrorCase{"HeaderSize11", HeaderSizePatched(11), Outcome::NotValid},
        // 13 to 15 bytes end inside the planes or the depth field.
        ErrorCase{"HeaderSize13", HeaderSizePatched(13), Outcome::NotValid},
        ErrorCase{"HeaderSize15", HeaderSizePatched(15), Outcome::NotValid},
        ErrorCase{"CompressionJpeg", With(Plain24(), [](auto& f) { f.Compression = 4; }).Bytes(), Outcome::NotValid},
        ErrorCase{"CompressionPng", With(Plain24(), [](auto& f) { f.Compression = 5; }).Bytes(), Outcome::NotValid},
        ErrorCase{"CompressionAlphaBitFields",
                  With(BitFields16(), [](auto& f) { f.Compression = 6; f.HeaderSize = 56; }).Bytes(), Outcome::NotValid},
        ErrorCase{"CompressionUnknown", With(Plain24(), [](auto& f) { f.Compression = 0xFFFFFFFF; }).Bytes(),
                  Outcome::NotValid},
        ErrorCase{"BitFieldsAt24Bits", With(Plain24(), [](auto& f) { f.Compression = 3; }).Bytes(), Outcome::NotValid},
        ErrorCase{"BitFieldsAt8Bits", With(Indexed8(), [](auto& f) { f.Compression = 3; }).Bytes(), Outcome::NotValid},
        ErrorCase{"Depth0", With(Plain24(), [](auto& f) { f.BitCount = 0; }).Bytes(), Outcome::NotValid},
        ErrorCase{"Depth2", With(Plain24(), [](auto& f) { f.BitCount = 2; }).Bytes(), Outcome::NotValid},
        ErrorCase{"Depth7", With(Plain24(), [](auto& f) { f.BitCount = 7; }).Bytes(), Outcome::NotValid},
        ErrorCase{"Depth64", With(Plain24(), [](auto& f) { f.BitCount = 64; }).Bytes(), Outcome::NotValid},
        ErrorCase{"NegativeWidth", With(Plain24(), [](auto& f) { f.Width = -2; }).Bytes(), Outcome::NotValid},
        ErrorCase{"WidthIntMin", With(Plain24(), [](auto& f) { f.Width = INT_MIN; }).Bytes(), Outcome::NotValid},
        ErrorCase{"HeightIntMin", With(Plain24(), [](auto& f) { f.Height = INT_MIN; }).Bytes(), Outcome::NotValid},
        // Pixel memory over 2 GiB: the system cannot make the bitmap.
        ErrorCase{"Huge24", With(Plain24(), [](auto& f) { f.Width = 100000; f.Height = 100000; }).Bytes(),
                  Outcome::OutOfMemory},
        ErrorCase{"HugeTopDown", With(Plain24(), [](auto& f) { f.Width = 100000; f.Height = -100000; }).Bytes(),
                  Outcome::OutOfMemory},
        ErrorCase{"HugeRle8", With(Rle8(), [](auto& f) { f.Width = 100000; f.Height = 100000; }).Bytes(),
                  Outcome::OutOfMemory},
        ErrorCase{"HugeOneBit", With(Indexed8(), [](auto& f) { f.BitCount = 1; f.ClrUsed = 2; f.Width = 200000; f.Height = 100000; }).Bytes(),
                  Outcome::OutOfMemory},
        ErrorCase{"LargestFields", With(BitFields16(), [](auto& f) { f.BitCount = 32; f.Width = INT_MAX; f.Height = INT_MAX; }).Bytes(),
                  Outcome::OutOfMemory},
        ErrorCase{"JustOverTheLimit", With(Plain24(), [](auto& f) { f.BitCount = 32; f.Width = 32768; f.Height = 16385; }).Bytes(),
                  Outcome::OutOfMemory}),
    [](const auto& info) { return info.param.Name; });

TEST(BitmapFileHeaderTest, OneToThirteenBytesAreAReadError) {
  const Bytes valid = Plain24().Bytes();
  for (std::size_t size = 1; size <= 13; ++size) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Load(Cut(valid, size)), Outcome::ReadError);
    EXPECT_EQ(Load(Bytes(size, 0)), Outcome::ReadError);  // not even "BM": the header is read first
  }
}

// Every cut of each valid file: before the pixels a read error, from the pixels
// on a picture of the full size (with the missing pixels zero).
TEST(BitmapTruncationTest, EveryCutOfAValidFileEndsCleanly) {
  for (const TBmpFile& file : {Plain24(), Indexed8(), Core4(), BitFields16(), Large4(), Short4(), Rle8()}) {
    const Bytes valid = file.Bytes();
    const std::size_t pixelsAt = valid.size() - file.Pixels.size();
    for (std::size_t size = 0; size <= valid.size(); ++size) {
      SCOPED_TRACE(::testing::Message() << "header " << file.HeaderSize << ", cut at " << size);
      if (size == 0) {
        EXPECT_TRUE(LoadBitmap({})->Empty());
      } else if (size < pixelsAt) {
        EXPECT_EQ(Load(Cut(valid, size)), Outcome::ReadError);
      } else {
        auto bitmap = LoadBitmap(Cut(valid, size));
        EXPECT_EQ(bitmap->Width(), file.Width);
        EXPECT_EQ(bitmap->Height(), file.Height);
      }
    }
  }
}

// Deterministic bit flips: whatever the flip, a picture or one of the reader's errors.
TEST(BitmapBitFlipTest, FlippedFilesEndCleanly) {
  std::mt19937 random(20240611);
  for (const TBmpFile& file : {Plain24(), Indexed8(), Core4(), BitFields16(), Large4(), Short4(), Rle8()}) {
    const Bytes valid = file.Bytes();
    std::uniform_int_distribution<std::size_t> bit(0, valid.size() * 8 - 1);
    for (int i = 0; i < 500; ++i) {
      Bytes flipped = valid;
      for (int n = 0; n < 1 + i % 3; ++n) {
        std::size_t at = bit(random);
        flipped[at / 8] ^= static_cast<std::uint8_t>(1u << (at % 8));
      }
      std::unique_ptr<vcl::TBitmap> bitmap;
      if (Load(flipped, &bitmap) == Outcome::Loads) {
        const vcl::TDib& dib = bitmap->Dib();
        // Touch every pixel: the memory behind each must be the bitmap's own.
        std::uint32_t all = 0;
        for (int y = 0; y < std::min(dib.Height(), 64); ++y)
          for (int x = 0; x < std::min(dib.Width(), 64); ++x) all |= dib.PixelARGB(x, y);
        EXPECT_TRUE(dib.Empty() || (all & 0xFF000000u) == 0xFF000000u);
      }
    }
  }
}

}  // namespace
