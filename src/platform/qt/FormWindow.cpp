#include "platform/qt/FormWindow.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QTimer>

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
}

void TFormWindow::SetRange(int width, int height) { client_->setFixedSize(width, height); }

void TFormWindow::closeEvent(QCloseEvent* event) {
  // Closing asks nothing: the application ends once the loop has ended.
  event->accept();
  if (Application && Application->MainForm == &form_) Application->Terminate();
}

void TFormWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (framed_) return;
  framed_ = true;
  // Once a window manager has framed the window, size it so the frame itself
  // measures the stored outer size.
  QTimer::singleShot(100, this, [this] {
    QSize frameExtra = frameGeometry().size() - geometry().size();
    if (!frameExtra.isEmpty()) resize(form_.Width - frameExtra.width(), form_.Height - frameExtra.height());
  });
}

}  // namespace vcl
