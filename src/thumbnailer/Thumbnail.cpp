#include "thumbnailer/Thumbnail.h"

#include <charconv>

#include "picture/Icon.h"
#include "picture/JpegImage.h"
#include "picture/Metafile.h"
#include "picture/Picture.h"
#include "platform/system/Exceptions.h"
#include "platform/system/TimeLimit.h"

namespace vcl {

namespace {

bool IsKind(const TGraphic& picture, const TGraphicClassInfo& kind) {
  return picture.ClassType()->InheritsFrom(&kind);
}

int ParseSide(const std::string& text) {
  int side = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, side);
  if (error != std::errc() || stop != end || side < 1 || side > MaxThumbnailSide)
    throw EInvalidOperation("Thumbnail size \"" + text + "\" is not a number from 1 to " +
                            std::to_string(MaxThumbnailSide));
  return side;
}

}  // namespace

TSize ThumbnailSize(const TGraphic& picture, int side) {
  if (IsKind(picture, TMetafile::Class)) {
    const TMetafileData* metafile = static_cast<const TMetafile&>(picture).Handle();
    const TRect frame = metafile ? metafile->Frame() : TRect{};
    const std::int64_t width = std::int64_t{frame.Right} - frame.Left;
    const std::int64_t height = std::int64_t{frame.Bottom} - frame.Top;
    // Without a frame the player maps the records' bounds onto the whole
    // target: a square shows them undistorted as often as any other shape.
    if (width <= 0 || height <= 0) return {side, side};
    return ScaleToSide(width, height, side);
  }
  if (picture.Width() <= 0 || picture.Height() <= 0) throw EInvalidGraphic("Picture is empty");
  return ScaleToSide(picture.Width(), picture.Height(), side);
}

std::unique_ptr<TImageCanvas> DrawThumbnail(TGraphic& picture, int side) {
  if (IsKind(picture, TIcon::Class)) static_cast<TIcon&>(picture).ShowLargestImage(side);
  const TSize size = ThumbnailSize(picture, side);
  auto canvas = TImageCanvas::Create(size.Width, size.Height,
                                     picture.Transparent() ? TImageBackground::Transparent : TImageBackground::Opaque);
  picture.Draw(*canvas, {0, 0, size.Width, size.Height});
  return canvas;
}

int RunThumbnailer(const std::vector<std::string>& arguments) {
  if (arguments.size() != 3) throw EInvalidOperation("usage: velmora-thumbnailer SIZE INPUT OUTPUT");
  const int side = ParseSide(arguments[0]);
  const std::string& input = arguments[1];
  const std::string& output = arguments[2];

  // A thumbnail is a true-colour picture, whatever the screen.
  RegisterJPEGKind(24);
  TPicture picture;
  std::unique_ptr<TImageCanvas> thumbnail;
  {
    TTimeLimit limit(ThumbnailSeconds,
                     "velmora-thumbnailer: Picture not drawn within " + std::to_string(ThumbnailSeconds) + " seconds");
    picture.LoadFromFile(input);
    thumbnail = DrawThumbnail(*picture.Graphic(), side);
  }
  thumbnail->SaveToPngFile(output);
  UnregisterJPEGKind();
  return 0;
}

}  // namespace vcl
