// The checked reads every record field goes through, and the one walk over
// each format's record envelopes that the checks and the players share.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "MetafileWriter.h"
#include "platform/metafile/RecordFields.h"
#include "platform/metafile/RecordTrace.h"
#include "platform/metafile/RecordView.h"
#include "platform/metafile/RecordWalk.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vcl::TCoordinateSize;
using vcl::TFixedRecord;
using vcl::TPointList;
using vcl::TRecordView;
using vcl::TValues;
using vcl::TWalkEnd;

// Builds small records byte by byte and checks that reads past the end are refused, then that each
// format's walk stops where and why it should. The view tests ask for values, points and
// fixed-size records at offsets in a few known words, and the optional that comes back is empty
// when the range does not fit. The walk tests run tables of good and broken streams, counting
// callback calls and comparing the end reported. The last test reads the text a trace gathers
// during such a walk.
Bytes Words32(std::initializer_list<std::uint32_t> values) {
  Bytes out;
  for (std::uint32_t v : values) mftest::Put(out, v, 4);
  return out;
}

TEST(MetafileRecordView, ValuesAreFoundOnlyWhereTheyLieWhole) {
  const Bytes bytes = Words32({1, 2, 3, 4});  // 16 bytes
  const TRecordView record(bytes.data(), bytes.size());
  struct TCase {
    const char* Name;
    std::uint64_t Offset, Count;
    std::size_t Stride;
    bool Found;
  };
  // Eight times this count is past 64 bits, so the fit cannot be judged by a plain product. The
  // offset near the top tests the sum instead: max - 2 plus 4 wraps round to 1, which would look
  // like a place inside the 16 bytes.
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() / 2;
  // Each value needs its whole stride inside the record, not just its own four bytes. Two pairs
  // from offset 4 are refused because 4 + 2 * 8 = 20 is past 16, although the second value itself
  // would end at 16. An empty range may start at the end, but not beyond it.
  const TCase cases[] = {
      {"all four", 0, 4, 4, true},
      {"one more than there is", 0, 5, 4, false},
      {"none, at the very end", 16, 0, 4, true},
      {"none, past the end", 17, 0, 4, false},
      {"pairs with a partner each: two fit", 0, 2, 8, true},
      {"pairs: the last partner missing", 4, 2, 8, false},
      {"a count whose bytes overflow", 0, huge, 8, false},
      {"an offset near the top of the range", std::numeric_limits<std::uint64_t>::max() - 2, 1, 4, false},
      {"a stride below the value's size", 0, 2, 2, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto values = TValues<std::uint32_t>::At(record, c.Offset, c.Count, c.Stride);
    ASSERT_EQ(values.has_value(), c.Found);
    if (values) {
      EXPECT_EQ(values->Count(), c.Count);
    }
  }
  // Read without a check of its own: the table holds this same request, and its ASSERT leaves the
  // test if it is not found. Stride 8 takes the words at bytes 0 and 8, which are 1 and 3.
  const auto pairs = TValues<std::uint32_t>::At(record, 0, 2, 8);
  EXPECT_EQ((*pairs)[0], 1u);
  EXPECT_EQ((*pairs)[1], 3u);
}

TEST(MetafileRecordView, PointListsReadBothWidthsWithTheirSigns) {
  Bytes bytes;
  // 70000 does not fit in 16 bits, so a wide list read at the narrow width could not give it back.
  for (int v : {-5, 7, 70000, -70000}) mftest::Put(bytes, static_cast<std::uint32_t>(v), 4);
  const TRecordView record(bytes.data(), bytes.size());
  const auto wide = TPointList::At(record, 0, 2, TCoordinateSize::Long);
  ASSERT_TRUE(wide);
  EXPECT_EQ((*wide)[0].X, -5);
  EXPECT_EQ((*wide)[0].Y, 7);
  EXPECT_EQ((*wide)[1].X, 70000);
  EXPECT_EQ((*wide)[1].Y, -70000);
  // The same 16 bytes as 16-bit points: four of them, the first (-5, -1).
  const auto narrow = TPointList::At(record, 0, 4, TCoordinateSize::Short);
  ASSERT_TRUE(narrow);
  // -5 is stored as FB FF FF FF, so its low half reads as -5 and its high half as -1.
  EXPECT_EQ((*narrow)[0].X, -5);
  EXPECT_EQ((*narrow)[0].Y, -1);
  // Three wide points need 24 bytes of the 16; below, four narrow ones from offset 4 would end at
  // 20.
  EXPECT_FALSE(TPointList::At(record, 0, 3, TCoordinateSize::Long));
  EXPECT_FALSE(TPointList::At(record, 4, 4, TCoordinateSize::Short));
}

TEST(MetafileRecordView, FixedRecordsAndTheirItems) {
  const Bytes bytes = Words32({10, 20, 30, 40, 50});
  const TRecordView record(bytes.data(), bytes.size());
  EXPECT_FALSE(TFixedRecord<24>::Of(record));
  const auto fixed = TFixedRecord<20>::Of(record);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->U32<16>(), 50u);
  // Offsets within a part count from the part's start: 8 + 4 is byte 12, which holds 40. The extra
  // parentheses keep the macro from splitting its arguments at the template's comma.
  EXPECT_EQ((fixed->Part<8, 8>().U32<4>()), 40u);
  const auto read = [](const TFixedRecord<8>& item) { return item.U32<0>() + item.U32<4>(); };
  // Two items of 8 bytes from byte 4 are (20, 30) and (40, 50), ending exactly at the record's 20
  // bytes; the reader's sums come back in order.
  const auto items = TFixedRecord<8>::Items(record, 4, 2, read);
  ASSERT_TRUE(items);
  EXPECT_EQ(*items, (std::vector<std::uint32_t>{50, 90}));
  EXPECT_FALSE(TFixedRecord<8>::Items(record, 8, 2, read));  // the second item would end past the record
}

