// Editing in the text pane as a user does it: each row of the table starts
// from a text and a selection, presses keys or clicks, and names the text and
// selection that must be left.
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

#include <functional>
#include <vector>

#include "textpane_fixture.h"

namespace velmora_test {
namespace {

struct TAction {
  enum { Key, Type, Click, ShiftClick, DoubleClick, Drag, DoubleClickDrag } Kind;
  int Code = 0;                           // Key: the key; Click kinds: the document position
  Qt::KeyboardModifiers Mods = Qt::NoModifier;
  const char* Text = "";                  // Type: UTF-8 typed text; Drag: unused
  std::size_t To = 0;                     // Drag: where the drag ends
};

TAction K(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { return {TAction::Key, key, mods, "", 0}; }
TAction T(const char* text) { return {TAction::Type, 0, Qt::NoModifier, text, 0}; }
TAction C(int pos) { return {TAction::Click, pos, Qt::NoModifier, "", 0}; }
TAction SC(int pos) { return {TAction::ShiftClick, pos, Qt::NoModifier, "", 0}; }
TAction DC(int pos) { return {TAction::DoubleClick, pos, Qt::NoModifier, "", 0}; }
TAction D(int from, int to) { return {TAction::Drag, from, Qt::NoModifier, "", static_cast<std::size_t>(to)}; }
TAction DCD(int from, int to) {
  return {TAction::DoubleClickDrag, from, Qt::NoModifier, "", static_cast<std::size_t>(to)};
}

const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

struct TEditCase {
  const char* Name;
  std::string Text;        // the pane's text before
  std::size_t Anchor;      // selection before: anchor and caret
  std::size_t Caret;
  std::vector<TAction> Actions;
  std::string After;       // the text after
  std::size_t AfterAnchor; // selection after
  std::size_t AfterCaret;
};

class EditingActions : public TextPaneTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(EditingActions, LeaveTextAndSelection) {
  const TEditCase& c = GetParam();
  pane.SetText(c.Text);
  pane.SetSelection(c.Anchor, c.Caret);
  for (const TAction& a : c.Actions) {
    switch (a.Kind) {
      case TAction::Key: QTest::keyClick(&pane, static_cast<Qt::Key>(a.Code), a.Mods); break;
      case TAction::Type: Type(QString::fromUtf8(a.Text)); break;
      case TAction::Click:
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(a.Code));
        break;
      case TAction::ShiftClick:
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::ShiftModifier, PointOf(a.Code));
        break;
      case TAction::DoubleClick: {
        QPoint p = PointOf(a.Code) + QPoint(1, 0);
        QTest::mouseDClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, p);
        break;
      }
      case TAction::Drag: Drag(a.Code, a.To); break;
      case TAction::DoubleClickDrag: DoubleClickDrag(a.Code, a.To); break;
    }
  }
  EXPECT_EQ(pane.Text(), c.After);
  EXPECT_EQ(Anchor(), c.AfterAnchor);
  EXPECT_EQ(pane.CaretPos(), c.AfterCaret);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditingActions,
    ::testing::Values(
        // typing
        TEditCase{"TypeAtStart", "abc", 0, 0, {T("x")}, "xabc", 1, 1},
        TEditCase{"TypeReplacesSelection", "abc", 0, 2, {T("z")}, "zc", 1, 1},
        TEditCase{"TypeMultiByte", "ab", 1, 1, {T("é")}, "a\xC3\xA9" "b", 3, 3},
        TEditCase{"EnterInsertsCrLf", "ab", 1, 1, {K(Qt::Key_Return)}, "a\r\nb", 3, 3},
        TEditCase{"TabIsNotInserted", "ab", 1, 1, {K(Qt::Key_Tab)}, "ab", 1, 1},
        // deleting
        TEditCase{"Backspace", "abc", 3, 3, {K(Qt::Key_Backspace)}, "ab", 2, 2},
        TEditCase{"BackspaceTakesCrLfWhole", "a\r\nb", 3, 3, {K(Qt::Key_Backspace)}, "ab", 1, 1},
        TEditCase{"BackspaceTakesCharacterWhole", "a\xC3\xA9", 3, 3, {K(Qt::Key_Backspace)}, "a", 1, 1},
        TEditCase{"BackspaceAtStart", "ab", 0, 0, {K(Qt::Key_Backspace)}, "ab", 0, 0},
        TEditCase{"DeleteTakesCrLfWhole", "a\r\nb", 1, 1, {K(Qt::Key_Delete)}, "ab", 1, 1},
        TEditCase{"DeleteSelection", "abcd", 3, 1, {K(Qt::Key_Delete)}, "ad", 1, 1},
        TEditCase{"DeleteAtEnd", "ab", 2, 2, {K(Qt::Key_Delete)}, "ab", 2, 2},
        // caret movement
        TEditCase{"LeftOverCrLf", "a\r\nb", 3, 3, {K(Qt::Key_Left)}, "a\r\nb", 1, 1},
        TEditCase{"RightOverCrLf", "a\r\nb", 1, 1, {K(Qt::Key_Right)}, "a\r\nb", 3, 3},
        TEditCase{"RightOverMultiByte", "\xC3\xA9x", 0, 0, {K(Qt::Key_Right)}, "\xC3\xA9x", 2, 2},
        TEditCase{"ShiftRightSelects", "abc", 0, 0, {K(Qt::Key_Right, Shift), K(Qt::Key_Right, Shift)}, "abc", 0, 2},
        TEditCase{"LeftCollapsesToStart", "abc", 1, 3, {K(Qt::Key_Left)}, "abc", 1, 1},
        TEditCase{"RightCollapsesToEnd", "abc", 2, 0, {K(Qt::Key_Right)}, "abc", 2, 2},
        TEditCase{"CtrlRightByWords", "foo bar baz", 0, 0, {K(Qt::Key_Right, Ctrl)}, "foo bar baz", 4, 4},
        TEditCase{"CtrlRightTwice", "foo bar baz", 0, 0, {K(Qt::Key_Right, Ctrl), K(Qt::Key_Right, Ctrl)},
                  "foo bar baz", 8, 8},
        TEditCase{"CtrlRightAtLineEnd", "ab\r\ncd", 2, 2, {K(Qt::Key_Right, Ctrl)}, "ab\r\ncd", 4, 4},
        TEditCase{"CtrlLeftByWords", "foo bar baz", 11, 11, {K(Qt::Key_Left, Ctrl)}, "foo bar baz", 8, 8},
        TEditCase{"CtrlLeftFromSpaces", "foo bar  ", 9, 9, {K(Qt::Key_Left, Ctrl)}, "foo bar  ", 4, 4},
        TEditCase{"CtrlLeftAtLineStart", "ab\r\ncd", 4, 4, {K(Qt::Key_Left, Ctrl)}, "ab\r\ncd", 2, 2},
        TEditCase{"CtrlShiftLeftSelectsWord", "foo bar", 7, 7, {K(Qt::Key_Left, CtrlShift)}, "foo bar", 7, 4},
        TEditCase{"End", "abc\r\ndef", 5, 5, {K(Qt::Key_End)}, "abc\r\ndef", 8, 8},
        TEditCase{"Home", "abc\r\ndef", 7, 7, {K(Qt::Key_Home)}, "abc\r\ndef", 5, 5},
        TEditCase{"ShiftHome", "abc\r\ndef", 7, 7, {K(Qt::Key_Home, Shift)}, "abc\r\ndef", 7, 5},
        TEditCase{"CtrlEndToEmptyLastLine", "ab\r\n", 0, 0, {K(Qt::Key_End, Ctrl)}, "ab\r\n", 4, 4},
        TEditCase{"CtrlShiftEnd", "abc\r\ndef", 5, 5, {K(Qt::Key_End, CtrlShift)}, "abc\r\ndef", 5, 8},
        TEditCase{"CtrlShiftHome", "abc\r\ndef", 5, 5, {K(Qt::Key_Home, CtrlShift)}, "abc\r\ndef", 5, 0},
        TEditCase{"UpKeepsColumn", "abc\r\ndef", 6, 6, {K(Qt::Key_Up)}, "abc\r\ndef", 1, 1},
        TEditCase{"DownKeepsColumn", "abc\r\ndef", 2, 2, {K(Qt::Key_Down)}, "abc\r\ndef", 7, 7},
        TEditCase{"DownOnLastLineStays", "abc\r\ndef", 6, 6, {K(Qt::Key_Down)}, "abc\r\ndef", 6, 6},
        TEditCase{"DownThroughShortLine", "abc\r\n\r\ndef", 2, 2, {K(Qt::Key_Down), K(Qt::Key_Down)},
                  "abc\r\n\r\ndef", 9, 9},
        TEditCase{"ShiftDownSelects", "abc\r\ndef", 1, 1, {K(Qt::Key_Down, Shift)}, "abc\r\ndef", 1, 6},
        TEditCase{"EndThenTypeOnEmptyLastLine", "ab\r\n", 0, 0, {K(Qt::Key_End, Ctrl), T("c")}, "ab\r\nc", 5, 5},
        // whole text, undo
        TEditCase{"CtrlASelectsAll", "ab\r\ncd", 1, 1, {K(Qt::Key_A, Ctrl)}, "ab\r\ncd", 0, 6},
        TEditCase{"UndoTyping", "abc", 3, 3, {T("xy"), K(Qt::Key_Z, Ctrl)}, "abc", 3, 3},
        TEditCase{"UndoTwiceRedoes", "abc", 3, 3, {T("xy"), K(Qt::Key_Z, Ctrl), K(Qt::Key_Z, Ctrl)}, "abcxy", 5, 5},
        TEditCase{"UndoBackspaceRun", "abc", 3, 3,
                  {K(Qt::Key_Backspace), K(Qt::Key_Backspace), K(Qt::Key_Z, Ctrl)}, "abc", 3, 3},
        TEditCase{"UndoDeletedSelection", "abcd", 1, 3, {K(Qt::Key_Delete), K(Qt::Key_Z, Ctrl)}, "abcd", 1, 3},
        TEditCase{"AltBackspaceUndoes", "ab", 2, 2, {T("c"), K(Qt::Key_Backspace, Qt::AltModifier)}, "ab", 2, 2},
        TEditCase{"UndoOnlyLastStep", "ab", 2, 2, {T("c"), K(Qt::Key_Left), T("d"), K(Qt::Key_Z, Ctrl)}, "abc", 2, 2},
        // mouse
        TEditCase{"ClickPlacesCaret", "abc\r\ndef", 0, 0, {C(6)}, "abc\r\ndef", 6, 6},
        TEditCase{"ClickDropsSelection", "abc\r\ndef", 0, 3, {C(1)}, "abc\r\ndef", 1, 1},
        TEditCase{"ShiftClickSelects", "abc\r\ndef", 1, 1, {SC(7)}, "abc\r\ndef", 1, 7},
        TEditCase{"DoubleClickSelectsWordAndSpace", "foo bar baz", 0, 0, {DC(5)}, "foo bar baz", 4, 8},
        TEditCase{"DoubleClickOnLastWord", "foo bar", 0, 0, {DC(5)}, "foo bar", 4, 7},
        TEditCase{"DragSelects", "abc\r\ndef", 0, 0, {D(1, 6)}, "abc\r\ndef", 1, 6},
        TEditCase{"DragBackwards", "abc\r\ndef", 0, 0, {D(7, 2)}, "abc\r\ndef", 7, 2},
        // a drag after a double-click selects whole words, keeping the first
        TEditCase{"DoubleClickDragForwardByWords", "foo bar baz qux", 0, 0, {DCD(5, 9)}, "foo bar baz qux", 4, 12},
        TEditCase{"DoubleClickDragBackwardByWords", "foo bar baz qux", 0, 0, {DCD(9, 1)}, "foo bar baz qux", 12, 0},
        TEditCase{"DoubleClickDragWithinTheWord", "foo bar baz", 0, 0, {DCD(5, 6)}, "foo bar baz", 4, 8},
        TEditCase{"DoubleClickDragOntoNextLine", "foo bar\r\nbaz qux", 0, 0, {DCD(1, 10)}, "foo bar\r\nbaz qux", 0, 13}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextPaneTest, PageDownMovesCaretAndViewByAPage) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  pane.SetText(text);
  int page = pane.PageRows();
  QTest::keyClick(&pane, Qt::Key_PageDown);
  EXPECT_EQ(pane.Document().LineOfPos(pane.CaretPos()), static_cast<std::size_t>(page));
  EXPECT_EQ(pane.Document().LineOfPos(pane.TopPos()), static_cast<std::size_t>(page));
  QTest::keyClick(&pane, Qt::Key_PageUp);
  EXPECT_EQ(pane.CaretPos(), 0u);
  EXPECT_EQ(pane.TopPos(), 0u);
  QTest::keyClick(&pane, Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(pane.SelStart(), 0u);
  EXPECT_EQ(pane.SelLength(), pane.Document().LineStart(static_cast<std::size_t>(page)));
}

TEST_F(TextPaneTest, WheelScrollsRowsAndStopsAtTheEnd) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "row\r\n";
  pane.SetText(text);
  QPoint center = pane.viewport()->rect().center();
  QWheelEvent down(center, pane.viewport()->mapToGlobal(center), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(pane.viewport(), &down);
  EXPECT_EQ(pane.Document().LineOfPos(pane.TopPos()), static_cast<std::size_t>(QApplication::wheelScrollLines()));
  EXPECT_EQ(pane.verticalScrollBar()->value(), QApplication::wheelScrollLines());
  for (int i = 0; i < 100; ++i) QApplication::sendEvent(pane.viewport(), &down);
  // The last line (the empty one after the final break) rests at the bottom.
  EXPECT_EQ(pane.Document().LineOfPos(pane.TopPos()), 101u - static_cast<std::size_t>(pane.PageRows()));
}

TEST_F(TextPaneTest, ScrollBarMovesTheViewByLines) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "row\r\n";
  pane.SetText(text);
  pane.verticalScrollBar()->setValue(40);
  EXPECT_EQ(pane.TopPos(), pane.Document().LineStart(40));
  EXPECT_EQ(pane.CaretPos(), 0u);
}

