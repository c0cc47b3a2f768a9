// The pane's document model: text and line index after whole-text loads,
// insertions at the top, edits and undo, checked against a plain string.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textpane/TextDocument.h"

namespace {

using vcl::TTextDocument;

// Line starts of a text the slow way: 0 and the offset after every LF.
std::vector<std::size_t> LineStartsOf(const std::string& text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  return starts;
}

// Every query of the line index agrees with the plain string.
void ExpectMatches(const TTextDocument& doc, const std::string& text) {
  ASSERT_EQ(doc.Text(), text);
  ASSERT_EQ(doc.Length(), text.size());
  std::vector<std::size_t> starts = LineStartsOf(text);
  ASSERT_EQ(doc.LineCount(), starts.size());
  for (std::size_t line = 0; line < starts.size(); ++line) {
    ASSERT_EQ(doc.LineStart(line), starts[line]) << "line " << line;
    std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
    if (line + 1 < starts.size() && end > starts[line] && text[end - 1] == '\r') --end;
    ASSERT_EQ(doc.LineEnd(line), end) << "line " << line;
  }
  for (std::size_t pos = 0; pos <= text.size(); ++pos) {
    std::size_t line = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
    ASSERT_EQ(doc.LineOfPos(pos), line) << "pos " << pos;
  }
  for (std::size_t pos = 0; pos < text.size(); ++pos) ASSERT_EQ(doc.ByteAt(pos), text[pos]);
  // Compared where it lies: equal, and unequal to the text with any one byte
  // changed (so in every piece) or one byte more or less.
  ASSERT_TRUE(doc.Equals(text));
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    std::string changed = text;
    changed[pos] ^= 0x20;
    ASSERT_FALSE(doc.Equals(changed)) << "byte " << pos << " changed";
  }
  ASSERT_FALSE(doc.Equals(text + "x"));
  if (!text.empty()) {
    ASSERT_FALSE(doc.Equals(std::string_view(text).substr(1)));
  }
}

struct TStep {
  enum { Set, Top, Edit, Clear, Undo } Kind;
  std::string Bytes;     // what is set, inserted at the top, or put in place
  std::size_t Pos = 0;   // Edit: where
  std::size_t Count = 0; // Edit: bytes replaced
};

struct TCase {
  const char* Name;
  std::vector<TStep> Steps;
  std::string Text;                 // the text afterwards
  std::vector<std::size_t> Starts;  // its line starts
};

class DocumentSteps : public ::testing::TestWithParam<TCase> {};

