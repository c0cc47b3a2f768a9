#include <QGuiApplication>
#include <QScreen>

#include "platform/icon/IconImage.h"

namespace vcl {

std::uint32_t DisplayColorCount() {
  // One plane of QScreen::depth() bits; without a screen, a true-colour display.
  const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::primaryScreen()
                              : nullptr;
  const int bitsPerPixel = screen ? screen->depth() : 32;
  if (bitsPerPixel <= 0 || bitsPerPixel > 8) return 0;
  return std::uint32_t{1} << bitsPerPixel;
}

}  // namespace vcl
