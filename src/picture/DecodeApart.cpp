/*
 * Carries a job to a decoder and turns the reply into a bitmap or an exception. Callers raise the
 * reply's failure before they take bitmaps, so a reader's own error comes ahead of the complaint
 * about an invalid answer.
 */
#include "picture/DecodeApart.h"

#include <cstring>
#include <string>

#include "picture/JpegErrors.h"
#include "platform/apart/DibTransfer.h"
#include "platform/system/Exceptions.h"

namespace vcl {

TDecoderReply DecodeApart(const TSealedMemory& picture, TDecoderRequest request) {
  request.Magic = DecoderProtocolMagic;
  return AskDecoder(request, picture);
}

TDib TakeAnswerBitmap(const TDecoderReply& reply, unsigned index) {
  TDib dib;
  // The index is tested first, so Bitmaps is not read beyond the answer's own count: with
  // BitmapCount 1, index 1 raises.
  if (index >= reply.Answer.BitmapCount || !TakeDib(reply.Answer.Bitmaps[index], reply.Pixels, reply.Rows, dib))
    throw EInvalidGraphic("The picture decoder gave an answer that is not valid");
  return dib;
}

void RaiseAnswerFailure(const TDecoderAnswer& answer) {
  if (!answer.Failed) return;
  const std::string kind = answer.FailureClass;
  std::string message = answer.FailureMessage;
  const int code = answer.FailureCode;
  // The classes the readers raise; anything else is a picture that is not valid.
  if (kind == "EReadError") throw EReadError(std::move(message));
  if (kind == "EJPEG") throw EJPEG(std::move(message));
  if (kind == "EOutOfResources") throw EOutOfResources(std::move(message));
  if (kind == "EOutOfMemory") throw EOutOfMemory(std::move(message));
  // Of these classes only EOSError is given the code.
  if (kind == "EOSError") throw EOSError(std::move(message), code);
  throw EInvalidGraphic(std::move(message));
}

}  // namespace vcl
