// The JPEG kind's stored data (length, then the file), the built-in picture's
// record, the class information and the kind's rows in the picture-kind table.
#include <gtest/gtest.h>

#include "picture/FileFormats.h"
#include "picture/JpegImage.h"
#include "platform/system/ByteReader.h"
#include "unit/jpeg_fixtures.h"

#ifndef VELMORA_RESOURCES
// The build may define this itself; it has to be a string literal, because the tests join file
// names to it by literal concatenation.
#define VELMORA_RESOURCES VELMORA_SOURCE_DIR "/resources"
#endif

namespace vcl {
namespace {

using jpegtest::Bytes;

// A 4-byte little-endian signed length, then `data`, then `trailer`.
Bytes Record(std::int32_t length, const Bytes& data, const Bytes& trailer = {}) {
  Bytes out(4);
  // The cast to unsigned makes the shifts plain for negative lengths too: -1 gives FF FF FF FF,
  // and 335041 gives C1 1C 05 00. The length is not compared with data.size(), so a test can store
  // one that does not match.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(length) >> (8 * i));
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

// Turns the outcome into one string, "ok" or "class name: message", so a test checks exception
// type and text in one comparison. The position is written only on success, and exceptions not
// derived from Exception pass through to the test framework.
std::string ReadDataResult(const Bytes& record, TJPEGImage& picture, std::int64_t* position = nullptr) {
  TMemoryStream stream(record.data(), record.size());
  try {
    picture.ReadData(stream);
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.what();
  }
  if (position) *position = stream.Position();
  return "ok";
}

TEST(JpegRecord, ReadsTheLengthAndExactlyThatManyBytes) {
  jpegtest::TTempDir dir;
  Bytes file = jpegtest::MakeJpeg(dir, 14, 11, "-baseline");
  // The two trailing bytes stand for whatever follows the picture in a larger stream; a reader
  // that ran on to the end would leave the position 2 too high.
  Bytes record = Record(static_cast<std::int32_t>(file.size()), file, {0xAA, 0xBB});
  TJPEGImage picture;
  std::int64_t position = 0;
  EXPECT_EQ(ReadDataResult(record, picture, &position), "ok");
  EXPECT_EQ(position, static_cast<std::int64_t>(4 + file.size()));  // the trailer stays unread
  EXPECT_EQ(picture.Width(), 14);
  EXPECT_EQ(picture.Height(), 11);
  EXPECT_EQ(picture.Bitmap().Dib().Width(), 14);
}

TEST(JpegRecord, LengthZeroIsAnEmptyPicture) {
  TJPEGImage picture;
  EXPECT_EQ(ReadDataResult(Record(0, {}), picture), "ok");
  EXPECT_EQ(picture.State(), TJPEGImage::TState::Empty);
  EXPECT_TRUE(picture.Empty());
}

// Covers a length field that is cut short, negative lengths, and lengths greater than the bytes
// that follow, such as 3 with only two bytes present. They all have to end in the same stream
// error, before the content matters.
TEST(JpegRecord, BadLengthsAreStreamReadErrors) {
  struct {
    const char* Name;
    Bytes Data;
  } const cases[] = {
      {"no length", {}},
      {"half a length", {0x10, 0x00}},
      {"negative length", Record(-1, {0xFF, 0xD8})},
      {"most negative length", Record(INT32_MIN, {})},
      {"length past the end", Record(3, {0xFF, 0xD8})},
      {"largest length", Record(INT32_MAX, {0xFF, 0xD8, 0xFF})},
  };
  for (const auto& c : cases) {
    // A new picture for each case keeps the state left by one failed read out of the next.
    TJPEGImage picture;
    EXPECT_EQ(ReadDataResult(c.Data, picture), "EReadError: Stream read error") << c.Name;
  }
}

TEST(JpegRecord, ContentErrorsOfTheFileComeFromTheDecoder) {
  TJPEGImage picture;
  // The length matches the three bytes, so the stream read succeeds and the failure is an EJPEG
  // about the content instead of an EReadError.
  EXPECT_EQ(ReadDataResult(Record(3, {'a', 'b', 'c'}), picture), "EJPEG: JPEG error #53");
}

TEST(JpegRecord, BuiltInPictureRecord) {
  Bytes record = jpegtest::ReadFileBytes(VELMORA_RESOURCES "/Image1.Picture.Data");
  // The total is 1 length byte + 10 name bytes + 4 bytes of data length + 335041 bytes of file. It
  // is an ASSERT because the fixed offsets below rely on it.
  ASSERT_EQ(record.size(), 335056u);
  // Class name: its length, then the name.
  EXPECT_EQ(record[0], 10);
  EXPECT_EQ(std::string(record.begin() + 1, record.begin() + 11), "TJPEGImage");
  EXPECT_EQ(TByteReader::Load<std::int32_t>(&record[11]), 335041);
  Bytes file(record.begin() + 15, record.end());
  EXPECT_EQ(file, jpegtest::ReadFileBytes(VELMORA_RESOURCES "/BuiltinPicture.jpg"));

  // SOI, then JFIF 1.01 in APP0.
  ASSERT_GE(file.size(), 20u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  EXPECT_EQ(file[3], 0xE0);
  // The explicit count of 5 keeps the terminating NUL, which a plain literal conversion would
  // drop.
  EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 11), std::string("JFIF\0", 5));
  EXPECT_EQ(file[11], 1);
  EXPECT_EQ(file[12], 1);

  // Walk the segments up to the scan: one baseline frame, one scan.
  std::size_t at = 2, frames = 0, scans = 0;
  // Four bytes must remain for the marker and its length field to be readable.
  while (at + 4 <= file.size()) {
    ASSERT_EQ(file[at], 0xFF) << at;
    std::uint8_t code = file[at + 1];
    // The length is big-endian and counts its own two bytes but not the marker, hence the step of
    // 2 + length: a length of 16 at offset 2 leads to offset 20.
    std::size_t length = static_cast<std::size_t>(file[at + 2] << 8 | file[at + 3]);
    ASSERT_LE(at + 2 + length, file.size());
    EXPECT_NE(code, 0xC2) << "progressive frame";
    if (code == 0xC0) {
      ++frames;
      EXPECT_EQ(file[at + 4], 8);                                 // precision
      EXPECT_EQ(file[at + 5] << 8 | file[at + 6], 1905);         // height
      EXPECT_EQ(file[at + 7] << 8 | file[at + 8], 1372);         // width
      // The sampling checks below need three components. Each entry takes three bytes from at + 10
      // (id, sampling factors, quantisation table), which puts the factors at 11, 14 and 17,
      // horizontal in the high four bits and vertical in the low four.
      ASSERT_EQ(file[at + 9], 3);                                // components
      EXPECT_EQ(file[at + 11], 0x22);                            // Y 2x2
      EXPECT_EQ(file[at + 14], 0x11);                            // Cb 1x1
      EXPECT_EQ(file[at + 17], 0x11);                            // Cr 1x1
    }
    if (code == 0xDA) {
      ++scans;
      EXPECT_EQ(file[at + 4], 3) << "the scan interleaves all three components";
      // Compressed data follows the scan header and cannot be walked by segment lengths. Leaving
      // before the step keeps `at` on the scan marker for the search below.
      break;
    }
    at += 2 + length;
  }
  EXPECT_EQ(frames, 1u);
  EXPECT_EQ(scans, 1u);
  // No second scan after the first one, and the end-of-image marker last.
  for (std::size_t i = at + 2; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF) {
      EXPECT_NE(file[i + 1], 0xDA) << "second scan at " << i;
    }
  }
  EXPECT_EQ(file[file.size() - 2], 0xFF);
  EXPECT_EQ(file[file.size() - 1], 0xD9);

