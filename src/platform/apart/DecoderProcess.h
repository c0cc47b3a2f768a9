#pragma once
// The window's side of the picture decoders: each job runs in a fresh
// decoder process (velmora-decoder, installed beside the program), which is
// handed the picture's bytes in sealed memory and answers once; then it ends.
// No decoder runs until a picture needs one, and none is left behind.
#include <functional>
#include <string>
#include <vector>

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

// Starts the decoder server ahead of a picture, without waiting for it, when
// pictures are decoded apart and none runs: the open dialog calls this as it
// opens on pictures, so that the server has set itself up by the time one is
// chosen. A server that cannot start is reported by the job that needs it.
void PrepareDecoders();
// Reaps the server's first process (gone once it has handed the server on)
// that PrepareDecoders started, waiting for it to end unless `ifEnded`; true
// once there is none left to reap. The dialog asks while it is open, and
// again once it has closed, so that no ended process of the program is left
// waiting.
bool SettleDecoders(bool ifEnded = false);
// Whether a filter's patterns ("*.bmp;*.jpg") name a file the decoders read.
bool PatternsNamePictures(const std::string& patterns);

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
  std::vector<TSealedMemory> Rows;  // the memory files of big bitmaps' rows
};

// Runs one job in a fresh decoder. A decoder that cannot be started, dies,
// runs out of time or answers what the window cannot check raises
// EInvalidGraphic with what happened; the process is gone when this returns.
// A failure the decoder reports comes back in the answer, to be raised by
// the caller after it took what the answer holds.
TDecoderReply AskDecoder(const TDecoderRequest& request, const TSealedMemory& picture);

}  // namespace vcl
