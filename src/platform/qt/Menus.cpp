#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/Forms.h"
#include "platform/Menus.h"

namespace vcl {

namespace {

std::vector<std::string> CaptionsOf(const std::vector<TMenuItem*>& items) {
  std::vector<std::string> captions;
  for (const TMenuItem* item : items) captions.push_back(item->Caption);
  return captions;
}

void Connect(TMenuItem* item) {
  QObject::connect(item->Action, &QAction::triggered, [item] {
    if (Application) Application->Guard([item] { item->Click(); });
    else item->Click();
  });
}

// One level of the menu, on the bar or in a drop-down: both take a drop-down
// as the action that opens it.
void BuildLevel(const std::vector<TMenuItem*>& items, QWidget* parent) {
  std::vector<std::string> marked = AssignAccessKeys(CaptionsOf(items));
  for (std::size_t i = 0; i < items.size(); ++i) {
    TMenuItem* item = items[i];
    QString text = QString::fromUtf8(marked[i]);
    if (!item->Items.empty()) {
      auto* menu = new QMenu(text, parent);
      menu->setObjectName(QString::fromStdString(item->Name));
      item->SubMenu = menu;
      item->Action = menu->menuAction();
      BuildLevel(item->Items, menu);
      parent->addAction(item->Action);
    } else {
      // A command straight on the bar runs at once, with no drop-down.
      item->Action = new QAction(text, parent);
      item->Action->setObjectName(QString::fromStdString(item->Name));
      parent->addAction(item->Action);
      Connect(item);
    }
  }
}

}  // namespace

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMainMenu::Build(QMenuBar* bar) { BuildLevel(Items, bar); }

}  // namespace vcl
