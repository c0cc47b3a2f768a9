// The text pane's editing rules without a window: the editing-action table,
// the clipboard's text both ways, undo steps, what the view is told, and
// edits that run out of memory at every allocation they make.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding/CodePage.h"
#include "platform/encoding/Utf8.h"
#include "platform/textpane/TextEditor.h"
#include "support/FailingAllocation.h"
#include "unit/text_editing_table.h"

namespace velmora_test {
namespace {

using vcl::TEditKey;
using vcl::TPlace;
using vcl::TTextChange;
using vcl::TTextEditor;

// Rows that are the lines themselves, one character a column.
class TLineView : public vcl::TEditorView {
 public:
  // The changes are kept in room taken beforehand: hearing of one must not
  // itself run out of memory in the tests that make memory run out.
  explicit TLineView(TTextEditor& editor) : editor_(editor) { Changes.reserve(256); }

  vcl::TRow RowAt(std::size_t rowStart) override {
    vcl::TRow row;
    row.Line = Doc().LineOfPos(rowStart);
    row.Start = Doc().LineStart(row.Line);
    row.LineEnd = row.End = Doc().LineEnd(row.Line);
    return row;
  }
  std::size_t RowStartOf(TPlace place) override { return Doc().LineStart(Doc().LineOfPos(place.Pos)); }
  bool NextRow(std::size_t rowStart, std::size_t& next) override {
    std::size_t line = Doc().LineOfPos(rowStart);
    if (line + 1 >= Doc().LineCount()) return false;
    next = Doc().LineStart(line + 1);
    return true;
  }
  bool PrevRow(std::size_t rowStart, std::size_t& prev) override {
    std::size_t line = Doc().LineOfPos(rowStart);
    if (line == 0) return false;
    prev = Doc().LineStart(line - 1);
    return true;
  }
  double XOf(TPlace place) override {
    double x = 0;
    for (std::size_t pos = RowStartOf(place); pos < place.Pos; pos = editor_.Decoder().NextCharPos(Doc(), pos)) ++x;
    return x;
  }
  TPlace PlaceAtX(std::size_t rowStart, double x) override {
    vcl::TRow row = RowAt(rowStart);
    std::size_t pos = row.Start;
    for (double column = 0; column + 0.5 < x && pos < row.End; ++column)
      pos = editor_.Decoder().NextCharPos(Doc(), pos);
    return {pos, false};
  }
  void CaretMoved() override { ++Moves; }
  void TextChanged(const TTextChange& change) override { Changes.push_back(change); }
  void Refused() override { ++Refusals; }

  int Moves = 0;
  int Refusals = 0;
  std::vector<TTextChange> Changes;

 private:
  const vcl::TTextDocument& Doc() const { return editor_.Document(); }
  TTextEditor& editor_;
};

// UTF-8 (valid, as a copy gives it) as the UTF-16 a desktop's clipboard holds.
std::u16string Utf16Of(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += length;
  }
  return out;
}

// A clipboard that holds its text as UTF-16, as a desktop's does; a copy
// arrives as UTF-8 of the size announced.
class THeldClipboard : public vcl::TClipboardPort {
 public:
  std::u16string Text() override { return Held; }
  void SetUtf8(std::size_t size, const std::function<void(char*)>& write) override {
    // Guard bytes after the announced size show a write past it.
    Utf8.assign(size + 4, '#');
    write(Utf8.data());
    EXPECT_EQ(Utf8.substr(size), "####") << "the copy wrote past the size it announced";
    Utf8.resize(size);
    Held = Utf16Of(Utf8);
  }
  std::u16string Held;
  std::string Utf8;  // as the copy wrote it
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::SetCodePage("UTF-8");
    editor.SetView(&view);
    editor.SetClipboard(&clipboard);
  }
  void TearDown() override { vcl::SetCodePage("UTF-8"); }

  std::size_t Caret() const { return editor.Caret().Pos; }
  void Run(const TAction& a) {
    switch (a.Kind) {
      case TAction::Key: editor.Key(a.Pressed, a.Mods); break;
      case TAction::Type:
        // One key press a character, as the keyboard delivers them.
        for (std::size_t i = 0; a.Text[i];) {
          std::size_t length = 1;
          while ((static_cast<unsigned char>(a.Text[i + length]) & 0xC0) == 0x80) ++length;
          editor.Type(std::string(a.Text + i, length));
          i += length;
        }
        break;
      case TAction::Click: editor.Press({a.Pos}, vcl::TSelect::Move); break;
      case TAction::ShiftClick: editor.Press({a.Pos}, vcl::TSelect::Extend); break;
      case TAction::DoubleClick: editor.DoubleClick(a.Pos); break;
      case TAction::Drag:
        editor.Press({a.Pos}, vcl::TSelect::Move);
        editor.DragTo({a.To});
        break;
      case TAction::DoubleClickDrag:
        editor.Press({a.Pos}, vcl::TSelect::Move);
        editor.DoubleClick(a.Pos);
        editor.DragTo({a.To});
        break;
    }
  }