// Enhanced records: type and size; the walk stops at the end record (type 14).
struct TEnhancedCase {
  const char* Name;
  Bytes Records;
  TWalkEnd End;
  // Calls made before the walk stopped; neither the end record nor a malformed one is counted.
  std::size_t Visited;
};

TEST(MetafileRecordWalk, EnhancedEnvelopes) {
  // Sizes are in bytes and include the 8 of type and size. In the case past the data, the second
  // record starts at byte 8 with 16 bytes left but claims 20, so only the first is visited.
  const TEnhancedCase cases[] = {
      {"two records and the end", Words32({1, 8, 2, 12, 0, 14, 8}), TWalkEnd::EndRecord, 2},
      {"records up to the last byte, no end", Words32({1, 8, 2, 8}), TWalkEnd::EndOfData, 2},
      {"a size below the envelope", Words32({1, 8, 2, 4, 14, 8}), TWalkEnd::Malformed, 1},
      {"a size that is no multiple of 4", Words32({1, 10, 0, 14, 8}), TWalkEnd::Malformed, 0},
      {"a size past the data", Words32({1, 8, 2, 20, 14, 8}), TWalkEnd::Malformed, 1},
      {"bytes left over after the records", [] { Bytes b = Words32({1, 8}); b.push_back(0); return b; }(),
       TWalkEnd::Malformed, 1},
      {"records after the end are not met", Words32({14, 8, 1, 2}), TWalkEnd::EndRecord, 0},
  };
  for (const TEnhancedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::size_t visited = 0;
    const auto walk = vcl::WalkEnhancedRecords(c.Records.data(), c.Records.size(), nullptr,
                                               [&](std::uint32_t, const TRecordView&) { ++visited; });
    EXPECT_EQ(walk.End, c.End);
    EXPECT_EQ(visited, c.Visited);
    // The end record is looked at only when the walk reports having met one.
    if (c.End == TWalkEnd::EndRecord) {
      EXPECT_EQ(walk.EndRecord.Size(), 8u);
    }
  }
}

// Windows records after an 18-byte header: size in words and function; the
// end record is function 0.
Bytes WindowsRecords(std::initializer_list<std::pair<std::uint32_t, std::uint16_t>> records, int extra = 0) {
  Bytes out(18, 0);
  for (const auto& [words, function] : records) {
    mftest::Put(out, words, 4);
    mftest::Put(out, function, 2);
    // The envelope is three words, so filling starts at the fourth. The 64-byte cap leaves the
    // 900-word record shorter than it claims, which is what its case needs.
    for (std::uint32_t i = 3; i < words && out.size() < 64; ++i) mftest::Put(out, 0, 2);
  }
  out.insert(out.end(), static_cast<std::size_t>(extra), 0);
  return out;
}

TEST(MetafileRecordWalk, WindowsEnvelopes) {
  struct TCase {
    const char* Name;
    Bytes Records;
    TWalkEnd End;
    std::size_t Visited;
  };
  // A record needs at least its three-word envelope, so a size of 2 is malformed, as are 4
  // leftover bytes. Data that stops exactly after a record, or after the header alone, is a plain
  // end of data.
  const TCase cases[] = {
      {"two records and the end", WindowsRecords({{4, 0x0102}, {3, 0x001E}, {3, 0}}), TWalkEnd::EndRecord, 2},
      {"no end record", WindowsRecords({{4, 0x0102}}), TWalkEnd::EndOfData, 1},
      {"a record of two words", WindowsRecords({{2, 0x001E}, {3, 0}}), TWalkEnd::Malformed, 0},
      {"a record past the data", WindowsRecords({{3, 0x001E}, {900, 0x0102}}), TWalkEnd::Malformed, 1},
      {"part of an envelope left over", WindowsRecords({{3, 0x001E}}, 4), TWalkEnd::Malformed, 1},
      {"no records at all", WindowsRecords({}), TWalkEnd::EndOfData, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::size_t visited = 0;
    const auto walk = vcl::WalkWindowsRecords(c.Records.data(), c.Records.size(), nullptr,
                                              [&](std::uint16_t, const TRecordView&) { ++visited; });
    EXPECT_EQ(walk.End, c.End);
    EXPECT_EQ(visited, c.Visited);
  }
}

TEST(MetafileRecordWalk, TraceNamesEachRecordMet) {
  const Bytes bytes = Words32({1, 8, 9999, 12, 0, 14, 8});
  vcl::TRecordTrace trace;
  // The callback does nothing, so the lines come from the walk itself, including one for the end
  // record that callbacks never get.
  vcl::WalkEnhancedRecords(bytes.data(), bytes.size(), &trace, [](std::uint32_t, const TRecordView&) {});
  EXPECT_EQ(trace.Text(), "1 Header 8\n2 type-9999 12\n3 Eof 8\n");
}

}  // namespace