TEST_F(TextPaneTest, LongLineWrapsAfterSpacesAndStaysOneLine) {
  // Words of ten letters: the pane is as wide as about two and a half words.
  QFontMetricsF metrics(pane.font());
  std::string word = "abcdefghij";
  int width = qRound(metrics.horizontalAdvance(QString::fromStdString(word + " " + word + " abcde")));
  pane.resize(width + (pane.width() - pane.viewport()->width()) + 4, 200);
  std::string text = word + " " + word + " " + word;
  pane.SetText(text);
  EXPECT_EQ(pane.Document().LineCount(), 1u);
  int firstRow = pane.PosRect(0).y();
  EXPECT_EQ(pane.PosRect(21).y(), firstRow);       // the second word ends the first row
  EXPECT_GT(pane.PosRect(22).y(), firstRow);       // the third starts the next
  EXPECT_EQ(pane.PosRect(22).x(), pane.PosRect(0).x());
  // End on the first row stays on it; Home goes back to its start.
  pane.SetSelection(3, 3);
  QTest::keyClick(&pane, Qt::Key_End);
  EXPECT_EQ(pane.CaretPos(), 22u);
  EXPECT_EQ(pane.PosRect(pane.CaretPos(), true).y(), firstRow);
  QTest::keyClick(&pane, Qt::Key_Down);
  EXPECT_EQ(pane.Document().LineOfPos(pane.CaretPos()), 0u);
  EXPECT_GE(pane.CaretPos(), 22u);
}

