#pragma once
// The window's side of the picture decoders: each job runs in a fresh
// decoder process (velmora-decoder, installed beside the program), which is
// handed the picture's bytes in sealed memory and answers once; then it ends.
// No decoder runs until a picture needs one, and none is left behind.
#include <functional>
#include <string>

#include "platform/apart/DecoderProtocol.h"
#include "platform/apart/SealedMemory.h"
#include "platform/confine/Confinement.h"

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

// How long the window waits for a decoder: longer than it may compute.
inline constexpr unsigned DecoderWaitSeconds = PictureReaderSeconds + 15;

// Tests watch the decoders: `watcher` is called with a decoder's process id
// once its request is sent, and again once its answer is in, before it is
// reaped. None by default.
enum class TDecoderStage { RequestSent, Answered };
void SetDecoderWatcher(std::function<void(int processId, TDecoderJob job, TDecoderStage stage)> watcher);
// How long the window waits for an answer (tests shorten it); 0 restores it.
void SetDecoderWaitSeconds(unsigned seconds);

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
