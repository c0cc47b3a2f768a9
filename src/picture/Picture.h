#pragma once
// The picture holder of the picture pane: owns at most one picture, loads a new
// one from a file by the file's extension, and reads the stored picture record.
#include <functional>
#include <memory>
#include <string>

#include "picture/Graphic.h"
#include "platform/vcl/Classes.h"

namespace vcl {

class TPicture : public TPictureBase {
 public:
  TGraphic* Graphic() const { return graphic_.get(); }
  // Frees the previous picture, installs the new one and tells the pane.
  void SetGraphic(std::unique_ptr<TGraphic> graphic);

  // The kind the file name's extension names; an extension without a kind
  // raises EInvalidGraphic "Unknown picture file extension (.%s)".
  static TGraphicClass KindOfFile(const std::string& fileName);
  // Loads a picture of the kind the extension names; on any failure the
  // current picture stays and the pane is not told of a change.
  void LoadFromFile(const std::string& fileName) override;
  // Reads a stored picture record: a length byte, the kind's class name, then
  // the kind's own data. An unknown class name leaves no picture, no error.
  void ReadData(TStream& stream) override;
  // Draws the picture into the pane's rectangle.
  void Draw(TCanvas& canvas, const TRect& rect) override;
  // A bitmap or JPEG picture covers the pane; an icon, a metafile or none does not.
  bool Opaque() const override;

  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

 private:
  void Changed();
  std::unique_ptr<TGraphic> graphic_;
};

// Makes every picture pane hold a TPicture.
void RegisterPicturePane();

}  // namespace vcl
