// The thumbnailer's drawing: the first byte picks a row of the picture-kind
// table, the second the thumbnail's side; the rest is the file. Load, draw
// into its own proportions (an icon's largest image) and encode the PNG.
#include "FuzzSupport.h"
#include "picture/FileFormats.h"
#include "picture/JpegImage.h"
#include "thumbnailer/Thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (vcl::RegisterJPEGKind(24), true);
  (void)registered;
  if (size < 2) return 0;
  fuzz::EnsureOffscreenApp();
  const auto& rows = vcl::GetFileFormats().Rows();
  std::unique_ptr<vcl::TGraphic> picture = rows[data[0] % rows.size()].Kind->Create();
  vcl::TMemoryStream stream(data + 2, size - 2);
  try {
    picture->LoadFromStream(stream);
    if (std::int64_t{picture->Width()} * picture->Height() > fuzz::MaxDrawnPixels) return 0;
    vcl::DrawThumbnail(*picture, 1 + data[1])->PngBytes();
  } catch (const vcl::Exception&) {
  }
  return 0;
}
