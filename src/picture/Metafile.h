#pragma once
// The metafile picture kind: enhanced metafiles and placeable Windows
// metafiles, held as an enhanced metafile and played stretched into the
// rectangle it is drawn into.
#include <memory>

#include "picture/Graphic.h"
#include "platform/apart/SealedMemory.h"
#include "platform/dib/Dib.h"
#include "platform/metafile/MetafileData.h"

namespace vcl {

class TMetafile : public TGraphic {
 public:
  static const TGraphicClassInfo Class;
  TGraphicClass ClassType() const override { return &Class; }

  TMetafile();

  void LoadFromStream(TStream& stream) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  int Width() const override { return metafile_ ? metafile_->Width() : apartWidth_; }
  int Height() const override { return metafile_ ? metafile_->Height() : apartHeight_; }

  // The metafile after loading (null before, and in a process that decodes
  // apart, where only decoders read it).
  const TMetafileData* Handle() const { return metafile_.get(); }

 private:
  void ReadEnhanced(TStream& stream);
  void ReadPlaceable(TStream& stream);
  void LoadApart(TStream& stream);
  void DrawApart(TCanvas& canvas, const TRect& rect);

  std::unique_ptr<TMetafileData> metafile_;

  // Loaded in a process that decodes apart: the file's bytes and the size a
  // decoder found, and the last surface a decoder played it onto, drawn
  // again at every paint of the same size, density and background.
  TSealedMemory apartBytes_;
  int apartWidth_ = 0, apartHeight_ = 0;
  struct TPlayed {
    int Width = -1, Height = -1;
    double DeviceScale = 0;
    TColor Background = 0;
    TDib Pixels;
  } played_;
};

}  // namespace vcl
