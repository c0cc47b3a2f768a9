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

void BuildLevel(const std::vector<TMenuItem*>& items, QWidget* parent, bool bar) {
  std::vector<std::string> marked = AssignAccessKeys(CaptionsOf(items));
  for (std::size_t i = 0; i < items.size(); ++i) {
    TMenuItem* item = items[i];
    QString text = QString::fromUtf8(marked[i]);
    if (!item->Items.empty()) {
      auto* menu = new QMenu(text, parent);
      menu->setObjectName(QString::fromStdString(item->Name));
      item->SubMenu = menu;
      item->Action = menu->menuAction();
      BuildLevel(item->Items, menu, false);
      if (bar) static_cast<QMenuBar*>(parent)->addMenu(menu);
      else static_cast<QMenu*>(parent)->addMenu(menu);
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

void TMainMenu::Build(QMenuBar* bar) { BuildLevel(Items, bar, true); }

}  // namespace vcl
