#pragma once
// The Qt side of a form: a main window whose central widget is the scrolled
// client area that holds the panes at fixed places.
#include <QMainWindow>
#include <QScrollArea>

#include "platform/Forms.h"

namespace vcl {

class TFormWindow : public QMainWindow {
 public:
  explicit TFormWindow(TForm& form);
  QWidget* Client() const { return client_; }
  QScrollArea* ScrollArea() const { return scroll_; }
  // The scroll range follows the panes' far edges.
  void SetRange(int width, int height);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TForm& form_;
  QScrollArea* scroll_;
  QWidget* client_;
  bool framed_ = false;
};

struct TForm::TImpl {
  TFormWindow* Window = nullptr;
  int RangeWidth = 0, RangeHeight = 0;
};

}  // namespace vcl
