// The icon file's directory and the choice of the image an icon shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "icon_writer.h"
#include "picture/IconDirectory.h"

namespace {

using vcl::ChooseIconImage;
using vcl::TIconChoiceRules;
using vcl::TIconDirEntry;

struct Size {
  int Width, Height;
  std::uint32_t Colors;  // 0: unlimited
};

struct ChoiceCase {
  std::string Name;
  std::vector<Size> Entries;
  std::size_t Expected;
  TIconChoiceRules Rules = {};  // unlimited display colours, 32 x 32
};

std::vector<TIconDirEntry> MakeEntries(const std::vector<Size>& sizes) {
  std::vector<TIconDirEntry> entries;
  for (const Size& s : sizes) entries.push_back({s.Width, s.Height, s.Colors, 0, 0});
  return entries;
}

class IconChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(IconChoice, PicksTheExpectedEntry) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(ChooseIconImage(MakeEntries(c.Entries), c.Rules), c.Expected);
}

const TIconChoiceRules kDisplay256 = {256, 32, 32};
const TIconChoiceRules kDisplay16 = {16, 32, 32};
const TIconChoiceRules kStandard16 = {0, 16, 16};

INSTANTIATE_TEST_SUITE_P(
    Rules, IconChoice,
    ::testing::Values(
        // Sizes of equal colour count: the standard size wins wherever it stands.
        ChoiceCase{"SmallStandardLarge", {{16, 16, 0}, {32, 32, 0}, {48, 48, 0}}, 1},
        ChoiceCase{"LargeStandardSmall", {{48, 48, 0}, {32, 32, 0}, {16, 16, 0}}, 1},
        ChoiceCase{"SmallLargeStandard", {{16, 16, 0}, {48, 48, 0}, {32, 32, 0}}, 2},
        // Ties go to the later entry.
        ChoiceCase{"TwoEqual", {{32, 32, 16}, {32, 32, 16}}, 1},
        ChoiceCase{"ThreeEqual", {{48, 48, 0}, {48, 48, 0}, {48, 48, 0}}, 2},
        ChoiceCase{"SingleEntry", {{16, 16, 2}}, 0},
        // Colour counts: more colours replace, fewer do not; 0 is unlimited.
        ChoiceCase{"MoreColoursReplace", {{32, 32, 16}, {32, 32, 256}}, 1},
        ChoiceCase{"FewerColoursDoNot", {{32, 32, 256}, {32, 32, 16}}, 0},
        ChoiceCase{"UnlimitedReplaces", {{32, 32, 256}, {32, 32, 0}}, 1},
        ChoiceCase{"UnlimitedStays", {{32, 32, 0}, {32, 32, 256}}, 0},
        ChoiceCase{"SixteenBitColourCount", {{32, 32, 300}, {32, 32, 256}}, 0},
        ChoiceCase{"BetterSizeFewerColours", {{16, 16, 256}, {32, 32, 16}}, 0},
        // A display of few colours refuses entries of more, but keeps the first.
        ChoiceCase{"AboveDisplayRefused", {{32, 32, 16}, {32, 32, 0}}, 0, kDisplay256},
        ChoiceCase{"UpToDisplayTaken", {{32, 32, 16}, {32, 32, 256}}, 1, kDisplay256},
        ChoiceCase{"FirstAboveDisplayKept", {{32, 32, 0}, {32, 32, 16}}, 0, kDisplay16},
        // Larger than the standard: only replaces a choice at least as large.
        ChoiceCase{"SmallerOfTwoLarge", {{64, 64, 0}, {48, 48, 0}}, 1},
        ChoiceCase{"LargerOfTwoLarge", {{48, 48, 0}, {64, 64, 0}}, 0},
        ChoiceCase{"LargeAfterSmallEvenIfCloser", {{16, 16, 0}, {40, 40, 0}}, 0},
        ChoiceCase{"CloserSmallReplaces", {{16, 16, 0}, {24, 24, 0}}, 1},
        ChoiceCase{"SmallAfterLargeEquallyFar", {{48, 48, 0}, {16, 16, 0}}, 1},
        ChoiceCase{"Of256And32", {{256, 256, 0}, {32, 32, 0}}, 1},
        ChoiceCase{"Of32And256", {{32, 32, 0}, {256, 256, 0}}, 0},
        ChoiceCase{"Of256And128", {{256, 256, 0}, {128, 128, 0}}, 1},
        // Width and height are judged each on its own.
        ChoiceCase{"TallerRefused", {{32, 16, 0}, {32, 48, 0}}, 0},
        ChoiceCase{"HeightCloser", {{32, 48, 0}, {32, 32, 0}}, 1},
        ChoiceCase{"WidthFitsHeightNot", {{32, 32, 0}, {32, 16, 0}}, 0},
        // Another standard size moves the target.
        ChoiceCase{"StandardSixteen", {{32, 32, 0}, {16, 16, 0}, {48, 48, 0}}, 1, kStandard16}),
    [](const auto& info) { return info.param.Name; });

using icontest::Bytes;
using icontest::Entry;
using icontest::IconFile;

TEST(IconDirectory, ReadsEveryField) {
  Entry wide{0, 0, 0x0100, Bytes(5, 0xAB)};  // 0 x 0 bytes, 256 colours
  Entry small{16, 24, 16, Bytes(3, 0xCD)};
  Bytes file = IconFile({wide, small});
  ASSERT_EQ(file.size(), 6u + 2 * 16 + 5 + 3);

  auto entries = vcl::ReadIconDirectory(file.data(), file.size());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].Width, 256);
  EXPECT_EQ((*entries)[0].Height, 256);
  EXPECT_EQ((*entries)[0].ColorCount, 256u);
  EXPECT_EQ((*entries)[0].BytesInRes, 5u);
  EXPECT_EQ((*entries)[0].ImageOffset, 38u);
  EXPECT_EQ((*entries)[1].Width, 16);
  EXPECT_EQ((*entries)[1].Height, 24);
  EXPECT_EQ((*entries)[1].ColorCount, 16u);
  EXPECT_EQ((*entries)[1].BytesInRes, 3u);
  EXPECT_EQ((*entries)[1].ImageOffset, 43u);
}

TEST(IconDirectory, RefusesNoImageAndEntriesPastTheEnd) {
  Bytes none = IconFile({});
  EXPECT_FALSE(vcl::ReadIconDirectory(none.data(), none.size()));

  // Two entries promised, one written.
  Bytes shortDirectory = IconFile({Entry{}}, 1, 2);
  EXPECT_FALSE(vcl::ReadIconDirectory(shortDirectory.data(), shortDirectory.size()));

  // The directory alone, its last byte missing.
  Bytes exact = IconFile({Entry{}});
  ASSERT_EQ(exact.size(), 22u);
  EXPECT_TRUE(vcl::ReadIconDirectory(exact.data(), exact.size()));
  EXPECT_FALSE(vcl::ReadIconDirectory(exact.data(), exact.size() - 1));

  for (std::size_t size = 0; size < 6; ++size) {
    EXPECT_FALSE(vcl::ReadIconHeader(exact.data(), size)) << size;
    EXPECT_FALSE(vcl::ReadIconDirectory(exact.data(), size)) << size;
  }
}

}  // namespace
