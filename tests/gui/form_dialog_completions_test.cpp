// Return in the open dialog's list of completions: the ordinary way to confirm
// a name the list offers, typed in full or picked from the list with Down.
#include <QInputMethodEvent>
#include <QPointer>

#include "FormFixture.h"

namespace velmora_test {
namespace {

// Runs `onHide` when the watched widget is hidden, before its window goes.
class THideWatch : public QObject {
 public:
  THideWatch(QWidget* watched, std::function<void()> onHide) : QObject(watched), onHide_(std::move(onHide)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide && onHide_) std::exchange(onHide_, nullptr)();
    return false;
  }

 private:
  std::function<void()> onHide_;
};

// The list has the keyboard while it shows; as the dialog's window goes and
// the active window changes, the window system's input method commits what it
// holds to the object with the keyboard (Qt's Wayland plugin does so on KWin).
// The list must take that like any event, however the dialog was confirmed.
TEST_F(FormTest, ReturnInTheListOfCompletionsLoadsTheFile) {
  struct TCase {
    const char* how;
    bool pickWithDown;
  };
  for (const TCase& c : {TCase{"typed in full", false}, TCase{"picked with Down", true}}) {
    SCOPED_TRACE(c.how);
    const std::string content = std::string("listed, ") + c.how;
    WriteFile("listed.txt", content);
    bool listShown = false, listVisibleAsTheDialogWent = true;
    QObject scope;
    WhenModal<QFileDialog>(&scope, [&](QWidget* modal) {
      auto* edit = modal->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      QApplication::setActiveWindow(modal);
      edit->setFocus();
      edit->clear();
      QTest::keyClicks(edit, QString::fromStdString(dir_.string() + "/lis"));
      // The folder is read in the background: the list comes with a key typed
      // once its names are known.
      for (int i = 0; i < 200 && !QApplication::activePopupWidget(); ++i) {
        QTest::qWait(25);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_S);
      }
      QPointer<QWidget> list = QApplication::activePopupWidget();
      listShown = list != nullptr;
      if (!listShown) return qobject_cast<QDialog*>(modal)->reject();
      if (c.pickWithDown) QTest::keyClick(list, Qt::Key_Down);
      else QTest::keyClicks(list, "ted.txt");
      new THideWatch(modal, [&listVisibleAsTheDialogWent, list] {
        if (!list) return;
        listVisibleAsTheDialogWent = list->isVisible();
        QInputMethodEvent commit;
        QCoreApplication::sendEvent(list, &commit);
      });
      QTest::keyClick(list, Qt::Key_Return);
    });
    Form1->Wczytajpliktekstowyautomatycznie1->Action->trigger();
    ASSERT_TRUE(listShown) << "no list of completions came";
    EXPECT_FALSE(listVisibleAsTheDialogWent) << "the list outlived the dialog's window";
    EXPECT_EQ(Form1->Memo1->Text(), content);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), Form1->Handle());
  }
}

}  // namespace
}  // namespace velmora_test
