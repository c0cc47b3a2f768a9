// The bitmap reader with its draw: any bytes end in a picture or a clean error.
#include <QGuiApplication>
#include <cstdint>

#include "picture/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bitmap_fuzzer";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  vcl::TMemoryStream stream(data, size);
  vcl::TBitmap bitmap;
  try {
    bitmap.LoadFromStream(stream);
  } catch (const vcl::Exception&) {
    return 0;
  }
  auto canvas = vcl::TCanvas::CreateImageCanvas(31, 37, vcl::clWhite);
  bitmap.Draw(*canvas, {0, 0, 31, 37});
  return 0;
}
