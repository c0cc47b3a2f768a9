// Lines of the world's scripts wrap into the rows that Qt's text engine gives
// the whole line at the same width and font; no row starts inside a grapheme
// cluster; and simple text, measured a character at a time, wraps into the
// rows the engine gives it too.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <string>
#include <vector>

#include "RowStarts.h"
#include "ScriptLines.h"
#include "platform/encoding/CodePage.h"
#include "platform/textpane/TextChars.h"
#include "platform/textpane/TextDocument.h"
#include "platform/textpane/TextRows.h"

namespace velmora_test {
namespace {

class ScriptWrapTest : public ::testing::TestWithParam<std::tuple<TScriptLine, qreal>> {
 protected:
  void SetUp() override {
    vcl::SetCodePage("UTF-8");
    decoder.Refresh();
    font = QFont("DejaVu Sans");
    font.setKerning(false);  // as the pane has it
  }
  // The row starts that the text engine gives each line laid out whole.
  std::vector<std::size_t> EngineRows(qreal width, qreal tabDistance) {
    std::vector<std::size_t> starts;
    for (std::size_t line = 0; line < doc.LineCount(); ++line) {
      std::size_t from = doc.LineStart(line);
      std::u16string text;
      std::vector<std::uint32_t> offsets;
      decoder.Decode(doc.Read(from, doc.LineEnd(line) - from), text, offsets);
      QTextLayout layout(QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())),
                         font);
      QTextOption option;
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      option.setTabStopDistance(tabDistance);
      option.setTextDirection(Qt::LeftToRight);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(width);
        starts.push_back(from + offsets[static_cast<std::size_t>(row.textStart())]);
      }
      layout.endLayout();
      if (starts.empty() || starts.back() < from) starts.push_back(from);
    }
    return starts;
  }
  std::vector<std::size_t> RowsForwards(vcl::TTextRows& rows) { return RowStartsForwards(rows); }
  std::vector<std::size_t> RowsBackwards(vcl::TTextRows& rows) { return RowStartsBackwards(rows, doc.Length()); }
  // Row starts that fall inside a grapheme cluster of their line.
  std::vector<std::size_t> StartsInsideClusters(const std::vector<std::size_t>& starts) {
    std::vector<std::size_t> inside;
    for (std::size_t start : starts) {
      std::size_t line = doc.LineOfPos(start);
      std::size_t from = doc.LineStart(line);
      std::u16string text;
      std::vector<std::uint32_t> offsets;
      decoder.Decode(doc.Read(from, doc.LineEnd(line) - from), text, offsets);
      auto unit = std::lower_bound(offsets.begin(), offsets.end(), static_cast<std::uint32_t>(start - from));
      QString qtext(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
      QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, qtext);
      clusters.setPosition(static_cast<qsizetype>(unit - offsets.begin()));
      if (!clusters.isAtBoundary()) inside.push_back(start);
    }
    return inside;
  }
  // The rows' texts about the first row where `starts` and `other` part, for
  // a failure message a reader can follow.
  std::string RowTexts(const std::vector<std::size_t>& starts, const std::vector<std::size_t>& other) {
    std::size_t first = std::mismatch(starts.begin(), starts.end(), other.begin(), other.end()).first - starts.begin();
    std::string out;
    for (std::size_t i = first > 2 ? first - 2 : 0; i < starts.size() && i < first + 3; ++i) {
      std::size_t end = i + 1 < starts.size() ? starts[i + 1] : doc.Length();
      out += "[" + doc.Read(starts[i], std::min(end, doc.LineEnd(doc.LineOfPos(starts[i]))) - starts[i]) + "]\n";
    }
    return out;
  }

  vcl::TTextDocument doc;
  vcl::TCharDecoder decoder;
  QFont font;
};

