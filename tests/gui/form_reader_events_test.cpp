// What a screen reader hears when a text command loads a file through the
// dialog: the pane's text events (the old text removed, the file's inserted)
// come before the focus comes back to the pane, as they do for Qt's own text
// widgets after Qt's own dialogs. Heard the other way round, the file would
// be text typed into the focused pane, and a reader reads typed text aloud.
// Qt tells screen readers of the focus as it sends the pane its focus-in
// event, which is watched here beside what the pane tells.
#include <QAccessible>

#include <algorithm>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "platform/textpane/TextPaneAccessible.h"

namespace velmora_test {
namespace {

std::vector<std::string>* Heard = nullptr;

void Listen(QAccessibleEvent* event) {
  if (!Heard) return;
  switch (event->type()) {
    case QAccessible::TextInserted:
      Heard->push_back("insert " + static_cast<QAccessibleTextInsertEvent*>(event)->textInserted().toStdString());
      break;
    case QAccessible::TextRemoved:
      Heard->push_back("remove " + static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved().toStdString());
      break;
    case QAccessible::TextUpdated:
      Heard->push_back("update " + static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted().toStdString());
      break;
    default:
      break;
  }
}

class FocusWatch : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && Heard) Heard->push_back("focus");
    return false;
  }
};

class ReaderEventsOfALoad : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    vcl::SetTextPaneReaderProbe(Listen);
    Form1->Memo1->Handle()->installEventFilter(&watch_);
  }
  void TearDown() override {
    Heard = nullptr;
    vcl::SetTextPaneReaderProbe(nullptr);
    FormTest::TearDown();
  }
  FocusWatch watch_;
};

TEST_F(ReaderEventsOfALoad, TheTextComesBeforeTheFocus) {
  const std::string path = WriteFile("lines.txt", "first line\nsecond line\n");
  struct TCase {
    const char* Name;
    vcl::TMenuItem* Item;
    std::string Inserted;
  };
  const TCase cases[] = {
      {"whole", Form1->Wczytajpliktekstowyautomatycznie1, "insert first line\r\nsecond line\r\n"},
      {"reversed", Form1->Wczytajpliktekstowywspak1, "insert enil dnoces\r\nenil tsrif\r\n"},
  };
  for (const TCase& c : cases) {
    QApplication::setActiveWindow(Form1->Handle());
    Form1->Memo1->SetFocus();
    QApplication::processEvents();
    std::vector<std::string> heard;
    Heard = &heard;
    EXPECT_EQ(RunCommand(c.Item, path), "") << c.Name;
    Heard = nullptr;
    const std::string told = c.Name + (": " + testing::PrintToString(heard));
    auto inserted = std::find(heard.begin(), heard.end(), c.Inserted);
    auto focus = std::find(heard.begin(), heard.end(), "focus");
    ASSERT_NE(inserted, heard.end()) << told;
    ASSERT_NE(focus, heard.end()) << told;
    EXPECT_LT(inserted - heard.begin(), focus - heard.begin()) << told;
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "focus"), 1) << told;
    EXPECT_TRUE(Form1->Memo1->Focused()) << c.Name;
  }
}

}  // namespace
}  // namespace velmora_test