  TJPEGImage picture;
  // Skips the 11 bytes of the class name, because ReadData expects the stream to stand at the
  // length.
  TMemoryStream stream(record.data() + 11, record.size() - 11);
  picture.ReadData(stream);
  EXPECT_EQ(picture.Width(), 1372);
  EXPECT_EQ(picture.Height(), 1905);
  EXPECT_EQ(picture.State(), TJPEGImage::TState::Loaded);  // not decoded by reading
}

TEST(JpegKind, ClassInformation) {
  EXPECT_STREQ(TJPEGImage::Class.ClassName, "TJPEGImage");
  EXPECT_EQ(TJPEGImage::Class.Parent, nullptr);
  std::unique_ptr<TGraphic> made = TJPEGImage::Class.Create();
  // An ASSERT, since the static_cast further down relies on the created object really being a
  // TJPEGImage.
  ASSERT_NE(dynamic_cast<TJPEGImage*>(made.get()), nullptr);
  EXPECT_EQ(made->ClassType(), &TJPEGImage::Class);
  EXPECT_FALSE(made->Transparent());
  EXPECT_EQ(static_cast<TJPEGImage*>(made.get())->State(), TJPEGImage::TState::Empty);
  EXPECT_STREQ(EJPEG("x").ClassName(), "EJPEG");
}

TEST(JpegKind, RegistrationAddsTwoRowsAndSettlesThePixelFormat) {
  TFileFormatsList& formats = GetFileFormats();
  // Other kinds may already have rows, so the checks are relative to this count and expect the new
  // rows at the end of the table.
  const std::size_t before = formats.Rows().size();
  struct {
    int Depth;
    TJPEGPixelFormat Format;
  } const cases[] = {{1, TJPEGPixelFormat::jf8Bit},
                     {8, TJPEGPixelFormat::jf8Bit},
                     {16, TJPEGPixelFormat::jf24Bit},
                     {24, TJPEGPixelFormat::jf24Bit},
                     {32, TJPEGPixelFormat::jf24Bit}};
  for (const auto& c : cases) {
    // The depth passed in selects the default format: 1 and 8 give jf8Bit, while 16, 24 and 32
    // give jf24Bit. A picture constructed afterwards has to start with that default.
    RegisterJPEGKind(c.Depth);
    EXPECT_EQ(JPEGDefaultPixelFormat(), c.Format) << c.Depth;
    EXPECT_EQ(TJPEGImage().PixelFormat(), c.Format) << c.Depth;
    // Guards the two row accesses below, which would otherwise index past the end if registration
    // added fewer rows.
    ASSERT_EQ(formats.Rows().size(), before + 2);
    const auto& jpeg = formats.Rows()[before];
    const auto& jpg = formats.Rows()[before + 1];
    EXPECT_EQ(jpeg.Extension, "jpeg");
    EXPECT_EQ(jpg.Extension, "jpg");
    EXPECT_EQ(jpeg.Description, "JPEG Image File");
    EXPECT_EQ(jpg.Description, "JPEG Image File");
    EXPECT_EQ(jpeg.Kind, &TJPEGImage::Class);
    // The upper-case lookup shows that the search ignores case, as the row itself holds "jpg".
    EXPECT_EQ(formats.FindExt("JPG"), &TJPEGImage::Class);
    // Removing the rows in each round lets the next one start from `before` again; otherwise its
    // count would be off by two.
    UnregisterJPEGKind();
    EXPECT_EQ(formats.Rows().size(), before);
  }
  // The default format is shared by the whole process, so it is left at a fixed value for tests
  // that run later.
  SetJPEGDefaultPixelFormat(TJPEGPixelFormat::jf24Bit);
}

}  // namespace
}  // namespace vcl
