/*
 * Loading builds the new picture in a local pointer, reads it completely, and only then passes it
 * to SetGraphic, the one place that replaces the held picture. An exception while reading
 * therefore destroys the half-read object and leaves graphic_ alone. Replacement and later changes
 * inside the graphic both reach the pane through Changed().
 */
#include "picture/Picture.h"

#include "picture/FileFormats.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/ExtCtrls.h"

namespace vcl {

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  // The callback captures this, so the holder must outlive, and stay at the same address as long
  // as, the graphic can call it.
  if (graphic_) graphic_->OnChange = [this] { Changed(); };
  Changed();
}

void TPicture::Changed() {
  if (OnChange) OnChange();
}

TGraphicClass TPicture::KindOfFile(const std::string& fileName) {
  const std::string extension = ExtractFileExtension(fileName);
  TGraphicClass kind = GetFileFormats().FindExt(extension);
  if (!kind) throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
  return kind;
}

void TPicture::LoadFromFile(const std::string& fileName) {
  std::unique_ptr<TGraphic> picture = KindOfFile(fileName)->Create();
  {
    TFileStream stream(fileName);  // closed when the block ends, on every path
    picture->LoadFromStream(stream);
  }
  SetGraphic(std::move(picture));
}

void TPicture::ReadData(TStream& stream) {
  std::uint8_t length = 0;
  stream.ReadBuffer(&length, 1);
  std::string className(length, '\0');
  stream.ReadBuffer(className.data(), length);
  TGraphicClass kind = GetFileFormats().FindClassName(className);
  if (!kind) {
    // The kind's data is not skipped: the stream stays just after the name.
    SetGraphic(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> picture = kind->Create();
  picture->ReadData(stream);
  SetGraphic(std::move(picture));
}

void TPicture::Draw(TCanvas& canvas, const TRect& rect) {
  if (graphic_) graphic_->Draw(canvas, rect);
}

bool TPicture::Opaque() const { return graphic_ && !graphic_->Transparent(); }

void RegisterPicturePane() {
  TImage::PictureFactory = [] { return std::make_unique<TPicture>(); };
}

}  // namespace vcl
