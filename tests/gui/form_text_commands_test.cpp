// The two text commands through the real menu, dialog and error box.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FormFixture.h"

namespace velmora_test {
namespace {

// Holds a file open for writing in another process until destroyed.
class TWriterProcess {
 public:
  explicit TWriterProcess(const std::string& path) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(release_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      int fd = ::open(path.c_str(), O_WRONLY);
      char byte = fd >= 0 ? 1 : 0;
      [[maybe_unused]] auto w = ::write(ready[1], &byte, 1);
      [[maybe_unused]] auto r = ::read(release_[0], &byte, 1);
      ::_exit(0);
    }
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1) << "the writer could not open the file";
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~TWriterProcess() {
    [[maybe_unused]] auto w = ::write(release_[1], "x", 1);
    ::waitpid(pid_, nullptr, 0);
    ::close(release_[0]);
    ::close(release_[1]);
  }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
};

TEST_F(FormTest, WholeTextLoadShowsTheFileWithNormalisedBreaks) {
  std::string path = WriteFile("a.txt", "a\nb\rc\r\nd\n\re");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, path), "");
  EXPECT_EQ(Form1->Memo1->Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(Form1->OpenDialog1->FileName, path);
}

TEST_F(FormTest, WholeTextLoadStopsAtTheFirstNul) {
  std::string path = WriteFile("nul.txt", std::string("ab\0cd", 5));
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, path), "");
  EXPECT_EQ(Form1->Memo1->Text(), "ab");
}

TEST_F(FormTest, CancelLeavesTypedTextAlone) {
  Form1->Memo1->SetTextBuf("typed by the user");
  QObject scope;
  WhenModal(&scope, CancelDialog);
  Form1->Wczytajpliktekstowyautomatycznie1->Action->trigger();
  EXPECT_EQ(Form1->Memo1->Text(), "typed by the user");
  EXPECT_EQ(Form1->OpenDialog1->FileName, "");
}

TEST_F(FormTest, MissingFileShowsTheCannotOpenBoxAndLeavesThePaneEmpty) {
  std::string path = PathOf("missing.txt");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, path),
            "Cannot open file \"" + path + "\". No such file or directory.");
  EXPECT_EQ(errorTitle_, "velmora");
  EXPECT_EQ(Form1->Memo1->Text(), "");
}

TEST_F(FormTest, FileHeldOpenForWritingCannotBeLoaded) {
  std::string path = WriteFile("held.txt", "held");
  TWriterProcess writer(path);
  std::string box = RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, path);
  EXPECT_EQ(box, "Cannot open file \"" + path +
                     "\". The process cannot access the file because it is being used by another process.");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowywspak1, path), "I/O error 32.");
}

TEST_F(FormTest, EveryCommandWorksAgainAfterAnErrorBox) {
  EXPECT_NE(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, PathOf("nope.txt")), "");
  std::string path = WriteFile("ok.txt", "ok");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, path), "");
  EXPECT_EQ(Form1->Memo1->Text(), "ok");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowywspak1, path), "");
  EXPECT_EQ(Form1->Memo1->Text(), "ko\r\n");
}

// The main window is active again once the dialog has closed, before the
// command goes on (so before an error box comes), and again after the box; the
// keyboard focus is back in the text pane once the command is over (the loop
// runs again). Windows in the order they became active, by name.
TEST_F(FormTest, MainWindowIsActiveAgainAfterTheDialogAndBeforeTheErrorBox) {
  std::string existing = WriteFile("here.txt", "here");
  struct TCase {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> activated;
  };
  const std::vector<TCase> cases = {
      {"confirmed", [&] { RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, existing); }, {"OpenDialog", "Form1"}},
      {"cancelled",
       [] {
         QObject scope;
         WhenModal(&scope, CancelDialog);
         Form1->Wczytajpliktekstowywspak1->Action->trigger();
         QApplication::processEvents();
       },
       {"OpenDialog", "Form1"}},
      {"error box", [&] { RunCommand(Form1->Wczytajpliktekstowywspak1, PathOf("missing.txt")); },
       {"OpenDialog", "Form1", "ErrorBox", "Form1"}},
  };
  for (const auto& c : cases) {
    QApplication::setActiveWindow(Form1->Handle());
    Form1->Memo1->SetFocus();
    std::vector<std::string> activated;
    QObject scope;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &scope, [&activated] {
      QWidget* active = QApplication::activeWindow();
      if (active && (activated.empty() || activated.back() != active->objectName().toStdString()))
        activated.push_back(active->objectName().toStdString());
    });
    c.run();
    EXPECT_EQ(activated, c.activated) << c.name;
    EXPECT_TRUE(Form1->Memo1->Focused()) << c.name;
  }
}