TEST_P(ScriptWrapTest, RowsAreTheEnginesForTheWholeLine) {
  const auto& [script, width] = GetParam();
  // Three lines of the script, one short, with the Polish line between.
  std::string text = Repeat(script.Sentence, 900) + "\r\n" + script.Sentence + "\r\n" +
                     Repeat(ScriptLines[0].Sentence, 300) + "\r\n" + Repeat(script.Sentence, 2000);
  doc.SetText(text);
  vcl::TTextRows rows(doc, decoder);
  rows.SetFont(font);
  rows.SetWidth(width);
  const std::vector<std::size_t> engine = EngineRows(width, rows.TabDistance());
  ASSERT_GT(engine.size(), 6u);
  std::vector<std::size_t> forwards = RowsForwards(rows);
  EXPECT_EQ(forwards, engine) << script.Name << "\npane:\n" << RowTexts(forwards, engine) << "engine:\n" << RowTexts(engine, forwards);
  vcl::TTextRows again(doc, decoder);
  again.SetFont(font);
  again.SetWidth(width);
  EXPECT_EQ(RowsBackwards(again), engine) << script.Name;
  EXPECT_EQ(StartsInsideClusters(forwards), std::vector<std::size_t>{}) << script.Name;
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<TScriptLine, qreal>>& info) {
  std::string name = std::get<0>(info.param).Name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name + "_" + std::to_string(static_cast<int>(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptWrapTest,
                         ::testing::Combine(::testing::ValuesIn(ScriptLines), ::testing::Values(150.0, 333.0)),
                         CaseName);

class SimpleTextTest : public ScriptWrapTest {};

// Lines below an edit keep the rows (and layouts) they had, moved by what the
// edit added or took; they must be the rows a fresh wrap gives.
TEST_F(SimpleTextTest, RowsKeptBelowAnEditAreThoseOfTheNewText) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += Repeat(ScriptLines[1 + i % 9].Sentence, 300 + 40 * i) + "\r\n";
  doc.SetText(text);
  vcl::TTextRows rows(doc, decoder);
  rows.SetFont(font);
  rows.SetWidth(200);
  RowsForwards(rows);  // every line wrapped and kept
  struct TEdit {
    std::size_t Line, Offset, Removed;
    const char* Inserted;
  };
  // Longer, shorter, a line break added, a line break taken away.
  for (TEdit edit : {TEdit{2, 10, 0, "हिन्दी भाषा "}, TEdit{5, 3, 30, ""}, TEdit{1, 20, 0, "\r\n"},
                     TEdit{7, 0, 2, "x"}}) {
    std::size_t from = doc.LineStart(edit.Line) + edit.Offset;
    if (edit.Offset == 0) from -= 2;  // the line break before the line
    while ((static_cast<unsigned char>(doc.ByteAt(from)) & 0xC0) == 0x80) ++from;
    std::size_t to = from + edit.Removed;
    while (to < doc.Length() && (static_cast<unsigned char>(doc.ByteAt(to)) & 0xC0) == 0x80) ++to;
    doc.SaveUndo(0, 0);
    doc.Replace(from, to - from, edit.Inserted);
    rows.TextEdited(from, to - from, std::string_view(edit.Inserted).size());
    vcl::TTextRows fresh(doc, decoder);
    fresh.SetFont(font);
    fresh.SetWidth(200);
    EXPECT_EQ(RowsForwards(rows), RowsForwards(fresh)) << edit.Line;
    EXPECT_EQ(RowsBackwards(rows), RowsForwards(fresh)) << edit.Line;
  }
}

// Where the characters are all simple, the quick measure and the engine
// agree row for row: plain ASCII, Latin with diacritics, Greek, Cyrillic,
// runs of blanks, words joined by hyphens, and a word wider than the row.
// (A line with tabs goes to the engine, which says where each tab ends.)
TEST_F(SimpleTextTest, TheQuickMeasureGivesTheEnginesRows) {
  const char* lines[] = {
      "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs! ",
      "Zażółć gęślą jaźń, pchnąć w tę łódź jeża lub ośm skrzyń fig. Ça déjà vu, naïve façade. ",
      "Τάχιστη αλώπηξ βαφής ψημένη γη, δρασκελίζει υπέρ νωθρού κυνός. Съешь же ещё этих мягких булок. ",
      "a\tb\t\tcolumn    after   blanks\t x ",
      "Supercalifragilisticexpialidocious-and-then-some-more-without-any-blank-at-all ",
  };
  for (qreal width : {97.0, 150.0, 333.0}) {
    std::string text;
    for (const char* line : lines) text += Repeat(line, 700) + "\r\n";
    doc.SetText(text);
    vcl::TTextRows rows(doc, decoder);
    rows.SetFont(font);
    rows.SetWidth(width);
    std::vector<std::size_t> forwards = RowsForwards(rows);
    std::vector<std::size_t> engine = EngineRows(width, rows.TabDistance());
    EXPECT_EQ(forwards, engine) << width << "\npane:\n" << RowTexts(forwards, engine) << "engine:\n" << RowTexts(engine, forwards);
  }
}

TEST(SimpleUnitsTest, TheTableKeepsEveryOtherScriptForTheEngine) {
  struct TCase {
    char16_t Unit;
    bool Simple;
  } cases[] = {{u'a', true},     {u'\t', false},    {u'\u0142', true},  {u'\u00E9', true},  {u'\u03A9', true},
               {u'\u0416', true}, {u'\u0301', false}, {u'\u00AD', false}, {u'\u05D0', false}, {u'\u0627', false},
               {u'\u0915', false}, {u'\u0E01', false}, {u'\u4E2D', false}, {u'\u1100', false}, {u'\u200D', false},
               {static_cast<char16_t>(0xD83D), false}, {u'\u0483', false}, {u'\u2013', false}};
  for (const TCase& c : cases)
    EXPECT_EQ(vcl::TTextRows::IsSimpleUnit(c.Unit), c.Simple) << std::hex << static_cast<int>(c.Unit);
}

}  // namespace
}  // namespace velmora_test
