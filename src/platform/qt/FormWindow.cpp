#include "platform/qt/FormWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/qt/QtCanvas.h"
#include "platform/vcl/Controls.h"

namespace vcl {

namespace {

// The frame's extents as the X11 window manager announces them
// (_NET_FRAME_EXTENTS: left, right, top, bottom), in device pixels; nothing
// where there is no such announcement.
std::optional<TFrameExtents> AnnouncedFrameExtents(WId window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return std::nullopt;
  static const char name[] = "_NET_FRAME_EXTENTS";
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr), &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, static_cast<xcb_window_t>(window), atom->atom,
                                              XCB_ATOM_CARDINAL, 0, 4),
                             nullptr),
      &std::free);
  if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16) return std::nullopt;
  const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
  return TFrameExtents{static_cast<int>(sides[0]), static_cast<int>(sides[1]), static_cast<int>(sides[2]),
                       static_cast<int>(sides[3])};
}

}  // namespace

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
  if (!fit_) {
    fit_.emplace(form_.Width, form_.Height);
    scale_ = windowHandle()->devicePixelRatio();
    logicalSize_ = size();
  }
  CheckFrameSoon();
}

void TFormWindow::setVisible(bool visible) {
  QMainWindow::setVisible(visible);
  // Where Qt draws the frame itself (Wayland without the compositor's
  // decorations, as under GNOME Shell and weston), the frame is known as soon
  // as the window is shown, before its first picture reaches the compositor:
  // the client is sized now, so that picture has the frame's size. A
  // compositor places the window by its first picture and then confirms that
  // size, and a size corrected a moment later was undone by that confirmation
  // (mutter). Elsewhere the frame is not known yet; the window manager
  // announces it later.
  if (visible && fit_ && windowHandle() && !windowHandle()->frameMargins().isNull()) CheckFrame();
}

void TFormWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  CheckFrameSoon();
}

void TFormWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // On a screen of another density the window keeps its size in logical
  // pixels, as a window scaled as a whole does: the size that comes with the
  // new density is the old device size, which nobody chose.
  const double scale = windowHandle() ? windowHandle()->devicePixelRatio() : scale_;
  if (scale_ != 0 && scale != scale_) {
    scale_ = scale;
    if (size() != logicalSize_) QTimer::singleShot(0, this, [this] { resize(logicalSize_); });
  } else {
    logicalSize_ = size();
  }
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
  // extents from an earlier moment. Qt gives the margins in logical pixels,
  // rounded; the window manager's own figures are taken where it has them.
  const double scale = windowHandle()->devicePixelRatio();
  const QMargins margins = windowHandle()->frameMargins();
  const TFrameExtents extents = AnnouncedFrameExtents(winId())
                                    .value_or(TFrameExtents{static_cast<int>(std::lround(margins.left() * scale)),
                                                            static_cast<int>(std::lround(margins.right() * scale)),
                                                            static_cast<int>(std::lround(margins.top() * scale)),
                                                            static_cast<int>(std::lround(margins.bottom() * scale))});
  const QRect frame = windowHandle()->frameGeometry();
  auto wanted = fit_->Observe(extents, {frame.left(), frame.top()}, {width(), height()}, scale);
  if (wanted) resize(wanted->Width, wanted->Height);
}

}  // namespace vcl
