#pragma once
// The real main window on the offscreen platform, and a user's hand for its
// modal dialogs and error boxes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QClipboard>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "FormaGlowna.h"
#include "app/ProgramParts.h"
#include "platform/apart/DecoderProcess.h"
#include "platform/vcl/Forms.h"

namespace velmora_test {

// Polls until a modal widget is up, then hands it to `answer` (once). The
// poll ends with `scope` if no modal widget came.
template <typename Modal = QWidget>
inline void WhenModal(QObject* scope, std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer(scope);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (auto* modal = qobject_cast<Modal*>(QApplication::activeModalWidget())) {
      timer->stop();
      answer(modal);
    }
  });
  timer->start();
}

// Types a name into the open dialog's name box and presses Enter, as a user
// would: with the box focused, so the dialog drops the file it proposed.
inline void TypeIntoDialog(QWidget* modal, const std::string& name) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  ASSERT_NE(dialog, nullptr) << "expected the open dialog";
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  QApplication::setActiveWindow(dialog);
  edit->setFocus();
  // The file proposed from the last use is selected in the lists once the
  // folder has been read; the dialog drops that selection for a typed name only
  // while its name box has the focus, which a loaded machine may not have
  // given it yet. A user's typing always comes with the focus.
  for (auto* list : dialog->findChildren<QAbstractItemView*>()) list->clearSelection();
  edit->setText(QString::fromUtf8(name));
  QTest::keyClick(edit, Qt::Key_Return);
}

inline void CancelDialog(QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("velmora_gui_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    app_ = new vcl::TApplication("/usr/bin/velmora");
    // As the program's start-up does: pictures go to the decoder built
    // beside the program.
    vcl::SetDecoderFileName(VELMORA_DECODER);
    vcl::SetPicturesDecodedApart(true);
    vcl::RegisterProgramParts(24);
    app_->CreateForm(Form1);
    Form1->Show();
    QApplication::processEvents();
  }
  void TearDown() override {
    vcl::SetPicturesDecodedApart(false);
    delete app_;
    Form1 = nullptr;
    vcl::UnregisterProgramParts();
    std::filesystem::remove_all(dir_);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // Runs a menu command whose dialog gets `name` typed in; returns the text of
  // the error box it raised ("" when none came), after pressing OK.
  std::string RunCommand(vcl::TMenuItem* item, const std::string& name) {
    errorText_.clear();
    QObject scope;
    WhenModal(&scope, [this, name, &scope](QWidget* modal) {
      WhenModal<QMessageBox>(&scope, [this](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
          errorText_ = message->text().toStdString();
          errorTitle_ = message->windowTitle().toStdString();
          message->button(QMessageBox::Ok)->click();
        }
      });
      TypeIntoDialog(modal, name);
    });
    item->Action->trigger();
    QApplication::processEvents();
    return errorText_;
  }

  // The text of the error box that `paint` (a repaint of the pane, say)
  // brings, after pressing OK; "" when none came within `milliseconds`.
  static std::string BoxOfPaint(const std::function<void()>& paint, int milliseconds = 200) {
    std::string box;
    QObject scope;
    WhenModal<QMessageBox>(&scope, [&box](QWidget* modal) {
      auto* message = qobject_cast<QMessageBox*>(modal);
      box = message->text().toStdString();
      message->button(QMessageBox::Ok)->click();
    });
    paint();
    for (int waited = 0; waited < milliseconds && box.empty(); waited += 20) QTest::qWait(20);
    return box;
  }

  std::filesystem::path dir_;
  vcl::TApplication* app_ = nullptr;
  std::string errorText_, errorTitle_;
};

}  // namespace velmora_test
