// JPEG bytes through the picture kind: header at load, full decode at the first draw.
#include "FuzzSupport.h"
#include "picture/JpegImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::LoadAndDraw<vcl::TJPEGImage>(data, size, 61, 75);
}
