// Editing in the text pane as a user does it, through Qt's keyboard and
// mouse events: the editing-action table, paging, scrolling, wrapping, the
// context menu and input methods.
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

#include <functional>
#include <vector>

#include "textpane_fixture.h"
#include "unit/text_editing_table.h"

namespace velmora_test {
namespace {

Qt::Key QtKey(vcl::TEditKey key) {
  switch (key) {
    case vcl::TEditKey::Left: return Qt::Key_Left;
    case vcl::TEditKey::Right: return Qt::Key_Right;
    case vcl::TEditKey::Up: return Qt::Key_Up;
    case vcl::TEditKey::Down: return Qt::Key_Down;
    case vcl::TEditKey::Home: return Qt::Key_Home;
    case vcl::TEditKey::End: return Qt::Key_End;
    case vcl::TEditKey::Backspace: return Qt::Key_Backspace;
    case vcl::TEditKey::Delete: return Qt::Key_Delete;
    case vcl::TEditKey::Insert: return Qt::Key_Insert;
    case vcl::TEditKey::Return: return Qt::Key_Return;
    case vcl::TEditKey::A: return Qt::Key_A;
    case vcl::TEditKey::C: return Qt::Key_C;
    case vcl::TEditKey::V: return Qt::Key_V;
    case vcl::TEditKey::X: return Qt::Key_X;
    case vcl::TEditKey::Z: return Qt::Key_Z;
  }
  return Qt::Key_unknown;
}

Qt::KeyboardModifiers QtMods(unsigned mods) {
  Qt::KeyboardModifiers qt;
  if (mods & vcl::Shift) qt |= Qt::ShiftModifier;
  if (mods & vcl::Ctrl) qt |= Qt::ControlModifier;
  if (mods & vcl::Alt) qt |= Qt::AltModifier;
  return qt;
}

// The table through the real pane: keys pressed, text typed, clicks and
// drags at the points where the positions show.
class EditingActions : public TextPaneTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(EditingActions, LeaveTextAndSelection) {
  const TEditCase& c = GetParam();
  pane.SetText(c.Text);
  pane.SetSelection(c.Anchor, c.Caret);
  for (const TAction& a : c.Actions) {
    switch (a.Kind) {
      case TAction::Key: QTest::keyClick(&pane, QtKey(a.Pressed), QtMods(a.Mods)); break;
      case TAction::Type: Type(QString::fromUtf8(a.Text)); break;
      case TAction::Click:
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(a.Pos));
        break;
      case TAction::ShiftClick:
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::ShiftModifier, PointOf(a.Pos));
        break;
      case TAction::DoubleClick: {
        QPoint p = PointOf(a.Pos) + QPoint(1, 0);
        QTest::mouseDClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, p);
        break;
      }
      case TAction::Drag: Drag(a.Pos, a.To); break;
      case TAction::DoubleClickDrag: DoubleClickDrag(a.Pos, a.To); break;
    }
  }
  EXPECT_EQ(pane.Text(), c.After);
  EXPECT_EQ(Anchor(), c.AfterAnchor);
  EXPECT_EQ(pane.CaretPos(), c.AfterCaret);
}

INSTANTIATE_TEST_SUITE_P(Table, EditingActions, ::testing::ValuesIn(EditingActionTable()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextPaneTest, TabIsNotInserted) {
  // Tab is the window's key for moving the focus.
  pane.SetText("ab");
  pane.SetSelection(1, 1);
  QTest::keyClick(&pane, Qt::Key_Tab);
  EXPECT_EQ(pane.Text(), "ab");
  EXPECT_EQ(pane.CaretPos(), 1u);
}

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
  // The entries of Qt's own text widgets, by their words before the key.
  auto words = [](QAction* action) { return action->text().section(u'\t', 0, 0); };
  QStringList names;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) names << words(action);
  EXPECT_EQ(names, QStringList({"&Undo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}));
  auto find = [&](const char* name) {
    for (QAction* action : menu->actions())
      if (words(action) == QLatin1String(name)) return action;
    return static_cast<QAction*>(nullptr);
  };
  EXPECT_FALSE(find("&Undo")->isEnabled());
  find("Delete")->trigger();
  EXPECT_EQ(pane.Text(), "def");
  menu.reset(pane.CreateContextMenu(&pane));
  EXPECT_TRUE(find("&Undo")->isEnabled());
  EXPECT_FALSE(find("&Copy")->isEnabled());
  find("Select All")->trigger();
  EXPECT_EQ(pane.SelLength(), 3u);
  find("&Undo")->trigger();
  EXPECT_EQ(pane.Text(), "abc def");
  // Paste is offered while the clipboard holds text: the pane's own copy, or
  // another program's.
  QGuiApplication::clipboard()->clear();
  menu.reset(pane.CreateContextMenu(&pane));
  EXPECT_FALSE(find("&Paste")->isEnabled());
  pane.SetSelection(0, 3);
  QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
  menu.reset(pane.CreateContextMenu(&pane));
  EXPECT_TRUE(find("&Paste")->isEnabled());
  QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
  menu.reset(pane.CreateContextMenu(&pane));
  EXPECT_TRUE(find("&Paste")->isEnabled());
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

// The pending text shows in the formats the input method asks for, as Qt's
// widgets draw them: an underline under it, where the same text without the
// format has none.
TEST_F(TextPaneTest, InputMethodPendingTextShowsItsUnderline) {
  pane.SetText("ab");
  pane.SetSelection(1, 1);
  Focus(false);  // no blinking caret in the pictures
  auto picture = [this](bool underlined) {
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QList<QInputMethodEvent::Attribute> attributes;
    if (underlined) attributes.append({QInputMethodEvent::TextFormat, 0, 3, underline});
    QInputMethodEvent compose(QStringLiteral("xyz"), attributes);
    QApplication::sendEvent(&pane, &compose);
    QImage image(pane.viewport()->size(), QImage::Format_RGB32);
    pane.viewport()->render(&image);
    return image;
  };
  QImage plain = picture(false), underlined = picture(true);
  // Only the band below the pending text's letters differs: rows below the
  // baseline gain dark pixels.
  QRect caret = pane.PosRect(1);
  int changed = 0, changedAbove = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (plain.pixel(x, y) != underlined.pixel(x, y)) {
        ++changed;
        if (y < caret.y() + caret.height() / 2) ++changedAbove;
      }
  EXPECT_GT(changed, 10);
  EXPECT_EQ(changedAbove, 0);
  EXPECT_EQ(pane.Text(), "ab");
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
