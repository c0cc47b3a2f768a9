#include "platform/qt/FocusHold.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace vcl {

namespace {

struct THeldFocus {
  QPointer<QWidget> Control;
  Qt::FocusPolicy Policy = Qt::NoFocus;
};

THeldFocus& Held() {
  static THeldFocus held;
  return held;
}

}  // namespace

void HoldFocus(QWidget* window) {
  GiveFocusBack();
  QWidget* control = window ? window->focusWidget() : nullptr;
  if (!control) return;
  Held() = {control, control->focusPolicy()};
  // Without a control that takes the focus, the window activated again
  // gives it to none.
  control->clearFocus();
  control->setFocusPolicy(Qt::NoFocus);
}

void GiveFocusBackAfterCommand() {
  if (!Held().Control) return;
  // The command runs inside the handling of an event; this runs when the
  // loop takes the next one, before the user's keys that waited meanwhile.
  QMetaObject::invokeMethod(qApp, [] { GiveFocusBack(); }, Qt::QueuedConnection);
}

void GiveFocusBack() {
  THeldFocus held = std::exchange(Held(), {});
  if (!held.Control) return;
  held.Control->setFocusPolicy(held.Policy);
  held.Control->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace vcl
