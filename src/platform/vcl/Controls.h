#pragma once
// Controls: components with a place on the window. The widgets behind them are
// Qt's, kept out of this header. Its code is in qt/Form.cpp.
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

class QWidget;

namespace vcl {

class TControl : public TComponent {
 public:
  using TComponent::TComponent;
  // Place in the parent's client area, in pixels.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  void SetBounds(int left, int top, int width, int height);
  // The widget that shows the control.
  virtual QWidget* Handle() const = 0;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  int TabOrder = -1;
  bool CanFocus() const;
  void SetFocus();
  bool Focused() const;
};

}  // namespace vcl
