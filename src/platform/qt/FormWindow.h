#pragma once
// The Qt side of a form: a main window whose central widget is the scrolled
// client area that holds the panes at fixed places.
#include <QAbstractNativeEventFilter>
#include <QMainWindow>
#include <QScrollArea>
#include <QTimer>

#include <optional>

#include "platform/vcl/FrameFit.h"
#include "platform/vcl/Forms.h"

namespace vcl {

class TFormWindow : public QMainWindow, private QAbstractNativeEventFilter {
 public:
  explicit TFormWindow(TForm& form);
  ~TFormWindow() override;
  QWidget* Client() const { return client_; }
  QScrollArea* ScrollArea() const { return scroll_; }
  // The scroll range follows the panes' far edges.
  void SetRange(int width, int height);
  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  // Looks at the frame once the window manager's changes have settled.
  void CheckFrameSoon();
  void CheckFrame();

  TForm& form_;
  QScrollArea* scroll_;
  QWidget* client_;
  std::optional<TFrameFit> fit_;
  QTimer frameSettle_;
  double scale_ = 0;     // device pixels per logical pixel when last laid out
  QSize logicalSize_;    // the client's size at that scale
};

struct TForm::TImpl {
  TFormWindow* Window = nullptr;
  int RangeWidth = 0, RangeHeight = 0;
};

}  // namespace vcl
