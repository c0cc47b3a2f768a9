#include <QApplication>
#include <QMessageBox>
#include <QShortcut>
#include <QClipboard>
#include <QIcon>
#include <QPointer>
#include <QSettings>
#include <QKeySequence>
#include <QTimer>

#include <memory>
#include <new>

#include "platform/memory/BigBuffer.h"
#include "platform/qt/BoxFrame.h"
#include "platform/qt/FocusHold.h"
#include "platform/qt/WindowActivation.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/Forms.h"

namespace vcl {

TApplication* Application = nullptr;

namespace {

// The program writes nothing and keeps no state between runs, but Qt's file
// dialog reads and writes its folder history, last folder and view settings
// in the user's settings file. Nothing can be made below /dev/null, so that
// file is never found and never written.
void KeepNoSettings() {
  for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

// The memory one load gives back is the next one's: the pane's old text goes
// just before the new one is read, a picture's pixels just before the next is
// decoded at its first paint. Spares not taken by then go back to the system
// this long after the last memory was given back.
constexpr int SparesKeptForMs = 2000;

void ReleaseSparesLater() {
  static QTimer* timer = [] {
    auto* t = new QTimer(qApp);
    t->setSingleShot(true);
    t->setInterval(SparesKeptForMs);
    QObject::connect(t, &QTimer::timeout, [] { TBigBuffer::ReleaseSpares(); });
    return t;
  }();
  // Memory may go in any thread; the timer is the event loop's.
  QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::AutoConnection);
}

}  // namespace

TApplication::TApplication(const std::string& exeName) : TComponent(nullptr) {
  Title = TitleFromExeName(exeName);
  Application = this;
  KeepNoSettings();
  TBigBuffer::KeepSpares(true, ReleaseSparesLater);
  // The window class (WM_CLASS) carries the title, as a taskbar entry does.
  QGuiApplication::setApplicationName(QString::fromUtf8(Title));
  // A Wayland compositor knows the window by the desktop entry's id, which
  // names the program and its icon in the dock and the task switcher; X11's
  // window class does not take it.
  QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
  AskActivationOnlyWhereMeant();
  QGuiApplication::setApplicationDisplayName(QString());
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.xpm")));
}

TApplication::~TApplication() {
  // Components go first, while the application object still exists.
  while (!Components().empty()) delete Components().back();
  TBigBuffer::KeepSpares(false);
  if (Application == this) Application = nullptr;
}

int TApplication::Run() {
  if (MainForm) MainForm->Show();
  QApplication::exec();
  return 0;
}

void TApplication::Terminate() { QCoreApplication::quit(); }

void TApplication::ShowException(const Exception& e) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  // The focus the open dialog held back is back before the box comes.
  GiveFocusBack();
  // The window that was active is activated again afterwards, and the focus
  // goes back where it was.
  QPointer<QWidget> active = QApplication::activeWindow();
  if (!active && MainForm) active = MainForm->Handle();
  QPointer<QWidget> focus = QApplication::focusWidget();
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(Title),
                  QString::fromUtf8(ErrorBoxText(e.Message())), QMessageBox::Ok,
                  MainForm ? MainForm->Handle() : nullptr);
  box.setObjectName("ErrorBox");
  box.setTextFormat(Qt::PlainText);  // a message is never markup, whatever a name holds
  box.setWindowModality(Qt::ApplicationModal);
  if (QtDrawsTheFrame(MainForm ? MainForm->Handle() : nullptr)) FrameAsAMessageBox(box);
  // Ctrl+C puts the message on the clipboard, as users of such boxes expect.
  QShortcut copy(QKeySequence::Copy, &box);
  QObject::connect(&copy, &QShortcut::activated, &box, [&box] {
    QGuiApplication::clipboard()->setText(box.text());
  });
  box.exec();
  ActivateAgain(active);
  if (focus) focus->setFocus();
}

void TApplication::Guard(const std::function<void()>& code) noexcept {
  try {
    code();
  } catch (const Exception& e) {
    ShowException(e);
  } catch (const std::bad_alloc&) {
    ShowException(EOutOfMemory(SOutOfMemory));
  } catch (const std::exception& e) {
    ShowException(Exception(e.what()));
  }
}

}  // namespace vcl

namespace vcl {

void TApplication::GuardPaint(const std::function<void()>& code) noexcept {
  std::shared_ptr<Exception> error;
  try {
    code();
  } catch (const Exception& e) {
    error = std::make_shared<Exception>(e);
  } catch (const std::bad_alloc&) {
    error = std::make_shared<Exception>(EOutOfMemory(SOutOfMemory));
  } catch (const std::exception& e) {
    error = std::make_shared<Exception>(e.what());
  }
  if (error) QTimer::singleShot(0, [error] {
    if (Application) Application->ShowException(*error);
  });
}

}  // namespace vcl
