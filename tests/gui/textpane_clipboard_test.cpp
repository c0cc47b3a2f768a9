// Copy, cut and paste in the text pane through the application's real
// clipboard, by every key the edit field knows for them; and the pane as a
// screen reader sees it.
#include <QAccessible>
#include <QClipboard>
#include <QMimeData>

#include "textpane_fixture.h"

namespace velmora_test {
namespace {

QString Clipboard() { return QGuiApplication::clipboard()->text(); }
void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

struct TClipCase {
  const char* Name;
  int Key;
  Qt::KeyboardModifiers Mods;
  bool Copies;   // the selection goes to the clipboard
  bool Removes;  // the selection leaves the pane
  bool Pastes;   // the clipboard's text replaces the selection
};

class ClipboardKeys : public TextPaneTest, public ::testing::WithParamInterface<TClipCase> {};

TEST_P(ClipboardKeys, MoveTextThroughTheClipboard) {
  const TClipCase& c = GetParam();
  SetClipboard(QStringLiteral("new"));
  pane.SetText("one\r\ntwo");
  pane.SetSelection(1, 6);  // "ne" CR LF "t"
  QTest::keyClick(&pane, static_cast<Qt::Key>(c.Key), c.Mods);
  EXPECT_EQ(Clipboard(), c.Copies ? QStringLiteral("ne\nt") : QStringLiteral("new"));
  std::string expected = c.Pastes ? "onewwo" : c.Removes ? "owo" : "one\r\ntwo";
  EXPECT_EQ(pane.Text(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ClipboardKeys,
    ::testing::Values(TClipCase{"CtrlC", Qt::Key_C, Qt::ControlModifier, true, false, false},
                      TClipCase{"CtrlInsert", Qt::Key_Insert, Qt::ControlModifier, true, false, false},
                      TClipCase{"CtrlX", Qt::Key_X, Qt::ControlModifier, true, true, false},
                      TClipCase{"ShiftDelete", Qt::Key_Delete, Qt::ShiftModifier, true, true, false},
                      TClipCase{"CtrlV", Qt::Key_V, Qt::ControlModifier, false, false, true},
                      TClipCase{"ShiftInsert", Qt::Key_Insert, Qt::ShiftModifier, false, false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextPaneTest, PastedLineBreaksBecomeCrLfAndNulEndsTheText) {
  pane.SetText("ab");
  pane.SetSelection(1, 1);
  SetClipboard(QString::fromUtf8("x\ny\rz\r\n"));
  QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane.Text(), "ax\r\ny\r\nz\r\nb");
  EXPECT_EQ(pane.CaretPos(), 10u);
  SetClipboard(QString::fromUtf8("q\0r", 3));
  QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane.Text(), "ax\r\ny\r\nz\r\nqb");
}

TEST_F(TextPaneTest, ClipboardSpeaksUnicodeWhateverTheCodePage) {
  vcl::SetCodePage("WINDOWS-1252");
  pane.SetText("caf\xE9");
  pane.SetSelection(0, 4);
  QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), QString::fromUtf8("caf\xC3\xA9"));
  // Other programs ask for UTF-8 (UTF8_STRING), and get it as it was written.
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")), QByteArray("caf\xC3\xA9"));
  SetClipboard(QString::fromUtf8("na\xC3\xAFve"));
  QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane.Text(), "na\xEFve");
}

TEST_F(TextPaneTest, ByteOrderMarkSurvivesSelectAllAndCopy) {
  pane.SetText("\xEF\xBB\xBF" "abc\r\nd");
  QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
  // (Built by hand: Qt's own UTF converters would take the mark for an encoding mark and drop it.)
  EXPECT_EQ(Clipboard(), QChar(0xFEFF) + QStringLiteral("abc\nd"));
  // Input methods see the same characters.
  EXPECT_EQ(pane.inputMethodQuery(Qt::ImCurrentSelection).toString(), QChar(0xFEFF) + QStringLiteral("abc\r\nd"));
  // The mark shows as nothing: the first letter stands at the line's start,
  // and the rows look as they do without it.
  EXPECT_EQ(pane.PosRect(3).x(), pane.PosRect(0).x());
  Focus(false);
  QImage marked = pane.viewport()->grab().toImage();
  pane.SetText("abc\r\nd");
  EXPECT_EQ(pane.viewport()->grab().toImage(), marked);
}

TEST_F(TextPaneTest, CopyWithoutSelectionLeavesTheClipboard) {
  SetClipboard(QStringLiteral("kept"));
  pane.SetText("abc");
  pane.SetSelection(1, 1);
  QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), QStringLiteral("kept"));
  EXPECT_EQ(pane.Text(), "abc");
}

TEST_F(TextPaneTest, UndoBringsBackWhatWasCut) {
  pane.SetText("abc");
  pane.SetSelection(0, 2);
  QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(pane.Text(), "abc");
  EXPECT_EQ(pane.SelLength(), 2u);
}

TEST_F(TextPaneTest, ScreenReadersSeeTextCaretAndSelection) {
  vcl::SetCodePage("WINDOWS-1252");
  pane.SetText("d\xE9j\xE0\r\nvu");  // "déjà", "vu"
  pane.SetSelection(2, 7);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&pane);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::EditableText);
  EXPECT_TRUE(face->state().editable);
  EXPECT_TRUE(face->state().multiLine);
  EXPECT_EQ(face->text(QAccessible::Value), QString::fromUtf8("d\xC3\xA9j\xC3\xA0\r\nvu"));
  QAccessibleTextInterface* text = face->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 8);
  EXPECT_EQ(text->cursorPosition(), 7);
  ASSERT_EQ(text->selectionCount(), 1);
  int start = -1, end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 7);
  EXPECT_EQ(text->text(0, 4), QString::fromUtf8("d\xC3\xA9j\xC3\xA0"));
  text->setCursorPosition(1);
  EXPECT_EQ(pane.CaretPos(), 1u);
  EXPECT_EQ(pane.SelLength(), 0u);
  face->editableTextInterface()->insertText(8, QString::fromUtf8("\xC3\xA9"));
  EXPECT_EQ(pane.Text(), "d\xE9j\xE0\r\nvu\xE9");
}

}  // namespace
}  // namespace velmora_test
