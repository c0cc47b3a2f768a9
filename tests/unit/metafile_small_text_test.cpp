// SmallTextOut, text in its short form (8-bit or 16-bit characters, a
// rectangle or none), and text justification: extra space given to the
// spaces of text drawn with the font's own advances.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"

namespace {

using mftest::Background;
using mftest::Placeable;
using mftest::Put;
using mftest::Rgb;
using mftest::TEmfWriter;
using mftest::TWmfWriter;
namespace emr = mftest::emr;
namespace meta = mftest::meta;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Blue = Rgb(0, 0, 255), Yellow = Rgb(255, 255, 0);
// SmallTextOut's options: opaque and clipping rectangles as ExtTextOut's,
// and its own two.
constexpr std::uint32_t Opaque = 2, Clipped = 4, NoRect = 0x100, SmallChars = 0x200;

TEmfWriter TextSetUp() {
  TEmfWriter w;
  w.Add(emr::SetBkMode, {1}).Add(emr::SetTextColor, {Blue}).Font(1, -60);
  return w;
}

// The rightmost column of a block holding the colour; -1 when none does.
int RightmostInk(const vcl::TCanvas& canvas, int y0, int y1, std::uint32_t bgr) {
  for (int x = mftest::PaneWidth - 1; x >= 0; --x)
    if (mftest::CountNear(canvas, x, y0, x + 1, y1, bgr, 60) > 0) return x;
  return -1;
}

TEST(MetafileSmallText, DrawsInBothWidthsWithAndWithoutItsRectangle) {
  // Eight W's 60 high reach far past x = 100; a clipping rectangle ending at
  // 100 keeps them left of it. Both character widths draw the same pixels.
  struct Case {
    const char* Name;
    std::uint32_t Options;
    bool Cut;
  } const cases[] = {
      {"no rectangle", NoRect, false},
      {"rectangle without clipping", 0, false},
      {"clipping rectangle", Clipped, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto wide = mftest::Render(TextSetUp().SmallText(20, 20, u"WWWWWWWW", c.Options, {0, 0, 100, 300}).Finish());
    auto small =
        mftest::Render(TextSetUp().SmallText(20, 20, u"WWWWWWWW", c.Options | SmallChars, {0, 0, 100, 300}).Finish());
    EXPECT_GT(mftest::CountNear(*wide, 20, 20, 100, 80, Blue, 60), 200);
    EXPECT_EQ(mftest::CountNear(*wide, 102, 0, 305, 377, Blue, 60) == 0, c.Cut);
    EXPECT_EQ(mftest::CountNear(*wide, 0, 100, 305, 377, Blue, 60), 0);  // nothing below the line
    int differ = 0;
    for (int y = 0; y < mftest::PaneHeight; ++y)
      for (int x = 0; x < mftest::PaneWidth; ++x) differ += wide->Pixel(x, y) != small->Pixel(x, y);
    EXPECT_EQ(differ, 0);
  }
}

TEST(MetafileSmallText, OpaqueRectangleIsFilledWithTheBackgroundColour) {
  auto canvas = mftest::Render(TextSetUp()
                                   .Add(emr::SetBkColor, {Yellow})
                                   .SmallText(150, 200, u"i", Opaque | SmallChars, {150, 200, 250, 300})
                                   .Finish());
  EXPECT_COLOR(*canvas, 245, 295, Yellow);
  EXPECT_COLOR(*canvas, 255, 250, Background);
  // Left out of the record, the rectangle fills nothing.
  canvas = mftest::Render(
      TextSetUp().Add(emr::SetBkColor, {Yellow}).SmallText(150, 200, u"i", Opaque | NoRect | SmallChars).Finish());
  EXPECT_EQ(mftest::CountNear(*canvas, 0, 0, 305, 377, Yellow), 0);
}

TEST(MetafileSmallText, CharactersBeyondTheRecordDrawNothing) {
  // Eight characters announced, two there.
  Bytes p;
  for (int v : {20, 20, 8, static_cast<int>(NoRect | SmallChars), 1}) Put(p, static_cast<std::uint32_t>(v), 4);
  Put(p, mftest::FloatBits(1), 4);
  Put(p, mftest::FloatBits(1), 4);
  p.push_back('W');
  p.push_back('W');
  auto canvas = mftest::Render(TextSetUp().Raw(emr::SmallTextOut, p).Finish());
  EXPECT_EQ(mftest::CountNear(*canvas, 0, 0, 305, 377, Blue, 60), 0);
}

// ExtTextOutW of "W W" at (10, 20) whose advances are given: 50 units each.
TEmfWriter& TextWithAdvances(TEmfWriter& w) {
  Bytes p;
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);                    // bounds
  Put(p, 1, 4);                                                // graphics mode
  Put(p, mftest::FloatBits(1), 4); Put(p, mftest::FloatBits(1), 4);  // scales
  Put(p, 10, 4); Put(p, 20, 4);                                // reference point
  Put(p, 3, 4); Put(p, 76, 4);                                 // characters, string offset
  Put(p, 0, 4);                                                // options
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);                    // rectangle
  Put(p, 84, 4);                                               // advances offset
  for (char16_t c : {u'W', u' ', u'W', u'\0'}) Put(p, c, 2);   // the string, padded
  for (int i = 0; i < 3; ++i) Put(p, 50, 4);                   // the advances
  return w.Raw(emr::ExtTextOutW, p);
}

