// The bitmap reader with its draw.
#include "FuzzSupport.h"
#include "picture/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::LoadAndDraw<vcl::TBitmap>(data, size, 61, 75);
}
