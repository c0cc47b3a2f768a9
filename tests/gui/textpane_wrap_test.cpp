// Long lines wrap into exactly the rows that wrapping the whole line at the
// pane's width gives, however the rows are asked for: forwards, backwards,
// at any position, after edits, and far into a line whose words repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <string>
#include <vector>

#include "RowStarts.h"
#include "platform/encoding/CodePage.h"
#include "platform/textpane/TextChars.h"
#include "platform/textpane/TextDocument.h"
#include "platform/textpane/TextRows.h"

namespace velmora_test {
namespace {

// Words of one to eleven letters in a fixed order, one blank between them:
// row breaks land anywhere, so a break at a fixed byte count shows.
std::string Words(std::size_t bytes) {
  std::string line;
  for (std::size_t i = 0; line.size() < bytes; ++i) {
    line.append((i * 7) % 11 + 1, static_cast<char>('a' + i % 26));
    line.push_back(' ');
  }
  line.resize(bytes);
  return line;
}

// One word again and again, ending in a different letter.
std::string Repeating(std::size_t bytes) {
  std::string line(bytes, 'w');
  for (std::size_t i = 7; i < line.size(); i += 8) line[i] = ' ';
  line.back() = 'z';
  return line;
}

class WrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::SetCodePage("UTF-8");
    decoder.Refresh();
  }
  // The row starts of a text, each line wrapped whole in one go.
  std::vector<std::size_t> WholeLineRows(qreal width) {
    vcl::TTextRows measure(doc, decoder);
    measure.SetWidth(width);
    std::vector<std::size_t> starts;
    for (std::size_t line = 0; line < doc.LineCount(); ++line) {
      std::size_t from = doc.LineStart(line);
      starts.push_back(from);
      std::u16string text;
      std::vector<std::uint32_t> offsets;
      decoder.Decode(doc.Read(from, doc.LineEnd(line) - from), text, offsets);
      for (std::size_t unit = 0;;) {
        bool all = false;
        unit += measure.FitUnits(text.data() + unit, text.size() - unit, all);
        if (all) break;
        starts.push_back(from + offsets[unit]);
      }
    }
    return starts;
  }
  std::vector<std::size_t> RowsForwards(vcl::TTextRows& rows) { return RowStartsForwards(rows); }
  std::vector<std::size_t> RowsBackwards(vcl::TTextRows& rows) { return RowStartsBackwards(rows, doc.Length()); }
  // The row that holds pos, from the whole line's rows.
  static std::size_t Holding(const std::vector<std::size_t>& starts, std::size_t pos) {
    return *(std::upper_bound(starts.begin(), starts.end(), pos) - 1);
  }

  vcl::TTextDocument doc;
  vcl::TCharDecoder decoder;
};

class LongLineWidths : public WrapTest, public ::testing::WithParamInterface<qreal> {};

TEST_P(LongLineWidths, RowsAreThoseOfTheWholeLine) {
  doc.SetText(Words(40000));
  const std::vector<std::size_t> whole = WholeLineRows(GetParam());
  ASSERT_GT(whole.size(), 40u);
  {
    vcl::TTextRows rows(doc, decoder);
    rows.SetWidth(GetParam());
    EXPECT_EQ(RowsForwards(rows), whole);
  }
  {
    vcl::TTextRows rows(doc, decoder);
    rows.SetWidth(GetParam());
    EXPECT_EQ(RowsBackwards(rows), whole);
  }
  vcl::TTextRows rows(doc, decoder);
  rows.SetWidth(GetParam());
  // Positions far apart first, then the bytes around every 16 KiB mark.
  for (std::size_t pos : {std::size_t{39000}, std::size_t{20}, std::size_t{25000}, std::size_t{5}})
    EXPECT_EQ(rows.RowStartOf(pos), Holding(whole, pos)) << pos;
  for (std::size_t mark = 16384; mark < 40000; mark += 16384) {
    EXPECT_EQ(std::count(whole.begin(), whole.end(), mark), 0) << "the text puts no break at " << mark;
    for (std::size_t pos = mark - 40; pos < mark + 40; ++pos)
      EXPECT_EQ(rows.RowStartOf(pos), Holding(whole, pos)) << pos;
  }
}

