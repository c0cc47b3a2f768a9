#include "picture/Bitmap.h"

#include "picture/BitmapReader.h"
#include "picture/DecodeApart.h"

namespace vcl {

const TGraphicClassInfo TBitmap::Class = {"TBitmap", nullptr, &CreateGraphic<TBitmap>};

void TBitmap::LoadFromStream(TStream& stream) {
  if (!PicturesDecodedApart()) {
    dib_ = ReadBitmapFile(stream);
    return;
  }
  const TSealedMemory bytes = TSealedMemory::ReadRest(stream);
  const TDecoderReply reply = DecodeApart(bytes, {.Job = TDecoderJob::ReadBitmap});
  RaiseAnswerFailure(reply.Answer);
  dib_ = TakeAnswerBitmap(reply, 0);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  if (dib_.Empty()) return;
  // Colour on colour: dropped rows and columns are left out. A monochrome
  // bitmap is drawn in the surface's own mode, black on white, which ANDs them
  // into the ones kept, so that black lines survive a shrink.
  const TStretchMode mode = dib_.BitsPerPixel() == 1 ? TStretchMode::BlackOnWhite : TStretchMode::ColorOnColor;
  canvas.StretchDraw(rect, dib_, mode);
}

}  // namespace vcl
