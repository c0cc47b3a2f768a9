// What a screen reader hears from the pane, the events as the pane hands
// them to Qt's accessibility bridge, watched in-process: every kind of edit tells the text removed and
// inserted, then the caret once; selections tell their range; a character's
// extents are its own.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>

#include <functional>
#include <string>
#include <vector>

#include "platform/textpane/TextPaneAccessible.h"
#include "textpane_fixture.h"

namespace velmora_test {
namespace {

// Listen is installed as a plain function with no context argument, so it finds its log through
// this pointer. While it is null, events are dropped, which keeps a case's preparation out of what
// is compared.
std::vector<std::string>* Heard = nullptr;

// Flattens each event into one line of kind, character offset and text, so whole sequences compare
// as string lists, order included. Kinds that reach the default case leave no line, so a test here
// cannot notice them.
void Listen(QAccessibleEvent* event) {
  if (!Heard) return;
  auto s = [](const QString& text) { return text.toStdString(); };
  switch (event->type()) {
    case QAccessible::TextInserted: {
      auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
      Heard->push_back("insert " + std::to_string(e->changePosition()) + " " + s(e->textInserted()));
      break;
    }
    case QAccessible::TextRemoved: {
      auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
      Heard->push_back("remove " + std::to_string(e->changePosition()) + " " + s(e->textRemoved()));
      break;
    }
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      Heard->push_back("update " + std::to_string(e->changePosition()) + " " + s(e->textRemoved()) + " > " +
                       s(e->textInserted()));
      break;
    }
    case QAccessible::TextCaretMoved:
      Heard->push_back("caret " + std::to_string(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()));
      break;
    case QAccessible::TextSelectionChanged: {
      auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
      Heard->push_back("selection " + std::to_string(e->selectionStart()) + " " + std::to_string(e->selectionEnd()));
      break;
    }
    default: break;
  }
}

class ReaderEvents : public TextPaneTest {
 protected:
  // The base fixture shows and focuses the pane before the probe goes in, so the log starts
  // without the events of that setup.
  void SetUp() override {
    TextPaneTest::SetUp();
    vcl::SetTextPaneReaderProbe(Listen);
    Heard = &heard;
  }
  // The log is a member of this class and dies before the base's pane does. Clearing the pointer
  // and the probe first keeps a late event from writing into a destroyed vector.
  void TearDown() override {
    Heard = nullptr;
    vcl::SetTextPaneReaderProbe(nullptr);
    TextPaneTest::TearDown();
  }
  std::vector<std::string> heard;
};

// Anchor and Caret are byte positions in Text, while Expected counts characters. In "aéc" the
// caret at byte 4 is the end, and the removed "c" is told at character 2.
struct TEditHeard {
  const char* Name;
  const char* Text;
  std::size_t Anchor, Caret;
  std::function<void(vcl::TTextPaneWidget&)> Edit;
  std::vector<std::string> Expected;
};

void Key(vcl::TTextPaneWidget& pane, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(&pane, key, mods);
}

TEST_F(ReaderEvents, EveryEditTellsWhatWentAndCameThenTheCaret) {
  // Offsets count characters: "é" is one, though two bytes.
  const TEditHeard cases[] = {
      {"typing", "abc", 1, 1,
       [](vcl::TTextPaneWidget& p) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("é"));
         QApplication::sendEvent(&p, &press);
       },
       {"insert 1 é", "caret 2"}},
      {"typing over a selection", "abcd", 1, 3,
       [](vcl::TTextPaneWidget& p) {
         // Replacing a selection is expected as one update, not a removal and an insertion. The
         // selection then collapses to 2 2, just past the "Z" put in at 1.
         QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "Z");
         QApplication::sendEvent(&p, &press);
       },
       {"update 1 bc > Z", "selection 2 2", "caret 2"}},
      {"backspace", "aéc", 4, 4, [](vcl::TTextPaneWidget& p) { Key(p, Qt::Key_Backspace); }, {"remove 2 c", "caret 2"}},
      {"delete", "aéc", 1, 1, [](vcl::TTextPaneWidget& p) { Key(p, Qt::Key_Delete); }, {"remove 1 é", "caret 1"}},
      {"cut", "abcd", 1, 3, [](vcl::TTextPaneWidget& p) { Key(p, Qt::Key_X, Qt::ControlModifier); },
       {"remove 1 bc", "selection 1 1", "caret 1"}},
      {"paste", "abcd", 1, 2,
       [](vcl::TTextPaneWidget& p) {
         QApplication::clipboard()->setText("XY");
         Key(p, Qt::Key_V, Qt::ControlModifier);
       },
       {"update 1 b > XY", "selection 3 3", "caret 3"}},
      {"undo", "abcd", 4, 4,
       [](vcl::TTextPaneWidget& p) {
         // This insertion is part of the edit, so it is heard too: the caret goes from 4 to 6, and
         // undo brings it back to 4.
         p.SetSelText("EF");
         Key(p, Qt::Key_Z, Qt::ControlModifier);
       },
       {"insert 4 EF", "caret 6", "remove 4 EF", "caret 4"}},
      {"a load replacing the text", "old", 1, 1, [](vcl::TTextPaneWidget& p) { p.SetText(std::string_view("new text")); },
       {"update 0 old > new text", "caret 0"}},
      {"lines put before the text", "end", 0, 0,
       [](vcl::TTextPaneWidget& p) {
         // Both insertions are expected as one event, the later line first. Events are processed
         // within the edit so that anything put off arrives before the comparison. The caret is
         // told at 5, just past "two\r\n".
         p.InsertAtTop("one", "\r\n");
         p.InsertAtTop("two", "\r\n");
         QApplication::processEvents();
       },
       {"insert 0 two\r\none\r\n", "caret 5"}},
  };
  for (const TEditHeard& c : cases) {
    // One pane serves all cases, so text and selection are set anew unheard, and pending events
    // are run off before listening resumes.
    Heard = nullptr;
    pane.SetText(std::string_view(c.Text));
    pane.SetSelection(c.Anchor, c.Caret);
    QApplication::processEvents();
    heard.clear();
    Heard = &heard;
    c.Edit(pane);
    EXPECT_EQ(heard, c.Expected) << c.Name;
  }
}