  TTextEditor editor;
  TLineView view{editor};
  THeldClipboard clipboard;
};

class EditorActions : public EditorTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(EditorActions, LeaveTextAndSelection) {
  const TEditCase& c = GetParam();
  editor.SetText(c.Text);
  editor.Select(c.Anchor, c.Caret);
  for (const TAction& a : c.Actions) Run(a);
  EXPECT_EQ(editor.Document().Text(), c.After);
  EXPECT_EQ(editor.Anchor(), c.AfterAnchor);
  EXPECT_EQ(Caret(), c.AfterCaret);
}

INSTANTIATE_TEST_SUITE_P(Table, EditorActions, ::testing::ValuesIn(EditingActionTable()),
                         [](const auto& info) { return std::string(info.param.Name); });

// What the clipboard's keys do, each from "one" CR LF "two" with "ne" CR LF
// "t" selected and "new" on the clipboard.
struct TClipCase {
  const char* Name;
  TEditKey Key;
  unsigned Mods;
  std::u16string Clipboard;  // afterwards
  std::string Text;          // afterwards
};

class EditorClipboardKeys : public EditorTest, public ::testing::WithParamInterface<TClipCase> {};

TEST_P(EditorClipboardKeys, MoveTextThroughTheClipboard) {
  const TClipCase& c = GetParam();
  clipboard.Held = u"new";
  editor.SetText("one\r\ntwo");
  editor.Select(1, 6);
  EXPECT_EQ(editor.Key(c.Key, c.Mods), vcl::TKeyResult::Done);
  EXPECT_EQ(clipboard.Held, c.Clipboard);
  EXPECT_EQ(editor.Document().Text(), c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorClipboardKeys,
    ::testing::Values(TClipCase{"CtrlC", TEditKey::C, vcl::Ctrl, u"ne\nt", "one\r\ntwo"},
                      TClipCase{"CtrlInsert", TEditKey::Insert, vcl::Ctrl, u"ne\nt", "one\r\ntwo"},
                      TClipCase{"CtrlX", TEditKey::X, vcl::Ctrl, u"ne\nt", "owo"},
                      TClipCase{"ShiftDelete", TEditKey::Delete, vcl::Shift, u"ne\nt", "owo"},
                      TClipCase{"CtrlV", TEditKey::V, vcl::Ctrl, u"new", "onewwo"},
                      TClipCase{"ShiftInsert", TEditKey::Insert, vcl::Shift, u"new", "onewwo"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorTest, LettersWithoutCtrlAreNotCommands) {
  editor.SetText("ab");
  EXPECT_EQ(editor.Key(TEditKey::A, vcl::NoMods), vcl::TKeyResult::NotMine);
  EXPECT_EQ(editor.Key(TEditKey::V, vcl::Ctrl | vcl::Alt), vcl::TKeyResult::NotMine);
  EXPECT_EQ(editor.Document().Text(), "ab");
}

TEST_F(EditorTest, ClipboardHoldsEveryCharacterThePaneShows) {
  // A UTF-8 byte-order mark is a character of the text like any other.
  editor.SetText("\xEF\xBB\xBF" "ab\r\nc");
  editor.Key(TEditKey::A, vcl::Ctrl);
  editor.Key(TEditKey::C, vcl::Ctrl);
  EXPECT_EQ(clipboard.Held, u"\uFEFFab\nc");
  // A byte that is no character shows, and copies, as U+FFFD.
  editor.SetText("a\xFF" "b");
  editor.SelectAll();
  editor.Copy();
  EXPECT_EQ(clipboard.Held, u"a\uFFFDb");
  vcl::SetCodePage("WINDOWS-1252");
  editor.SetText("caf\xE9 \xEF\xBB\xBF");
  editor.SelectAll();
  editor.Copy();
  EXPECT_EQ(clipboard.Held, u"caf\u00E9 \u00EF\u00BB\u00BF");
}

// The characters the pane shows for the selection (U+FFFD for a byte that is
// none), with LF line breaks, in UTF-8: what another program pastes.
std::string ShownAsUtf8(const TTextEditor& editor) {
  const std::u16string chars = editor.SelectedChars();
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == u'\r' && i + 1 < chars.size() && chars[i + 1] == u'\n') continue;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < chars.size()) c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00);
    char encoded[4];
    out.append(encoded, vcl::EncodeUtf8(c, encoded));
  }
  return out;
}

