// JPEG bytes through the picture kind: load (header), then the first draw
// (full decode) into a small image canvas, then a second draw.
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>

#include "picture/JpegImage.h"
#include "platform/Canvas.h"

namespace {

// Pictures above this are refused by the fuzz target, not by the program: a
// decode of a 2 GiB bitmap is valid behaviour but exceeds the fuzzer's memory.
constexpr std::int64_t kMaxFuzzPixels = 4'000'000;

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "jpeg_fuzzer";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  App();
  vcl::TJPEGImage picture;
  try {
    picture.LoadFromBytes(data, size);
  } catch (const vcl::Exception&) {
    return 0;
  }
  if (std::int64_t{picture.Width()} * picture.Height() > kMaxFuzzPixels) return 0;
  auto canvas = vcl::TCanvas::CreateImageCanvas(32, 24, vcl::clWhite);
  for (int i = 0; i < 2; ++i) {
    try {
      picture.Draw(*canvas, vcl::TRect{0, 0, 32, 24});
    } catch (const vcl::Exception&) {
    }
  }
  return 0;
}
