// The stored picture record (name length, class name, the kind's own data)
// through the picture holder, then the draws of whatever picture it made.
#include "FuzzSupport.h"
#include "picture/JpegImage.h"
#include "picture/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = [] {
    vcl::RegisterJPEGKind(24);
    return true;
  }();
  (void)registered;
  fuzz::EnsureOffscreenApp();
  vcl::TPicture picture;
  vcl::TMemoryStream stream(data, size);
  try {
    picture.ReadData(stream);
  } catch (const vcl::Exception&) {
    return 0;
  }
  if (vcl::TGraphic* graphic = picture.Graphic()) fuzz::DrawTwice(*graphic, 61, 75);
  return 0;
}