TEST_F(TextPaneTest, WordWiderThanThePaneBreaksAtTheEdge) {
  pane.resize(120, 200);
  std::string text(200, 'w');
  pane.SetText(text);
  int firstRow = pane.PosRect(0).y();
  std::size_t secondRow = 1;
  while (secondRow < text.size() && pane.PosRect(secondRow).y() == firstRow) ++secondRow;
  ASSERT_LT(secondRow, text.size());
  EXPECT_LE(pane.PosRect(secondRow - 1).x(), pane.viewport()->width());
  EXPECT_GT(secondRow, 3u);
}

TEST_F(TextPaneTest, FocusDoesNotSelectAndHidesSelectionWhenLost) {
  pane.SetText("abc def");
  Focus(false);
  Focus(true);
  EXPECT_EQ(pane.SelLength(), 0u);
  pane.SetSelection(0, 7);
  QColor highlight = pane.palette().color(QPalette::Highlight);
  auto highlighted = [&] {
    QImage image = pane.viewport()->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == highlight) return true;
    return false;
  };
  EXPECT_TRUE(highlighted());
  Focus(false);
  EXPECT_FALSE(highlighted());
  EXPECT_EQ(pane.SelLength(), 7u);
  Focus(true);
  EXPECT_TRUE(highlighted());
}