TEST(MetafileSmallText, JustificationWidensTheSpacesOfTextWithoutAdvances) {
  // "W W": the second W moves right by the extra space, shared among the
  // break characters: 80 units for one space, or 80 for the two of "W W W".
  const int plain = RightmostInk(*mftest::Render(TextSetUp().SmallText(10, 20, u"W W", NoRect).Finish()), 20, 90, Blue);
  const int three = RightmostInk(*mftest::Render(TextSetUp().SmallText(10, 20, u"W W W", NoRect).Finish()), 20, 90, Blue);
  ASSERT_GT(plain, 0);
  auto justified = [](std::int64_t extra, std::int64_t count, const std::u16string& text) {
    return mftest::Render(TextSetUp()
                              .Add(emr::SetTextJustification, {extra, count})
                              .SmallText(10, 20, text, NoRect | SmallChars)
                              .Finish());
  };
  EXPECT_NEAR(RightmostInk(*justified(80, 1, u"W W"), 20, 90, Blue), plain + 80, 1);
  EXPECT_NEAR(RightmostInk(*justified(80, 2, u"W W W"), 20, 90, Blue), three + 80, 1);
  EXPECT_NEAR(RightmostInk(*justified(80, 0, u"W W"), 20, 90, Blue), plain, 1);  // no break characters: none
  // Text that gives its own advances keeps them.
  TEmfWriter given = TextSetUp(), givenJustified = TextSetUp();
  givenJustified.Add(emr::SetTextJustification, {80, 1});
  EXPECT_EQ(RightmostInk(*mftest::Render(TextWithAdvances(givenJustified).Finish()), 20, 90, Blue),
            RightmostInk(*mftest::Render(TextWithAdvances(given).Finish()), 20, 90, Blue));
}

TEST(MetafileSmallText, WindowsMetafileJustificationAndCharacterExtra) {
  // TextOut of "W W" at (10, 20), 60 units high, after one state record.
  auto render = [](std::uint16_t function, std::vector<std::uint16_t> words) {
    TWmfWriter w;
    w.Add(meta::SetBkMode, {1}).Add(meta::SetTextColor, {0, 0xFF});  // blue
    // Height, width, escapement, orientation, weight, then the bytes of flags, no face.
    w.Add(meta::CreateFontIndirect, {-60, 0, 0, 0, 400, 0, 0, 0, 0, 0});
    w.Add(meta::SelectObject, {0});
    Bytes p;
    for (std::uint16_t word : words) Put(p, word, 2);
    if (function != 0) w.Raw(function, p);
    w.Add(meta::TextOut, {3, 'W' | (' ' << 8), 'W', 20, 10});  // length, text, y, x
    return mftest::Render(Placeable(w.Finish(), 0, 0, 305, 377, 96));
  };
  const int plain = RightmostInk(*render(0, {}), 20, 90, Blue);
  ASSERT_GT(plain, 0);
  // Break count 1, then the extra 80.
  EXPECT_NEAR(RightmostInk(*render(meta::SetTextJustification, {1, 80}), 20, 90, Blue), plain + 80, 1);
  // 30 units after each character: the last W starts 60 later.
  EXPECT_NEAR(RightmostInk(*render(meta::SetTextCharExtra, {30}), 20, 90, Blue), plain + 60, 1);
}

}  // namespace