INSTANTIATE_TEST_SUITE_P(TwoWidths, LongLineWidths, ::testing::Values(150.0, 333.0));

TEST_F(WrapTest, RowsFollowEditsOfTheLine) {
  doc.SetText(Words(100000));
  vcl::TTextRows rows(doc, decoder);
  rows.SetWidth(200);
  rows.RowStartOf(doc.Length());  // rows known up to the end
  // A longer word near the start, words added near the end, a line break
  // between, and undo.
  struct TEdit {
    std::size_t Pos, Count;
    const char* Bytes;
  };
  for (TEdit edit : {TEdit{100, 1, "XXXXXXXXXXXX"}, TEdit{95000, 0, "QQQQ QQQQQQQQ"}, TEdit{50000, 1, "\r\n"}}) {
    doc.SaveUndo(0, 0);
    doc.Replace(edit.Pos, edit.Count, edit.Bytes);
    std::vector<std::size_t> whole = WholeLineRows(200);
    EXPECT_EQ(rows.RowStartOf(doc.Length()), whole.back()) << edit.Pos;
    EXPECT_EQ(RowsForwards(rows), whole) << edit.Pos;
  }
  std::size_t a = 0, b = 0;
  doc.Undo(a, b);
  EXPECT_EQ(RowsBackwards(rows), WholeLineRows(200));
}

TEST_F(WrapTest, BlanksHangingPastTheEdgeFillRowsOfAtMostTheirLimit) {
  // Blanks never break a row by their width; a row still ends at its limit,
  // so a line of them never makes one row too long to lay out.
  doc.SetText("word" + std::string(100000, ' ') + "end");
  const std::vector<std::size_t> whole = WholeLineRows(200);
  ASSERT_GE(whole.size(), 100000 / vcl::TTextRows::MaxRowUnits);
  for (std::size_t i = 1; i < whole.size(); ++i)
    EXPECT_LE(whole[i] - whole[i - 1], vcl::TTextRows::MaxRowUnits) << i;
  vcl::TTextRows rows(doc, decoder);
  rows.SetWidth(200);
  EXPECT_EQ(RowsBackwards(rows), whole);
  EXPECT_EQ(RowsForwards(rows), whole);
}

TEST_F(WrapTest, FarIntoARepeatingLineWithoutWrappingWhatIsBefore) {
  constexpr std::size_t Bytes = 4u << 20;
  doc.SetText(Repeating(Bytes));
  const std::vector<std::size_t> whole = WholeLineRows(333);
  vcl::TTextRows rows(doc, decoder);
  rows.SetWidth(333);
  EXPECT_EQ(rows.RowStartOf(Bytes), whole.back());
  std::size_t row = whole.back();
  for (std::size_t i = whole.size() - 1; i > whole.size() - 100; --i) {
    ASSERT_TRUE(rows.PrevRow(row, row));
    ASSERT_EQ(row, whole[i - 1]);
  }
  EXPECT_EQ(rows.RowStartOf(Bytes / 2), Holding(whole, Bytes / 2));
  EXPECT_LT(rows.LaidOutBytes(), 256u << 10);
}

TEST_F(WrapTest, ABreakInTheRepetitionMovesTheRowsAfterIt) {
  constexpr std::size_t Bytes = 4u << 20;
  std::string line = Repeating(Bytes);
  line[(1u << 20) + 7] = 'v';  // two words become one
  doc.SetText(line);
  vcl::TTextRows rows(doc, decoder);
  rows.SetWidth(333);
  EXPECT_EQ(rows.RowStartOf(Bytes), WholeLineRows(333).back());
  EXPECT_EQ(rows.RowStartOf(Bytes / 4), Holding(WholeLineRows(333), Bytes / 4));
  // And an edit far into the repetition, after its rows were found.
  doc.SaveUndo(0, 0);
  doc.Replace(3u << 20, 0, "xx");
  const std::vector<std::size_t> whole = WholeLineRows(333);
  EXPECT_EQ(rows.RowStartOf(doc.Length()), whole.back());
  EXPECT_EQ(rows.RowStartOf((3u << 20) - 5), Holding(whole, (3u << 20) - 5));
}

}  // namespace
}  // namespace velmora_test