TEST_F(TextPaneTest, LooksLikeTheEditField) {
  EXPECT_EQ(pane.frameShadow(), QFrame::Sunken);
  EXPECT_TRUE(pane.verticalScrollBar()->isVisible());
  EXPECT_TRUE(pane.horizontalScrollBar()->isVisible());
  pane.SetText("");
  QImage image = pane.viewport()->grab().toImage();
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), pane.palette().color(QPalette::Base));
  // The caret stands on the empty line after a final line break.
  pane.SetText("ab\r\n");
  pane.SetSelection(4, 4);
  EXPECT_GT(pane.PosRect(4).y(), pane.PosRect(0).y());
  EXPECT_EQ(pane.PosRect(4).x(), pane.PosRect(0).x());
}

TEST_F(TextPaneTest, ContextMenuCommands) {
  pane.SetText("abc def");
  pane.SetSelection(0, 4);
  std::unique_ptr<QMenu> menu(pane.CreateContextMenu(&pane));
  QStringList names;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) names << action->text();
  EXPECT_EQ(names, QStringList({"&Undo", "Cu&t", "&Copy", "&Paste", "&Delete", "Select &All"}));
  auto find = [&](const char* name) {
    for (QAction* action : menu->actions())
      if (action->text() == QLatin1String(name)) return action;
    return static_cast<QAction*>(nullptr);
  };
  EXPECT_FALSE(find("&Undo")->isEnabled());
  find("&Delete")->trigger();
  EXPECT_EQ(pane.Text(), "def");
  menu.reset(pane.CreateContextMenu(&pane));
  EXPECT_TRUE(find("&Undo")->isEnabled());
  EXPECT_FALSE(find("&Copy")->isEnabled());
  find("Select &All")->trigger();
  EXPECT_EQ(pane.SelLength(), 3u);
  find("&Undo")->trigger();
  EXPECT_EQ(pane.Text(), "abc def");
}

TEST_F(TextPaneTest, InputMethodCommitsAndPreedits) {
  pane.SetText("ab");
  pane.SetSelection(1, 1);
  QInputMethodEvent compose(QStringLiteral("e"), {});
  QApplication::sendEvent(&pane, &compose);
  EXPECT_EQ(pane.Text(), "ab");  // composing changes nothing yet
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\xC3\xAB"));
  QApplication::sendEvent(&pane, &commit);
  EXPECT_EQ(pane.Text(), "a\xC3\xAB" "b");
  EXPECT_EQ(pane.CaretPos(), 3u);
  EXPECT_EQ(pane.inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("a\xC3\xAB" "b"));
  EXPECT_EQ(pane.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
  EXPECT_TRUE(pane.testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(TextPaneTest, TypedTextTakesTheCodePage) {
  vcl::SetCodePage("WINDOWS-1252");
  pane.SetText("x");
  pane.SetSelection(1, 1);
  Type(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC"));  // é and the euro sign
  EXPECT_EQ(pane.Text(), "x\xE9\x80");
}

}  // namespace
}  // namespace velmora_test
