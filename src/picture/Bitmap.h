#pragma once
// The bitmap picture kind: Windows bitmap files, held as a device-independent
// bitmap and drawn stretched.
#include <memory>

#include "picture/Graphic.h"
#include "platform/dib/Dib.h"

namespace vcl {

class TBitmap : public TGraphic {
 public:
  static const TGraphicClassInfo Class;
  TGraphicClass ClassType() const override { return &Class; }

  void LoadFromStream(TStream& stream) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  int Width() const override { return dib_.Width(); }
  int Height() const override { return dib_.Height(); }

  // The pixels; other kinds (the JPEG decoder) fill a bitmap through these.
  TDib& Dib() { return dib_; }
  const TDib& Dib() const { return dib_; }
  void SetDib(TDib dib) { dib_ = std::move(dib); }

 private:
  TDib dib_;
};

}  // namespace vcl
