// The metafile reader on enhanced metafiles, with playback.
#include "FuzzSupport.h"
#include "picture/Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::LoadAndDraw<vcl::TMetafile>(data, size, 61, 75);
}
