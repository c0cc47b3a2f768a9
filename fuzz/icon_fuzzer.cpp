// The icon reader with the icon made at its first draw.
#include "FuzzSupport.h"
#include "picture/Icon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::LoadAndDraw<vcl::TIcon>(data, size, 61, 75);
}
