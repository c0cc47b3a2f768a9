#include "platform/qt/FormWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include "platform/Controls.h"
#include "platform/qt/QtCanvas.h"

namespace vcl {

TFormWindow::TFormWindow(TForm& form) : form_(form) {
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  client_ = new QWidget;
  client_->setObjectName("ClientArea");
  client_->setAutoFillBackground(true);
  scroll_->setWidget(client_);
  scroll_->setAutoFillBackground(true);
  setCentralWidget(scroll_);
  // Only the text pane takes the keyboard focus: a click on the window's
  // background, its scroll bars or the picture, and Tab, leave it there.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(scroll_), scroll_->viewport(), client_,
                     static_cast<QWidget*>(scroll_->horizontalScrollBar()),
                     static_cast<QWidget*>(scroll_->verticalScrollBar())})
    w->setFocusPolicy(Qt::NoFocus);
  frameSettle_.setSingleShot(true);
  frameSettle_.setInterval(50);
  connect(&frameSettle_, &QTimer::timeout, this, &TFormWindow::CheckFrame);
  qApp->installNativeEventFilter(this);
}

TFormWindow::~TFormWindow() { qApp->removeNativeEventFilter(this); }

void TFormWindow::SetRange(int width, int height) { client_->setFixedSize(width, height); }

void TFormWindow::closeEvent(QCloseEvent* event) {
  // Closing asks nothing: the application ends once the loop has ended.
  event->accept();
  if (Application && Application->MainForm == &form_) Application->Terminate();
}

void TFormWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!fit_) fit_.emplace(form_.Width, form_.Height);
  CheckFrameSoon();
}

void TFormWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  CheckFrameSoon();
}

void TFormWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  CheckFrameSoon();
}

// The window manager announces its frame's extents (and changes to them) as a
// property of the window; Qt reads them again after such a change, but says
// nothing about it.
bool TFormWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!fit_ || fit_->LeftAlone() || eventType != "xcb_generic_event_t") return false;
  auto* generic = static_cast<xcb_generic_event_t*>(message);
  if ((generic->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
    auto* property = static_cast<xcb_property_notify_event_t*>(message);
    if (property->window == static_cast<xcb_window_t>(winId())) CheckFrameSoon();
  }
  return false;
}

void TFormWindow::CheckFrameSoon() {
  if (!fit_ || fit_->LeftAlone()) return;
  // A window manager changes the frame, the window's place and the extents
  // one after the other; the frame is looked at once they have all come.
  frameSettle_.start();
}

void TFormWindow::CheckFrame() {
  if (!fit_ || !windowHandle()) return;
  // The window's own view, not the widget's: that one keeps the frame's
  // extents from an earlier moment.
  QMargins margins = windowHandle()->frameMargins();
  QRect frame = windowHandle()->frameGeometry();
  auto wanted = fit_->Observe({margins.left(), margins.right(), margins.top(), margins.bottom()},
                              {frame.left(), frame.top()}, {width(), height()});
  if (wanted) resize(wanted->Width, wanted->Height);
}

}  // namespace vcl
