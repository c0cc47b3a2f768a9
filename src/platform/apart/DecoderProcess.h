#pragma once
// The window's side of the picture decoders: each job runs in a fresh
// decoder process (velmora-decoder, installed beside the program), which is
// handed the picture's bytes in sealed memory and answers once; then it ends.
// No decoder runs until a picture needs one, and none is left behind.
#include <string>

#include "platform/apart/DecoderProtocol.h"
#include "platform/apart/SealedMemory.h"

namespace vcl {

// Whether this process hands the pictures it loads to decoders (the window)
// or reads them itself (a decoder, the confined thumbnailer, tests of the
// readers, the fuzzers). Off until turned on.
bool PicturesDecodedApart();
void SetPicturesDecodedApart(bool apart);

// The decoder's executable: the one beside the program file (a build) or in
// the package's folder for helper programs; tests may name another.
std::string DecoderFileName();
void SetDecoderFileName(std::string fileName);

// How long a decoder may compute, and how long the window waits for it.
inline constexpr unsigned DecoderProcessorSeconds = 30;
inline constexpr unsigned DecoderWaitSeconds = DecoderProcessorSeconds + 15;

struct TDecoderReply {
  TDecoderAnswer Answer;
  TSealedMemory Pixels;  // the bitmaps' memory, when the answer has bitmaps
};

// Runs one job in a fresh decoder. A decoder that cannot be started, dies,
// runs out of time or answers what the window cannot check raises
// EInvalidGraphic with what happened; the process is gone when this returns.
// A failure the decoder reports comes back in the answer, to be raised by
// the caller after it took what the answer holds.
TDecoderReply AskDecoder(const TDecoderRequest& request, const TSealedMemory& picture);

}  // namespace vcl
