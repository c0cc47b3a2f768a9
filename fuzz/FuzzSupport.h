#pragma once
// What the picture fuzz targets share: Qt's offscreen platform for the drawing
// surface, and one load-then-draw of a picture kind.
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include "picture/Graphic.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Streams.h"
#include "platform/vcl/Canvas.h"

// Text playback makes Qt load fontconfig, whose caches live until exit.
// (Defined here: each fuzz program has exactly one source file that includes this.)
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so";
}

namespace fuzz {

// Pictures above this are not drawn by the targets: a decode into a 2 GiB bitmap
// is the program's valid behaviour but more than the fuzzer's memory.
constexpr std::int64_t MaxDrawnPixels = 4'000'000;

inline void EnsureOffscreenApp() {
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "velmora_fuzzer";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

// Draws twice (the first draw makes icons and decodes JPEGs; the second must
// neither redo that nor raise again); errors are the usual outcome.
inline void DrawTwice(vcl::TGraphic& picture, int width, int height) {
  if (std::int64_t{picture.Width()} * picture.Height() > MaxDrawnPixels) return;
  auto canvas = vcl::TCanvas::CreateImageCanvas(width, height, vcl::clWhite);
  for (int i = 0; i < 2; ++i) {
    try {
      picture.Draw(*canvas, {0, 0, width, height});
    } catch (const vcl::Exception&) {
    }
  }
}

template <typename Kind>
int LoadAndDraw(const std::uint8_t* data, std::size_t size, int width, int height) {
  EnsureOffscreenApp();
  Kind picture;
  vcl::TMemoryStream stream(data, size);
  try {
    picture.LoadFromStream(stream);
  } catch (const vcl::Exception&) {
    return 0;
  }
  DrawTwice(picture, width, height);
  return 0;
}

}  // namespace fuzz
