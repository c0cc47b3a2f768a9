// The metafile picture kind's reading rules: the content decides between an
// enhanced and a placeable Windows metafile, and each malformed header ends in
// its message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"
#include "picture/Metafile.h"
#include "platform/metafile/MetafileData.h"
#include "platform/system/Exceptions.h"

namespace {

using mftest::Placeable;
using mftest::TEmfWriter;
using mftest::TWmfWriter;
using Bytes = std::vector<std::uint8_t>;

Bytes ValidEmf() { return TEmfWriter().Brush(1, 0, mftest::Rgb(255, 0, 0)).Rect(10, 10, 100, 100).Finish(); }
Bytes ValidWmf() {
  return TWmfWriter().Brush(0, mftest::Rgb(0, 0, 255)).Add(mftest::meta::SelectObject, {0}).Rect(10, 10, 100, 100).Finish();
}

TEST(MetafileKind, NewPictureIsTransparentAndEmpty) {
  vcl::TMetafile picture;
  EXPECT_TRUE(picture.Transparent());
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_TRUE(picture.Empty());
  EXPECT_STREQ(picture.ClassType()->ClassName, "TMetafile");
  EXPECT_EQ(picture.ClassType()->Parent, nullptr);
  EXPECT_STREQ(vcl::TMetafile::Class.Create()->ClassType()->ClassName, "TMetafile");
}

TEST(MetafileKind, EnhancedSizeComesFromTheFrameAt96Dpi) {
  // A frame of 5080 x 2540 hundredths of a millimetre is 2 x 1 inches.
  auto picture = mftest::Load(TEmfWriter(5080, 2540).Finish());
  EXPECT_EQ(picture->Width(), 192);
  EXPECT_EQ(picture->Height(), 96);
  EXPECT_EQ(picture->Handle()->Format(), vcl::TMetafileFormat::Enhanced);
}

TEST(MetafileKind, PlaceableFrameIsTheBoundingBoxOverUnitsPerInch) {
  // 1440 x 720 units at 1440 per inch: 1 x 0.5 inch, 2540 x 1270 hundredths of a millimetre.
  auto picture = mftest::Load(Placeable(ValidWmf(), 0, 0, 1440, 720, 1440));
  const vcl::TRect frame = picture->Handle()->Frame();
  EXPECT_EQ(frame.Right - frame.Left, 2540);
  EXPECT_EQ(frame.Bottom - frame.Top, 1270);
  EXPECT_EQ(picture->Width(), 96);
  EXPECT_EQ(picture->Height(), 48);
  EXPECT_EQ(picture->Handle()->Format(), vcl::TMetafileFormat::Windows);
}

TEST(MetafileKind, ContentDecidesNotTheExtension) {
  // The stream carries no name: an enhanced metafile (as if named .wmf) and a
  // placeable one (as if named .emf) each load as what they are.
  EXPECT_EQ(mftest::Load(ValidEmf())->Handle()->Format(), vcl::TMetafileFormat::Enhanced);
  EXPECT_EQ(mftest::Load(Placeable(ValidWmf(), 0, 0, 305, 377, 96))->Handle()->Format(),
            vcl::TMetafileFormat::Windows);
}

TEST(MetafileKind, ReadsFromTheStreamsPosition) {
  Bytes bytes = {0xAA, 0xBB, 0xCC};
  Bytes emf = ValidEmf();
  bytes.insert(bytes.end(), emf.begin(), emf.end());
  vcl::TMetafile picture;
  vcl::TMemoryStream stream(bytes.data(), bytes.size());
  stream.SetPosition(3);
  picture.LoadFromStream(stream);
  EXPECT_EQ(picture.Width(), 288);  // 7625 hundredths of a millimetre
}

struct TLoadCase {
  const char* Name;
  std::function<Bytes()> Make;
  const char* Message;   // nullptr: loads
  bool ReadError;        // EReadError rather than EInvalidGraphic
};

Bytes WithField(Bytes b, std::size_t at, std::uint32_t value) {
  mftest::Set32(b, at, value);
  return b;
}

const TLoadCase LoadCases[] = {
    {"empty stream", [] { return Bytes{}; }, "Metafile is not valid", false},
    {"placeable metafile", [] { return Placeable(ValidWmf(), 0, 0, 10, 10, 96); }, nullptr, false},
    {"21 bytes of a placeable header", [] { Bytes b = Placeable({}, 0, 0, 10, 10, 96); b.pop_back(); return b; },
     "Metafile is not valid", false},
    {"placeable header without a metafile", [] { return Placeable({}, 0, 0, 10, 10, 96); }, "Metafile is not valid", false},
    {"wrong checksum", [] { return Placeable(ValidWmf(), 0, 0, 10, 10, 96, 0x0001); }, "Metafile is not valid", false},
    {"wrong key", [] { return Placeable(ValidWmf(), 0, 0, 10, 10, 96, 0, 0x9AC6CDD6); }, "Metafile is not valid", false},
    {"Windows metafile without placeable header", [] { return ValidWmf(); }, "Metafile is not valid", false},
    {"Windows metafile of version 0x0200", [] { return Placeable(TWmfWriter().Finish(8, 0x0200), 0, 0, 10, 10, 96); },
     "Metafile is not valid", false},
    {"Windows metafile of type 3", [] { return Placeable(TWmfWriter().Finish(8, 0x0300, 3), 0, 0, 10, 10, 96); },
     "Metafile is not valid", false},
    {"Windows metafile version 0x0100", [] { return Placeable(TWmfWriter().Finish(8, 0x0100), 0, 0, 10, 10, 96); },
     nullptr, false},
    {"Windows metafile without end record", [] { return Placeable(TWmfWriter().Rect(1, 1, 5, 5).Finish(8, 0x0300, 1, false), 0, 0, 10, 10, 96); },
     nullptr, false},
    {"Windows record of 2 words", [] { return Placeable(TWmfWriter().Envelope(0x041B, 2).Finish(), 0, 0, 10, 10, 96); },
     "Metafile is not valid", false},
    {"Windows record past the data", [] { return Placeable(TWmfWriter().Envelope(0x041B, 400).Finish(), 0, 0, 10, 10, 96); },
     "Metafile is not valid", false},
    {"enhanced: size field beyond the stream", [] { Bytes b = ValidEmf(); return WithField(b, 48, static_cast<std::uint32_t>(b.size() + 4)); },
     "Stream read error", true},
    {"enhanced: size field of 4 GB", [] { return WithField(ValidEmf(), 48, 0xFFFFFFF0u); }, "Stream read error", true},
    {"enhanced: size field below the header", [] { return WithField(ValidEmf(), 48, 99); }, "Metafile is not valid", false},
    {"enhanced: first record size 0", [] { return WithField(ValidEmf(), 4, 0); }, "Metafile is not valid", false},
    {"enhanced: record size not a multiple of 4", [] { return TEmfWriter().Envelope(43, 26).Add(0, {0, 0, 0, 0}).Finish(); },
     "Metafile is not valid", false},
    {"enhanced: record size 0", [] { return TEmfWriter().Envelope(43, 0).Finish(); }, "Metafile is not valid", false},
    {"enhanced: record past the size", [] { return TEmfWriter().Envelope(43, 4000).Finish(); }, "Metafile is not valid", false},
    {"enhanced: no end record", [] { return TEmfWriter().Rect(1, 1, 2, 2).Finish(false); }, "Metafile is not valid", false},
    // A first dword other than 1, or no " EMF", sends the bytes to the placeable reader.
    {"enhanced: signature missing", [] { return WithField(ValidEmf(), 40, 0x464D4521); }, "Metafile is not valid", false},
    {"enhanced: header type 2", [] { return WithField(ValidEmf(), 0, 2); }, "Metafile is not valid", false},
    // Exactly 100 bytes: not "more than 100 remain", so it is read as placeable.
    {"enhanced header of exactly 100 bytes", [] { Bytes b = ValidEmf(); b.resize(100); return b; },
     "Metafile is not valid", false},
};

TEST(MetafileKind, LoadCases) {
  for (const TLoadCase& c : LoadCases) {
    SCOPED_TRACE(c.Name);
    const Bytes bytes = c.Make();
    if (!c.Message) {
      EXPECT_NO_THROW(mftest::Load(bytes));
      continue;
    }
    try {
      mftest::Load(bytes);
      ADD_FAILURE() << "loaded";
    } catch (const vcl::EReadError& e) {
      EXPECT_TRUE(c.ReadError);
      EXPECT_EQ(e.Message(), c.Message);
    } catch (const vcl::EInvalidGraphic& e) {
      EXPECT_FALSE(c.ReadError);
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(MetafileKind, EveryTruncationOfAnEnhancedMetafileFails) {
  const Bytes whole = ValidEmf();
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes cut(whole.begin(), whole.begin() + n);
    // Past the header the size field promises more than there is.
    if (n > 100)
      EXPECT_THROW(mftest::Load(cut), vcl::EReadError);
    else
      EXPECT_THROW(mftest::Load(cut), vcl::EInvalidGraphic);
  }
}

TEST(MetafileKind, TruncatedPlaceableMetafilesFailOrLoadCleanly) {
  const Bytes whole = Placeable(ValidWmf(), 0, 0, 305, 377, 96);
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes cut(whole.begin(), whole.begin() + n);
    // Cutting between records leaves a sound metafile without its end record.
    try {
      auto canvas = mftest::Render(cut, 40, 40);
    } catch (const vcl::EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Metafile is not valid");
    }
  }
}

TEST(EnhMetafileBits, RecordsPastTheSizeFieldAreNotPartOfIt) {
  // The size field may be smaller than the bytes: records after it are ignored,
  // so the end record must lie within it.
  Bytes bytes = ValidEmf();
  Bytes trailing = bytes;
  trailing.resize(bytes.size() + 16, 0xEE);
  EXPECT_NE(vcl::TMetafileData::SetEnhMetaFileBits(trailing), nullptr);
  mftest::Set32(bytes, 48, static_cast<std::uint32_t>(bytes.size() - 20));  // cuts off the end record
  EXPECT_EQ(vcl::TMetafileData::SetEnhMetaFileBits(bytes), nullptr);
}

TEST(WinMetafileBits, FrameFromHintBoxOrWindow) {
  const Bytes wmf = TWmfWriter().Add(mftest::meta::SetWindowExt, {96 /* y */, 192 /* x */}).Finish();
  vcl::TPlaceableInfo box{{0, 0, 720, 360}, 720};
  auto hinted = vcl::TMetafileData::SetWinMetaFileBits(wmf, 1000, 500, &box);
  ASSERT_NE(hinted, nullptr);
  EXPECT_EQ(hinted->Frame().Right, 1000);
  EXPECT_EQ(hinted->Frame().Bottom, 500);
  auto boxed = vcl::TMetafileData::SetWinMetaFileBits(wmf, 0, 0, &box);
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->Frame().Right, 2540);
  EXPECT_EQ(boxed->Frame().Bottom, 1270);
  // Without a box the first window extent counts at 96 per inch: 2 x 1 inches.
  auto windowed = vcl::TMetafileData::SetWinMetaFileBits(wmf, 0, 0, nullptr);
  ASSERT_NE(windowed, nullptr);
  EXPECT_EQ(windowed->Frame().Right, 5080);
  EXPECT_EQ(windowed->Frame().Bottom, 2540);
  // A zero units-per-inch box is no box.
  vcl::TPlaceableInfo zeroInch{{0, 0, 720, 360}, 0};
  EXPECT_EQ(vcl::TMetafileData::SetWinMetaFileBits(wmf, 0, 0, &zeroInch)->Frame().Right, 5080);
}

}  // namespace