// Copy converts the selection in windows of the text, never all of it at once:
// characters of several bytes and CR LF pairs that stand across a window's
// edge or a piece of the document, in every kind of code page, come out as the
// pane shows them.
TEST_F(EditorTest, CopyGivesTheCharactersThePaneShowsAsUtf8) {
  std::mt19937 random(20240917);
  for (const char* codePage : {"UTF-8", "WINDOWS-1252", "SHIFT_JIS", "GBK"}) {
    vcl::SetCodePage(codePage);
    // Bytes of every kind (ASCII, lead and trail bytes, UTF-8 sequences and
    // broken ones), no NUL; lines of up to 90 bytes joined by CR LF.
    const std::string alphabet = "ab \\~\x81\x82\x8e\xa1\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xfe\xff";
    std::string text;
    while (text.size() < 3 * 65536) {
      const std::size_t length = random() % 90;
      for (std::size_t k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
      text += "\r\n";
    }
    editor.SetText(text);
    editor.InsertAtTop("\xe2\x82\xac top", "\r\n");  // a second piece before the first
    const std::size_t length = editor.Document().Length();
    const std::pair<std::size_t, std::size_t> selections[] = {
        {0, length}, {1, length - 1}, {65536 - 3, 65536 + 5}, {65530, 2 * 65536 + 2}, {7, 8}, {length - 2, length}};
    for (const auto& [from, to] : selections) {
      editor.Select(from, to);
      editor.Copy();
      EXPECT_EQ(clipboard.Utf8, ShownAsUtf8(editor)) << codePage << " " << from << "-" << to;
    }
  }
}

TEST_F(EditorTest, PasteTakesTheCodePage) {
  vcl::SetCodePage("WINDOWS-1252");
  editor.SetText("x");
  editor.Select(1, 1);
  clipboard.Held = u"na\u00EFve \u20AC";
  editor.Paste();
  EXPECT_EQ(editor.Document().Text(), "xna\xEFve \x80");
  vcl::SetCodePage("UTF-8");
  editor.SetText("");
  clipboard.Held = u"\uFEFF\U0001F600";
  editor.Paste();
  EXPECT_EQ(editor.Document().Text(), "\xEF\xBB\xBF\xF0\x9F\x98\x80");
}

struct TPasteCase {
  const char* Name;
  const char* CodePage;
  std::string Bytes;
  std::string Pasted;
};

class PasteNormalisation : public ::testing::TestWithParam<TPasteCase> {};

TEST_P(PasteNormalisation, LineBreaksBecomeCrLfAndNulEnds) {
  const TPasteCase& c = GetParam();
  vcl::SetCodePage(c.CodePage);
  TTextEditor editor;
  EXPECT_EQ(editor.NormalisedPaste(c.Bytes), c.Pasted);
  vcl::SetCodePage("UTF-8");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasteNormalisation,
    ::testing::Values(TPasteCase{"Lf", "UTF-8", "a\nb", "a\r\nb"}, TPasteCase{"Cr", "UTF-8", "a\rb", "a\r\nb"},
                      TPasteCase{"CrLf", "UTF-8", "a\r\nb", "a\r\nb"},
                      TPasteCase{"LfCrIsTwoBreaks", "UTF-8", "a\n\rb", "a\r\n\r\nb"},
                      TPasteCase{"NulEnds", "UTF-8", std::string("q\0r", 3), "q"},
                      TPasteCase{"FinalBreak", "UTF-8", "a\n", "a\r\n"},
                      // In Shift-JIS 0x0A is never the second byte of a character,
                      // and a lead byte before a NUL is a character of its own.
                      TPasteCase{"DoubleByteKeepsBreak", "SHIFT_JIS", "\x81\n", "\x81\r\n"},
                      TPasteCase{"DoubleBytePair", "SHIFT_JIS", "\x82\xA0\n", "\x82\xA0\r\n"},
                      TPasteCase{"LeadByteBeforeNul", "SHIFT_JIS", std::string("\x81\0x", 3), "\x81"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorTest, UndoStepsFollowRunsOfTypingAndDeleting) {
  editor.SetText("abc def");
  editor.Select(3, 3);
  editor.Type("x");
  editor.Type("y");
  editor.Key(TEditKey::Z, vcl::Ctrl);
  EXPECT_EQ(editor.Document().Text(), "abc def");
  // Deleting forwards is a run of its own; the typing before it is not undone with it.
  editor.Select(0, 0);
  editor.Type("1");
  editor.Key(TEditKey::Delete, vcl::NoMods);
  editor.Key(TEditKey::Delete, vcl::NoMods);
  EXPECT_EQ(editor.Document().Text(), "1c def");
  editor.Key(TEditKey::Z, vcl::Ctrl);
  EXPECT_EQ(editor.Document().Text(), "1abc def");
  EXPECT_EQ(Caret(), 1u);
  // A selection set from outside ends the run: the next letter is a step of its own.
  editor.Type("2");
  editor.Select(2, 2);
  editor.Type("3");
  editor.Undo();
  EXPECT_EQ(editor.Document().Text(), "12abc def");
}

TEST_F(EditorTest, TheViewHearsWhatChanged) {
  editor.SetText("abc\r\ndef");
  ASSERT_EQ(view.Changes.size(), 1u);
  EXPECT_EQ(view.Changes[0].Kind, TTextChange::Whole);
  editor.Select(1, 7);
  int moves = view.Moves;
  editor.Type("Z");
  ASSERT_EQ(view.Changes.size(), 2u);
  EXPECT_EQ(view.Changes[1].Kind, TTextChange::Edit);
  EXPECT_EQ(view.Changes[1].From, 1u);
  EXPECT_EQ(view.Changes[1].Removed, 6u);
  EXPECT_EQ(view.Changes[1].Inserted, 1u);
  EXPECT_EQ(view.Moves, moves);  // the change tells of the caret too
  EXPECT_TRUE(editor.InsertAtTop("top", "\r\n"));
  EXPECT_EQ(view.Changes.back().Kind, TTextChange::AtTop);
  EXPECT_EQ(view.Changes.back().Inserted, 5u);
  EXPECT_EQ(Caret(), 5u);
  EXPECT_FALSE(editor.CanUndo());
  // Typed control characters change nothing and say nothing.
  std::size_t changes = view.Changes.size();
  editor.Type("\x1B");
  editor.Type("\x7F");
  EXPECT_EQ(view.Changes.size(), changes);
}

// An edit whose n-th allocation fails, for every n until it needs none more:
// the text, its lines and the selection stay as they were, and the edit can
// be made afterwards.
struct TFailCase {
  const char* Name;
  void (*Edit)(TTextEditor&, THeldClipboard&);
};

class EditRunningOutOfMemory : public EditorTest, public ::testing::WithParamInterface<TFailCase> {};

TEST_P(EditRunningOutOfMemory, LeavesTheTextAsItWas) {
  const TFailCase& c = GetParam();
  auto prepare = [this] {
    view.Changes.clear();
    editor.SetText("first line\r\nsecond line\r\nthird");
    editor.InsertAtTop("top", "\r\n");
    editor.Select(8, 20);
    editor.Type("typed");
    editor.Select(3, 9);
  };
  prepare();
  const std::string before = editor.Document().Text();
  std::vector<std::size_t> lines;
  for (std::size_t i = 0; i < editor.Document().LineCount(); ++i) lines.push_back(editor.Document().LineStart(i));
  bool succeeded = false;
  for (std::uint64_t n = 1; n < 200 && !succeeded; ++n) {
    prepare();
    clipboard.Held = u"pasted\nfrom the clipboard";
    try {
      TFailingAllocation failing(TFailing::Nth, n);
      c.Edit(editor, clipboard);
      succeeded = !TFailingAllocation::Refused();
    } catch (const std::bad_alloc&) {
    }
    if (succeeded) break;
    ASSERT_EQ(editor.Document().Text(), before) << "allocation " << n;
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(editor.Document().LineStart(i), lines[i]);
    ASSERT_EQ(editor.Document().LineCount(), lines.size());
    ASSERT_EQ(editor.Anchor(), 3u);
    ASSERT_EQ(Caret(), 9u);
  }
  EXPECT_TRUE(succeeded);
  EXPECT_NE(editor.Document().Text(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditRunningOutOfMemory,
    ::testing::Values(
        TFailCase{"Typing", [](TTextEditor& e, THeldClipboard&) { e.Type("x"); }},
        TFailCase{"Paste", [](TTextEditor& e, THeldClipboard&) { e.Paste(); }},
        TFailCase{"Cut", [](TTextEditor& e, THeldClipboard&) { e.Cut(); }},
        TFailCase{"Backspace", [](TTextEditor& e, THeldClipboard&) { e.Key(TEditKey::Backspace, vcl::NoMods); }},
        TFailCase{"Enter", [](TTextEditor& e, THeldClipboard&) { e.Key(TEditKey::Return, vcl::NoMods); }},
        TFailCase{"Undo", [](TTextEditor& e, THeldClipboard&) { e.Undo(); }},
        TFailCase{"InsertAtTop", [](TTextEditor& e, THeldClipboard&) { e.InsertAtTop("new", "\r\n"); }},
        TFailCase{"SetText", [](TTextEditor& e, THeldClipboard&) { e.SetText("whole\r\nnew text"); }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace velmora_test
