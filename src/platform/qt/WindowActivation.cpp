#include "platform/qt/WindowActivation.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vcl {

namespace {

// A Wayland compositor answers a request for activation later, after a round
// trip, and one that finds another window focused by then (sway, by default)
// marks the requesting window urgent instead of focusing it. Every compositor
// hands the focus back by itself when a window of the program closes.
bool ActivationIsAnsweredLater() { return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

// How long the window system may take to hand the focus back after a modal
// window closed (a few milliseconds under sway, weston and openbox), and to
// answer a request.
constexpr int kHandBackMilliseconds = 500;
constexpr int kAnswerMilliseconds = 1000;

// Runs the loop, without the user's input (which waits its turn), until the
// window is active or the time is over.
bool WaitUntilActive(const QPointer<QWidget>& window, int milliseconds) {
  if (!window || window->isActiveWindow()) return window;
  QEventLoop loop;
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, [&loop, &window] {
    if (!window || window->isActiveWindow()) loop.quit();
  });
  timeout.start(milliseconds);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return window && window->isActiveWindow();
}

}  // namespace

void AskActivationOnlyWhereMeant() {
  // Qt's Wayland plugin (6.4) asks the compositor to activate the focused
  // window whenever the focused widget changes, twice when the compositor has
  // just handed a window the focus. After the open dialog closes those
  // requests are answered while the error box that follows has the focus, and
  // the main window is marked urgent. Nothing else listens to this signal.
  if (ActivationIsAnsweredLater())
    QObject::disconnect(qApp, &QGuiApplication::focusObjectChanged, nullptr, nullptr);
}

void ActivateAgain(QWidget* window) {
  QPointer<QWidget> target = window;
  if (!target || !target->isVisible()) return;
  // A popup that the closed window left open (the open dialog's list of
  // completions for a typed name) goes with it: while one is open, Qt keeps
  // the window the window system activates from becoming the active one.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    if (QApplication::activePopupWidget() == popup) break;
  }
  // Under Wayland a request is made only when the compositor did not hand the
  // focus back: a request still on its way when the next window comes would
  // mark this one urgent.
  if (ActivationIsAnsweredLater() && WaitUntilActive(target, kHandBackMilliseconds)) return;
  target->activateWindow();
  WaitUntilActive(target, kAnswerMilliseconds);
}

}  // namespace vcl
