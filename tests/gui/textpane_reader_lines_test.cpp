// What a screen reader reads the pane by, asked through Qt's accessibility
// as AT-SPI asks it: a line is a row of the pane, as Qt's own text widgets
// answer, so that a wrapped line is read a row at a time (the whole line,
// read again for every row, is what a reader must not get); the caret's line
// is the row the caret shows on; characters, words and sentences are the
// pane's own; a huge line is read near the place asked about.
#include <QAccessible>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ScriptLines.h"
#include "platform/textpane/TextPaneAccessible.h"
#include "platform/textpane/TextPaneReaderSpans.h"
#include "textpane_fixture.h"

namespace velmora_test {
namespace {

struct TPiece {
  int Start = -1, End = -1;
  QString Text;
  bool operator==(const TPiece& o) const { return Start == o.Start && End == o.End && Text == o.Text; }
};

std::ostream& operator<<(std::ostream& out, const TPiece& p) {
  return out << "[" << p.Start << ", " << p.End << ") \"" << p.Text.toStdString() << "\"";
}

class ReaderLines : public TextPaneTest {
 protected:
  QAccessibleTextInterface* Reader() { return QAccessible::queryAccessibleInterface(&pane)->textInterface(); }
  enum class TSide { At, Before, After };
  TPiece Piece(int offset, QAccessible::TextBoundaryType kind, TSide side = TSide::At) {
    TPiece p;
    p.Text = side == TSide::At       ? Reader()->textAtOffset(offset, kind, &p.Start, &p.End)
             : side == TSide::Before ? Reader()->textBeforeOffset(offset, kind, &p.Start, &p.End)
                                     : Reader()->textAfterOffset(offset, kind, &p.Start, &p.End);
    return p;
  }
  TPiece LineAt(int offset) { return Piece(offset, QAccessible::LineBoundary); }
  // Every character's start in the pane's UTF-8 text: its byte, by the
  // character offset a screen reader knows it by.
  std::map<int, std::size_t> CharStarts(const std::string& text) {
    std::map<int, std::size_t> starts;
    for (std::size_t pos = 0; pos <= text.size(); ++pos)
      if (pos == text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80)
        starts[static_cast<int>(vcl::TextPaneUnitOffset(pane, pos))] = pos;
    return starts;
  }
  int RowTop(std::size_t pos) { return pane.PosRect(pos).top(); }
};

TEST_F(ReaderLines, EveryPlaceOfAWrappedLineReadsTheRowItShowsOn) {
  for (const TScriptLine& script : ScriptLines) {
    SCOPED_TRACE(script.Name);
    const std::string text = Repeat(script.Sentence, 500) + "\r\n" + script.Sentence;
    pane.SetText(std::string_view(text));
    const std::size_t lineEnd = text.find("\r\n");
    std::map<int, std::size_t> starts = CharStarts(text);
    std::vector<int> rowStarts;
    for (const auto& [unit, pos] : starts) {
      if (pos > lineEnd) break;
      TPiece row = LineAt(unit);
      ASSERT_TRUE(starts.count(row.Start) && starts.count(row.End)) << "at " << unit << ": " << row;
      const std::size_t from = starts[row.Start], to = starts[row.End];
      // The row holds the place (a wrapped row's end starts the next row)
      // and shows where the caret shows for it.
      EXPECT_LE(row.Start, unit);
      EXPECT_TRUE(unit < row.End || pos == lineEnd) << "at " << unit << ": " << row;
      EXPECT_EQ(RowTop(from), RowTop(pos)) << "at " << unit << ": " << row;
      if (to < lineEnd) {
        EXPECT_GT(RowTop(to), RowTop(from)) << "the row " << row << " ends before its end";
      }
      EXPECT_EQ(row.Text, Reader()->text(row.Start, row.End));
      EXPECT_FALSE(row.Text.contains(u'\r') || row.Text.contains(u'\n')) << row;
      if (rowStarts.empty() || rowStarts.back() != row.Start) rowStarts.push_back(row.Start);
      if (HasFailure()) return;  // the first place read wrong says it
    }
    EXPECT_GE(rowStarts.size(), 2u) << "the line did not wrap";
  }
}

// A screen reader steps through the text by the rows after and before the
// one it reads: the rows follow each other without a gap but the line breaks
// between lines, and back to front they are the same rows.
TEST_F(ReaderLines, TheRowsOneAfterAnotherMakeTheText) {
  const std::string text = Repeat(ScriptLines[0].Sentence, 300) + "\r\n\r\nshort\r\n" +
                           Repeat(ScriptLines[2].Sentence, 200) + "\r\n" + Repeat(ScriptLines[5].Sentence, 200);
  pane.SetText(std::string_view(text));
  const int count = Reader()->characterCount();

  std::vector<TPiece> forwards{LineAt(0)};
  while (forwards.back().End < count) {
    TPiece next = Piece(forwards.back().Start, QAccessible::LineBoundary, TSide::After);
    ASSERT_GT(next.Start, forwards.back().Start) << "no row after " << forwards.back();
    forwards.push_back(next);
  }
  EXPECT_EQ(Piece(forwards.back().Start, QAccessible::LineBoundary, TSide::After), (TPiece{count, count, ""}));
  std::vector<TPiece> backwards{LineAt(count)};
  while (backwards.back().Start > 0) {
    TPiece before = Piece(backwards.back().Start, QAccessible::LineBoundary, TSide::Before);
    ASSERT_LE(before.End, backwards.back().Start) << "no row before " << backwards.back();
    ASSERT_LT(before.Start, backwards.back().Start) << "no row before " << backwards.back();
    backwards.push_back(before);
  }
  EXPECT_EQ(Piece(0, QAccessible::LineBoundary, TSide::Before), (TPiece{0, 0, ""}));
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(forwards, backwards);

  QString joined = forwards.front().Text;
  for (std::size_t i = 1; i < forwards.size(); ++i) {
    const TPiece& prev = forwards[i - 1];
    const TPiece& row = forwards[i];
    if (row.Start != prev.End) {
      ASSERT_EQ(Reader()->text(prev.End, row.Start), QStringLiteral("\r\n")) << prev << " then " << row;
      joined += QStringLiteral("\r\n");
    }
    joined += row.Text;
  }
  EXPECT_EQ(joined, QString::fromUtf8(text));
  EXPECT_GE(forwards.size(), 9u);  // five lines, three of them wrapped
}

// The caret at a wrapped row's end (after End) shows on the row it ends: the
// reader reads that row at the caret. The same offset without the caret there
// is where the next row starts.
TEST_F(ReaderLines, TheCaretsLineIsTheRowItShowsOn) {
  const std::string text = Repeat(ScriptLines[0].Sentence, 300);
  pane.SetText(std::string_view(text));
  pane.SetSelection(0, 0);
  QTest::keyClick(&pane, Qt::Key_End);
  const int caret = Reader()->cursorPosition();
  ASSERT_GT(caret, 0);
  ASSERT_LT(caret, Reader()->characterCount());
  EXPECT_EQ(LineAt(caret).Start, 0);
  EXPECT_EQ(LineAt(caret).End, caret);

  pane.SetSelection(0, 0);
  EXPECT_EQ(LineAt(caret).Start, caret);
  EXPECT_GT(LineAt(caret).End, caret);
}

// Characters are grapheme clusters as the caret steps over them, words are
// what Ctrl+arrows step over (with their trailing blanks), sentences Unicode's
// within a line, paragraphs the text's lines.
TEST_F(ReaderLines, CharactersWordsSentencesAndParagraphsAreThePanes) {
  const std::string text = "Hello world. Next one\r\nZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x87\xB5\xF0\x9F\x87\xB1 x";
  pane.SetText(std::string_view(text));
  const int flag = 30;  // "Hello world. Next one" 21, CR LF 2, "Zażółć " 7
  struct TCase {
    int Offset;
    QAccessible::TextBoundaryType Kind;
    TSide Side;
    TPiece Expected;
  };
  using A = QAccessible;
  const TCase cases[] = {
      {6, A::CharBoundary, TSide::At, {6, 7, "w"}},
      {flag, A::CharBoundary, TSide::At, {flag, flag + 4, QString::fromUtf8("\xF0\x9F\x87\xB5\xF0\x9F\x87\xB1")}},
      {flag, A::CharBoundary, TSide::Before, {flag - 1, flag, " "}},
      {flag + 4, A::CharBoundary, TSide::Before, {flag, flag + 4, QString::fromUtf8("\xF0\x9F\x87\xB5\xF0\x9F\x87\xB1")}},
      {21, A::CharBoundary, TSide::At, {21, 23, "\r\n"}},
      {2, A::WordBoundary, TSide::At, {0, 6, "Hello "}},
      {8, A::WordBoundary, TSide::At, {6, 13, "world. "}},
      {8, A::WordBoundary, TSide::Before, {0, 6, "Hello "}},
      {8, A::WordBoundary, TSide::After, {13, 18, "Next "}},
      {8, A::SentenceBoundary, TSide::At, {0, 13, "Hello world. "}},
      {8, A::SentenceBoundary, TSide::After, {13, 21, "Next one"}},
      {14, A::SentenceBoundary, TSide::After, {23, 36, QString::fromUtf8("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x87\xB5\xF0\x9F\x87\xB1 x")}},
      {25, A::SentenceBoundary, TSide::Before, {13, 21, "Next one"}},
      {14, A::ParagraphBoundary, TSide::At, {0, 21, "Hello world. Next one"}},
      {14, A::ParagraphBoundary, TSide::After, {23, 36, QString::fromUtf8("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x87\xB5\xF0\x9F\x87\xB1 x")}},
      {2, A::ParagraphBoundary, TSide::Before, {0, 0, ""}},
      {36, A::CharBoundary, TSide::After, {36, 36, ""}},
      {35, A::CharBoundary, TSide::At, {35, 36, "x"}},
  };
  for (const TCase& c : cases) {
    TPiece got = Piece(c.Offset, c.Kind, c.Side);
    EXPECT_EQ(got, c.Expected) << "kind " << c.Kind << " side " << static_cast<int>(c.Side) << " at " << c.Offset;
  }
}

// A line of megabytes: what is read about a place in its middle is found from
// the bytes near it, never by wrapping or converting the line.
TEST_F(ReaderLines, AHugeLineIsReadNearThePlaceAskedAbout) {
  const std::string text = Repeat("lorem ipsum dolor sit amet ", 8u << 20);
  pane.SetText(std::string_view(text));
  const int middle = Reader()->characterCount() / 2;
  const std::uint64_t laidOut = pane.LaidOutBytes();

  TPiece row = LineAt(middle);
  EXPECT_LE(row.Start, middle);
  EXPECT_GT(row.End, middle);
  EXPECT_LT(row.End - row.Start, 200);
  TPiece next = Piece(middle, QAccessible::LineBoundary, TSide::After);
  TPiece before = Piece(middle, QAccessible::LineBoundary, TSide::Before);
  EXPECT_EQ(next.Start, row.End);
  EXPECT_EQ(before.End, row.Start);
  EXPECT_EQ(next.Text, Reader()->text(next.Start, next.End));

  for (auto kind : {QAccessible::WordBoundary, QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary}) {
    TPiece piece = Piece(middle, kind);
    EXPECT_LE(piece.Start, middle) << kind;
    EXPECT_GT(piece.End, middle) << kind;
    EXPECT_LE(piece.End - piece.Start, static_cast<int>(vcl::ReaderSpanLimit)) << kind;
    EXPECT_EQ(piece.Text.size(), piece.End - piece.Start) << kind;
  }
  const QStringList words{"lorem ", "ipsum ", "dolor ", "sit ", "amet "};
  EXPECT_TRUE(words.contains(Piece(middle, QAccessible::WordBoundary).Text));
  EXPECT_LT(pane.LaidOutBytes() - laidOut, 1u << 20);
}

}  // namespace
}  // namespace velmora_test