TEST_P(DocumentSteps, LeaveTextAndLineIndex) {
  const TCase& c = GetParam();
  TTextDocument doc;
  for (const TStep& step : c.Steps) {
    std::size_t a = 0, b = 0;
    switch (step.Kind) {
      case TStep::Set: doc.SetText(step.Bytes); break;
      case TStep::Top: doc.InsertAtTop(step.Bytes); break;
      case TStep::Edit: doc.SaveUndo(0, 0); doc.Replace(step.Pos, step.Count, step.Bytes); break;
      case TStep::Clear: doc.Clear(); break;
      case TStep::Undo: doc.Undo(a, b); break;
    }
  }
  EXPECT_EQ(doc.Text(), c.Text);
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < doc.LineCount(); ++i) starts.push_back(doc.LineStart(i));
  EXPECT_EQ(starts, c.Starts);
  ExpectMatches(doc, c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentSteps,
    ::testing::Values(
        TCase{"Empty", {}, "", {0}},
        TCase{"SetTwoLines", {{TStep::Set, "a\r\nb"}}, "a\r\nb", {0, 3}},
        TCase{"FinalBreakGivesEmptyLastLine", {{TStep::Set, "ab\r\n"}}, "ab\r\n", {0, 4}},
        TCase{"OnlyBreaks", {{TStep::Set, "\r\n\r\n"}}, "\r\n\r\n", {0, 2, 4}},
        TCase{"ReversedLoadOrder",
              {{TStep::Clear, ""}, {TStep::Top, "cba\r\n"}, {TStep::Top, "fed\r\n"}, {TStep::Top, "\r\n"}},
              "\r\nfed\r\ncba\r\n", {0, 2, 7, 12}},
        TCase{"TopInsertWithoutBreakJoinsFirstLine",
              {{TStep::Top, "ef\r\n"}, {TStep::Top, "dba"}}, "dbaef\r\n", {0, 7}},
        TCase{"TopInsertOverSetText", {{TStep::Set, "abc\r\ndef"}, {TStep::Top, "x\r\n"}}, "x\r\nabc\r\ndef", {0, 3, 8}},
        TCase{"InsertInMiddle", {{TStep::Set, "abc\r\ndef"}, {TStep::Edit, "XY\r\nZ", 1, 0}},
              "aXY\r\nZbc\r\ndef", {0, 5, 10}},
        TCase{"DeleteAcrossBreak", {{TStep::Set, "ab\r\ncd"}, {TStep::Edit, "", 1, 4}}, "ad", {0}},
        TCase{"DeleteWholeText", {{TStep::Set, "ab\r\ncd"}, {TStep::Edit, "", 0, 6}}, "", {0}},
        TCase{"ReplaceAcrossPieces",
              {{TStep::Set, "11\r\n22"}, {TStep::Top, "00\r\n"}, {TStep::Edit, "-", 3, 4}},
              "00\r-\n22", {0, 5}},
        TCase{"AppendAtEnd", {{TStep::Set, "a"}, {TStep::Edit, "\r\n", 1, 0}, {TStep::Edit, "b", 3, 0}},
              "a\r\nb", {0, 3}},
        TCase{"UndoRestoresText", {{TStep::Set, "abc\r\nd"}, {TStep::Edit, "", 0, 5}, {TStep::Undo, ""}},
              "abc\r\nd", {0, 5}},
        TCase{"SecondUndoRedoes",
              {{TStep::Set, "abc\r\nd"}, {TStep::Edit, "", 0, 5}, {TStep::Undo, ""}, {TStep::Undo, ""}}, "d", {0}},
        TCase{"ClearEmpties", {{TStep::Set, "a\r\nb"}, {TStep::Top, "c"}, {TStep::Clear, ""}}, "", {0}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TextDocument, ReversedLoadStaysOnePiece) {
  TTextDocument doc;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    std::string line = std::to_string(i) + "\r\n";
    doc.InsertAtTop(line);
    expected.insert(0, line);
  }
  EXPECT_EQ(doc.PieceCount(), 1u);
  ExpectMatches(doc, expected);
}

// A whole text comes with the offsets of its line feeds, and both are taken
// over as they are: the text is not copied, nor searched for its lines again.
TEST(TextDocument, SetTextTakesTheBytesOver) {
  vcl::TCrLfText text{vcl::TBigBuffer::Allocate(1 << 20), vcl::TBigVector<std::uint32_t>(1 << 20)};
  std::memset(text.Bytes.Data(), 'x', text.Bytes.Size());
  for (std::uint32_t lf : {99u, 200u, 70000u}) {
    text.Bytes.Data()[lf - 1] = '\r';
    text.Bytes.Data()[lf] = '\n';
    text.LineFeeds.push_back(lf);
  }
  const char* data = text.Bytes.Data();
  TTextDocument doc;
  doc.SetText(std::move(text));
  EXPECT_EQ(doc.ChunkAt(0).data(), data);
  EXPECT_EQ(doc.LineCount(), 4u);
  EXPECT_EQ(doc.LineStart(2), 201u);
  EXPECT_EQ(doc.LineOfPos(70001), 3u);
}

TEST(TextDocument, UndoAfterTopInsertIsGone) {
  TTextDocument doc;
  doc.SetText("ab");
  doc.SaveUndo(0, 0);
  doc.Replace(0, 1, "");
  doc.InsertAtTop("x\r\n");
  std::size_t a = 0, b = 0;
  EXPECT_FALSE(doc.Undo(a, b));
  EXPECT_EQ(doc.Text(), "x\r\nb");
}

// Random edits of all kinds, each followed by a full comparison: catches an
// index that drifts after some mix of operations.
TEST(TextDocument, RandomEditsMatchPlainString) {
  std::mt19937 random(7);
  const std::string alphabet = "ab \r\n\n\r";
  auto randomBytes = [&](std::size_t max) {
    std::string s(random() % (max + 1), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  };
  TTextDocument doc;
  std::string text;
  std::string undoText;
  bool canUndo = false;
  for (int step = 0; step < 3000; ++step) {
    switch (random() % 10) {
      case 0:
        text = randomBytes(40);
        doc.SetText(text);
        canUndo = false;
        break;
      case 1:
      case 2: {
        // A line and its tail, long enough to cross whole words of eight.
        std::string top = randomBytes(20);
        std::string tail = randomBytes(3);
        doc.InsertAtTop(top, tail);
        text.insert(0, top + tail);
        if (!top.empty() || !tail.empty()) canUndo = false;
        break;
      }
      case 3:
        if (canUndo) {
          std::size_t a = 0, b = 0;
          ASSERT_TRUE(doc.Undo(a, b));
          std::swap(text, undoText);
        }
        break;
      default: {
        std::size_t pos = text.empty() ? 0 : random() % (text.size() + 1);
        std::size_t count = random() % 6;
        count = std::min(count, text.size() - pos);
        std::string bytes = randomBytes(6);
        if (count == 0 && bytes.empty()) break;
        doc.SaveUndo(0, 0);
        undoText = text;
        canUndo = true;
        doc.Replace(pos, count, bytes);
        text.replace(pos, count, bytes);
      }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectMatches(doc, text)) << "step " << step;
  }
}

}  // namespace

namespace {

TEST(TextDocument, TellsWhereItsLatestChangesBegan) {
  TTextDocument doc;
  doc.SetText("abcdef");
  std::uint64_t version = doc.Version();
  EXPECT_EQ(doc.UnchangedBefore(version), std::numeric_limits<std::size_t>::max());
  doc.Replace(4, 1, "X");
  doc.Replace(2, 0, "Y");
  EXPECT_EQ(doc.UnchangedBefore(version), 2u);
  version = doc.Version();
  doc.InsertAtTop("t");
  EXPECT_EQ(doc.UnchangedBefore(version), 0u);
  // An undo changes the text from the first edit of its step on.
  doc.SaveUndo(0, 0);
  doc.Replace(6, 1, "Z");
  doc.Replace(5, 0, "W");
  version = doc.Version();
  std::size_t a = 0, b = 0;
  ASSERT_TRUE(doc.Undo(a, b));
  EXPECT_EQ(doc.UnchangedBefore(version), 5u);
  // Changes too many to remember tell nothing.
  version = doc.Version();
  for (int i = 0; i < 40; ++i) doc.Replace(6, 0, "q");
  EXPECT_EQ(doc.UnchangedBefore(version), 0u);
}

}  // namespace

namespace {

// Lines added as a run stay out of the text until it is published, whichever
// operation publishes it, and then read as if each had been inserted at the
// top by itself; the line index agrees throughout.
TEST(TextDocument, TopRunsReadAsLinesInsertedOneByOne) {
  std::mt19937 random(11);
  auto randomLine = [&] {
    std::string s(random() % 30, 'x');
    for (char& c : s) c = "ab \r"[random() % 4];
    return s;
  };
  TTextDocument doc;
  std::string text;     // the text as it reads
  std::string pending;  // the run's lines not yet published, as they will stand
  for (int step = 0; step < 600; ++step) {
    switch (random() % 8) {
      case 0:
      case 1:
      case 2:
      case 3: {
        std::string line = randomLine();
        doc.AddLineToTopRun(line);
        pending.insert(0, line + "\r\n");
        break;
      }
      case 4:
        doc.PublishTopRun();
        text.insert(0, pending);
        pending.clear();
        break;
      case 5: {  // an insert of its own goes after the run's lines
        std::string top = randomLine() + "\n";
        doc.InsertAtTop(top);
        text.insert(0, pending);
        text.insert(0, top);
        pending.clear();
        break;
      }
      case 6: {  // an edit takes the run first
        std::size_t pos = random() % (text.size() + pending.size() + 1);
        text.insert(0, pending);
        pending.clear();
        doc.Replace(pos, 1, "e");
        text.replace(pos, pos < text.size() ? 1 : 0, "e");
        break;
      }
      case 7:
        if (random() % 4 == 0) {  // a new text drops the run
          doc.SetText("n\r\n");
          text = "n\r\n";
          pending.clear();
        }
        break;
    }
    ASSERT_EQ(doc.TopRunLength(), pending.size()) << "step " << step;
    ASSERT_NO_FATAL_FAILURE(ExpectMatches(doc, text)) << "step " << step;
  }
  doc.PublishTopRun();
  ExpectMatches(doc, pending + text);
}

// A run of lines after a text set whole makes one piece in front of it.
TEST(TextDocument, TopRunIsOnePieceInFrontOfTheText) {
  TTextDocument doc;
  doc.SetText("end\r\n");
  std::string expected = "end\r\n";
  for (int i = 0; i < 3000; ++i) {
    doc.AddLineToTopRun(std::to_string(i));
    expected.insert(0, std::to_string(i) + "\r\n");
    if (i % 1000 == 999) doc.PublishTopRun();
  }
  doc.PublishTopRun();
  EXPECT_EQ(doc.PieceCount(), 2u);
  ExpectMatches(doc, expected);
}

}  // namespace
