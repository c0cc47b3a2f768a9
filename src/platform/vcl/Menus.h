#pragma once
// The menu bar and its items. Their code is in qt/Menus.cpp; access keys are
// chosen in AccessKeys.cpp.
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"

class QAction;
class QMenu;
class QMenuBar;

namespace vcl {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
  std::string Caption;
  TNotifyEvent OnClick;
  std::vector<TMenuItem*> Items;  // sub-items; none for a command
  void Click();
  QAction* Action = nullptr;
  QMenu* SubMenu = nullptr;
};

class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TComponent* owner) : TComponent(owner) {}
  std::vector<TMenuItem*> Items;
  // Builds the bar of a window from the items.
  void Build(QMenuBar* bar);
};

// The captions of one menu level with their automatic access keys: each item
// gets "&" before the first character of its caption that, upper-cased, is a
// digit or a Latin capital not yet taken on that level. "-" and "" get none.
std::vector<std::string> AssignAccessKeys(const std::vector<std::string>& captions);

}  // namespace vcl
