// The metafile reader on placeable Windows metafiles, with playback into a small surface.
#include <QGuiApplication>
#include <cstdint>

#include "picture/Metafile.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"

// Text playback makes Qt load fontconfig, whose caches live until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "wmf_fuzzer";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  vcl::TMetafile metafile;
  vcl::TMemoryStream stream(data, size);
  auto canvas = vcl::TCanvas::CreateImageCanvas(61, 75, vcl::clWhite);
  try {
    metafile.LoadFromStream(stream);
    metafile.Draw(*canvas, {0, 0, 61, 75});
  } catch (const vcl::Exception&) {
  }
  return 0;
}
