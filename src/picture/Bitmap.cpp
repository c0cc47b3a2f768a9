#include "picture/Bitmap.h"

#include "picture/BitmapReader.h"

namespace vcl {

const TGraphicClassInfo TBitmap::Class = {"TBitmap", nullptr, &CreateGraphic<TBitmap>};

void TBitmap::LoadFromStream(TStream& stream) { dib_ = ReadBitmapFile(stream); }

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  if (!dib_.Empty()) canvas.StretchDraw(rect, dib_);
}

}  // namespace vcl
