// The stored picture record (name length, class name, the kind's own data)
// through the picture holder, then a draw of whatever picture it made.
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>

#include "picture/JpegImage.h"
#include "picture/Picture.h"
#include "platform/Canvas.h"

namespace {

constexpr std::int64_t kMaxFuzzPixels = 4'000'000;  // the fuzzer's memory, not a program limit

void Setup() {
  static bool done = [] {
    static int argc = 1;
    static char name[] = "picture_record_fuzzer";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QGuiApplication(argc, argv);
    vcl::RegisterJPEGKind(24);
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup();
  vcl::TPicture picture;
  vcl::TMemoryStream stream(data, size);
  try {
    picture.ReadData(stream);
  } catch (const vcl::Exception&) {
    return 0;
  }
  vcl::TGraphic* graphic = picture.Graphic();
  if (!graphic || std::int64_t{graphic->Width()} * graphic->Height() > kMaxFuzzPixels) return 0;
  auto canvas = vcl::TCanvas::CreateImageCanvas(32, 24, vcl::clWhite);
  try {
    graphic->Draw(*canvas, vcl::TRect{0, 0, 32, 24});
  } catch (const vcl::Exception&) {
  }
  return 0;
}