TEST_F(ReaderEvents, SelectionsAndCaretMovesAreToldOnce) {
  pane.SetText(std::string_view("abcdef"));
  pane.SetSelection(0, 0);
  heard.clear();
  Key(pane, Qt::Key_Right, Qt::ShiftModifier);
  Key(pane, Qt::Key_Right, Qt::ShiftModifier);
  // The caret already stands at 2, the selection's right end, so this key only collapses the
  // selection and no caret line follows.
  Key(pane, Qt::Key_Right);
  Key(pane, Qt::Key_End);
  Key(pane, Qt::Key_End);  // goes nowhere: nothing to tell
  std::vector<std::string> expected{"selection 0 1", "caret 1", "selection 0 2", "caret 2",
                                    "selection 2 2", "caret 6"};
  EXPECT_EQ(heard, expected);
}

// Without the focus (the open dialog's command loads while the pane waits
// for it) the text changes for readers, the caret does not; with the focus
// back it does again.
TEST_F(ReaderEvents, OnlyTheFocusedPanesCaretMoves) {
  pane.SetText(std::string_view("old"));
  // Loading text takes the caret from 1 to 0, so a caret line would be due below if the pane had
  // the focus.
  pane.SetSelection(1, 1);
  Focus(false);
  heard.clear();
  pane.SetText(std::string_view("new text"));
  EXPECT_EQ(heard, std::vector<std::string>{"update 0 old > new text"});
  Focus(true);
  heard.clear();
  Key(pane, Qt::Key_End);
  EXPECT_EQ(heard, std::vector<std::string>{"caret 8"});
}

TEST_F(ReaderEvents, ACharactersExtentsAreItsOwn) {
  // The last two bytes are one character, so the Hebrew letter has index 3.
  pane.SetText(std::string_view("iWW\xD7\xA9"));  // a narrow letter, two wide ones, a Hebrew one
  QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&pane)->textInterface();
  ASSERT_NE(text, nullptr);
  QRect narrow = text->characterRect(0), wide = text->characterRect(1), next = text->characterRect(2);
  EXPECT_GT(narrow.width(), 1);
  EXPECT_GT(wide.width(), narrow.width());
  // QRect's right() is left + width - 1, so adding 1 gives the edge where the next character
  // should begin, within a pixel of rounding.
  EXPECT_NEAR(wide.right() + 1, next.left(), 1);
  EXPECT_EQ(wide.top(), narrow.top());
  EXPECT_GT(text->characterRect(3).width(), 1);
}

}  // namespace
}  // namespace velmora_test
