#include "platform/vcl/Graphics.h"

#include <QApplication>
#include <QPalette>

namespace vcl {

TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) != 0xFF000000u) return color & 0xFFFFFF;
  QPalette palette = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
  QColor c;
  switch (color) {
    case clBtnFace: c = palette.color(QPalette::Window); break;
    case clWindow: c = palette.color(QPalette::Base); break;
    case clWindowText: c = palette.color(QPalette::Text); break;
    default: c = Qt::black;
  }
  return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
         (static_cast<TColor>(c.blue()) << 16);
}

}  // namespace vcl
