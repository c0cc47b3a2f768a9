#pragma once
// The picture kinds' side of the decoders, for a process that hands the
// pictures it loads to them (the window): ask a decoder for a job on a
// picture's bytes, take the bitmaps of its answer, raise its failure as the
// reader raised it.
#include "platform/apart/DecoderProcess.h"
#include "platform/dib/Dib.h"

namespace vcl {

// Runs the job on the bytes in a fresh decoder; see AskDecoder.
TDecoderReply DecodeApart(const TSealedMemory& picture, TDecoderRequest request);

// The answer's bitmap `index`; an answer without it, or with one that does
// not fit its memory, raises EInvalidGraphic.
TDib TakeAnswerBitmap(const TDecoderReply& reply, unsigned index);

// Raises the failure the decoder reported, in the class the reader raised,
// with its message; returns when the answer reports none.
void RaiseAnswerFailure(const TDecoderAnswer& answer);

}  // namespace vcl
