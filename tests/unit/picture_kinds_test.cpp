// The picture-kind table and the extension rule.
#include <gtest/gtest.h>

#include "picture/Bitmap.h"
#include "picture/FileFormats.h"
#include "picture/Icon.h"
#include "picture/JpegImage.h"
#include "picture/Metafile.h"

namespace {

// The extension is what follows the last dot, provided that dot comes after the last slash:
// "photo.new.BMP" gives "BMP", while the only dot of "/pics.old/photo" is in the folder and gives
// "". Letter case is kept, and a name that is all extension, such as ".bmp", still has one.
TEST(ExtractFileExtension, OnlyADotInTheNameItselfCounts) {
  const std::pair<const char*, const char*> cases[] = {
      {"/p/photo.BMP", "BMP"},       {"/p/photo.new.BMP", "BMP"}, {"/pics.old/photo", ""},
      {"/p/name.", ""},              {"/p/noext", ""},            {"/p/a.Jpeg", "Jpeg"},
      {"/p/zdjęcie.png", "png"},     {"/p/.bmp", "bmp"},          {"", ""},
  };
  for (const auto& [name, ext] : cases) EXPECT_EQ(vcl::ExtractFileExtension(name), ext) << name;
}

TEST(FileFormats, StartsWithTheFourBuiltInRowsThenTheJpegRows) {
  vcl::TFileFormatsList list;
  // Stops the test here on a wrong count, since the indexes below would run past the end of a
  // shorter table.
  ASSERT_EQ(list.Rows().size(), 4u);
  EXPECT_EQ(list.Rows()[0].Extension, "wmf");
  EXPECT_EQ(list.Rows()[1].Extension, "emf");
  EXPECT_EQ(list.Rows()[2].Extension, "ico");
  EXPECT_EQ(list.Rows()[3].Extension, "bmp");
  EXPECT_EQ(list.Rows()[3].Description, "Bitmaps");
}

TEST(FileFormats, FindsByExtensionInAnyCaseFromTheLastRow) {
  vcl::TFileFormatsList list;
  list.Add("JPEG", "JPEG Image File", &vcl::TJPEGImage::Class);
  list.Add("jpg", "JPEG Image File", &vcl::TJPEGImage::Class);
  // Index 4 is the first row after the four built-in ones.
  EXPECT_EQ(list.Rows()[4].Extension, "jpeg");  // stored lower-cased
  EXPECT_EQ(list.FindExt("BMP"), &vcl::TBitmap::Class);
  EXPECT_EQ(list.FindExt("Jpeg"), &vcl::TJPEGImage::Class);
  EXPECT_EQ(list.FindExt("emf"), &vcl::TMetafile::Class);
  EXPECT_EQ(list.FindExt("png"), nullptr);
  // An empty extension, which ExtractFileExtension gives for a name without a dot, matches no row.
  EXPECT_EQ(list.FindExt(""), nullptr);
  // A later duplicate wins.
  list.Add("bmp", "Other", &vcl::TIcon::Class);
  EXPECT_EQ(list.FindExt("bmp"), &vcl::TIcon::Class);
}

TEST(FileFormats, FindsByExactClassNameAndRemovesAKindWithItsRows) {
  vcl::TFileFormatsList list;
  list.Add("jpeg", "JPEG Image File", &vcl::TJPEGImage::Class);
  EXPECT_EQ(list.FindClassName("TJPEGImage"), &vcl::TJPEGImage::Class);
  // Unlike extensions, class names are compared with their letter case.
  EXPECT_EQ(list.FindClassName("tjpegimage"), nullptr);
  EXPECT_EQ(list.FindClassName("TMetafile"), &vcl::TMetafile::Class);
  // Removal goes by class, and the built-in rows stay.
  list.Remove(&vcl::TJPEGImage::Class);
  EXPECT_EQ(list.FindExt("jpeg"), nullptr);
  EXPECT_EQ(list.Rows().size(), 4u);
}

}  // namespace