// A name typed key by key brings up the name box's list of completions; Enter
// there confirms the name and may leave the list open as the dialog closes.
// The main window is active again all the same.
TEST_F(FormTest, MainWindowIsActiveAgainAfterANameTypedKeyByKey) {
  std::string path = WriteFile("typed.txt", "typed");
  bool listShown = false;
  QObject scope;
  WhenModal<QFileDialog>(&scope, [&](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(modal);
    edit->setFocus();
    QTest::keyClicks(edit, QString::fromStdString(dir_.string() + "/typ"));
    // The folder is read in the background: the list comes with a key typed
    // once its names are known.
    for (int i = 0; i < 200 && !QApplication::activePopupWidget(); ++i) {
      QTest::qWait(25);
      QTest::keyClick(edit, Qt::Key_Backspace);
      QTest::keyClick(edit, Qt::Key_P);
    }
    QWidget* list = QApplication::activePopupWidget();
    listShown = list != nullptr;
    QTest::keyClicks(list ? list : edit, "ed.txt");
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : edit, Qt::Key_Return);
  });
  Form1->Wczytajpliktekstowyautomatycznie1->Action->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(listShown);
  EXPECT_EQ(Form1->Memo1->Text(), "typed");
  EXPECT_EQ(QApplication::activeWindow(), Form1->Handle());
  EXPECT_TRUE(Form1->Memo1->Focused());
}

TEST_F(FormTest, ReversedLoadShowsTheFileBackToFront) {
  std::string path = WriteFile("rev.txt", "ab\r\ncd\r\nzażółć\n");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowywspak1, path), "");
  EXPECT_EQ(Form1->Memo1->Text(), "ćłóżaz\r\ndc\r\nba\r\n");
}

TEST_F(FormTest, ReversedLoadOfAMissingFileSaysFileNotFound) {
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowywspak1, PathOf("missing.txt")), "File not found.");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowywspak1, PathOf("no/such/dir.txt")), "Invalid filename.");
  EXPECT_EQ(Form1->Memo1->Text(), "");
}

TEST_F(FormTest, DialogRemembersNameAndTypeAcrossCommands) {
  std::string picture = WriteFile("x.bmp", "");  // an empty bitmap: loads, draws nothing
  // Confirm a picture under "Pliki JPG" (position 2)...
  QObject scope;
  WhenModal<QFileDialog>(&scope, [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    dialog->selectNameFilter(dialog->nameFilters().at(1));
    TypeIntoDialog(modal, picture);
  });
  Form1->Wczytajobraz1->Action->trigger();
  EXPECT_EQ(Form1->OpenDialog1->FilterIndex, 2);
  // ...then the text command opens with its position 2, "Wszystkie pliki", and
  // proposes the picture.
  QString selected, proposed;
  QObject scope2;
  WhenModal<QFileDialog>(&scope2, [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    selected = dialog->selectedNameFilter();
    proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    CancelDialog(modal);
  });
  Form1->Wczytajpliktekstowyautomatycznie1->Action->trigger();
  EXPECT_TRUE(selected.startsWith("Wszystkie pliki")) << selected.toStdString();
  EXPECT_EQ(proposed.toStdString(), "x.bmp");
  EXPECT_EQ(Form1->OpenDialog1->FilterIndex, 2);  // cancel changed nothing
  EXPECT_EQ(Form1->OpenDialog1->FileName, picture);
}

// The proposed name stands selected in the focused name box, also when the
// dialog gets the focus only after it has read the folder and found the file
// there: a name the user types replaces it instead of being added to its end.
TEST_F(FormTest, TypedNameReplacesTheProposedOne) {
  const std::string proposed = WriteFile("proposed.txt", "old");
  const std::string typed = WriteFile("typed.txt", "new");
  Form1->OpenDialog1->FileName = proposed;
  QString selectedAtFirst, selectedOnceRead, boxAfterTyping;
  QObject scope;
  WhenModal<QFileDialog>(&scope, [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    selectedAtFirst = edit->selectedText();
    // A window manager may give the dialog the focus only after the folder has
    // been read (on another thread) and the file marked in the lists.
    edit->clearFocus();
    auto marked = [dialog] {
      for (auto* list : dialog->findChildren<QAbstractItemView*>())
        if (list->selectionModel() && list->selectionModel()->hasSelection()) return true;
      return false;
    };
    for (int waited = 0; !marked() && waited < 10000; waited += 20) QTest::qWait(20);
    EXPECT_TRUE(marked()) << "the proposed file was never marked in the list";
    edit->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    selectedOnceRead = edit->selectedText();
    QTest::keyClicks(edit, QString::fromUtf8(typed));
    boxAfterTyping = edit->text();
    QTest::keyClick(edit, Qt::Key_Return);
    if (dialog->isVisible()) dialog->reject();  // the dialog never stays open
  });
  std::string errorText;
  WhenModal<QMessageBox>(&scope, [&](QWidget* box) {
    auto* message = qobject_cast<QMessageBox*>(box);
    errorText = message->text().toStdString();
    message->button(QMessageBox::Ok)->click();
  });
  Form1->Wczytajpliktekstowyautomatycznie1->Action->trigger();
  EXPECT_EQ(errorText, "");
  EXPECT_EQ(selectedAtFirst.toStdString(), "proposed.txt");
  EXPECT_EQ(selectedOnceRead.toStdString(), "proposed.txt");
  EXPECT_EQ(boxAfterTyping.toStdString(), typed);
  EXPECT_EQ(Form1->Memo1->Text(), "new");
}

}  // namespace
}  // namespace velmora_test
