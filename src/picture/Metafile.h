#pragma once
// The metafile picture kind: enhanced metafiles and placeable Windows
// metafiles, held as an enhanced metafile and played stretched into the
// rectangle it is drawn into.
#include <memory>

#include "picture/Graphic.h"
#include "platform/metafile/MetafileData.h"

namespace vcl {

class TMetafile : public TGraphic {
 public:
  static const TGraphicClassInfo Class;
  TGraphicClass ClassType() const override { return &Class; }

  TMetafile();

  void LoadFromStream(TStream& stream) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  int Width() const override { return metafile_ ? metafile_->Width() : 0; }
  int Height() const override { return metafile_ ? metafile_->Height() : 0; }

  // The metafile after loading (null before).
  const TMetafileData* Handle() const { return metafile_.get(); }

 private:
  void ReadEnhanced(TStream& stream);
  void ReadPlaceable(TStream& stream);

  std::unique_ptr<TMetafileData> metafile_;
};

}  // namespace vcl
