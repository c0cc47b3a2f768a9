// The icon reader with the icon made at its first draw.
#include <QGuiApplication>
#include <cstdint>

#include "picture/Icon.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "icon_fuzzer";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  vcl::TIcon icon;
  vcl::TMemoryStream stream(data, size);
  auto canvas = vcl::TCanvas::CreateImageCanvas(64, 64, vcl::clWhite);
  try {
    icon.LoadFromStream(stream);
    icon.Draw(*canvas, {0, 0, 64, 64});
    icon.Draw(*canvas, {0, 0, 64, 64});  // a second paint after success or failure
  } catch (const vcl::Exception&) {
  }
  return 0;
}
