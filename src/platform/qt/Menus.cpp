#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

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

// The bar in keyboard mode (Alt alone, or Esc out of a drop-down) shows its
// chosen title highlighted, as the system shows it, so that the keys that go
// to the bar go where the user sees. Qt's own styles highlight a title only
// while its drop-down is open; a title chosen on a bar that holds the keyboard
// focus is drawn as that.
class TMenuBarStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item && (item->state & State_Selected) && widget && widget->hasFocus()) {
      QStyleOptionMenuItem chosen = *item;
      chosen.state |= State_Sunken;
      QProxyStyle::drawControl(element, &chosen, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// One for the process, over the application's style; it lives as long as the
// application, which outlives every window.
QStyle* MenuBarStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new TMenuBarStyle(QApplication::style()->name());
    style->setParent(qApp);
  }
  return style;
}

}  // namespace

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMainMenu::Build(QMenuBar* bar) {
  bar->setStyle(MenuBarStyle());
  BuildLevel(Items, bar);
}

}  // namespace vcl
