#pragma once
// velmora-decoder's work: a server on the window's control socket that
// starts a decoder for each request; each decoder confines itself before it
// reads a byte of the picture, does the job with the program's own readers
// and players, answers once and ends.
#include <cstddef>
#include <vector>

#include "platform/apart/DecoderProtocol.h"
#include "platform/apart/SealedMemory.h"
#include "platform/confine/Confinement.h"

namespace vcl {

// What a decoder may do once confined for the job: the fonts' folders to
// read for playing a metafile, nothing to open for the rest; the memory and
// processor limits.
TConfinement DecoderConfinement(TDecoderJob job, std::size_t pictureBytes);

// The answer, with the pixels' memory when it names bitmaps, and the memory
// files of the rows it names apart, in their order.
bool SendDecoderAnswer(int socket, const TDecoderAnswer& answer, const TSealedMemory& pixels,
                       const std::vector<TSealedMemory>& rowFiles = {});

// One decoder's work in a child of the server: confines itself for the job
// before it reads a byte, does the job, answers on `socket`, and returns
// its exit code once the window has let go of it.
int ServeDecoderJob(int socket, const TDecoderRequest& request, const TSealedMemory& picture);

// The decoder server on the window's control socket: sets up Qt and the
// font library, confines itself (it may start decoders, read fonts, nothing
// more), then for each request starts a decoder, a child that runs
// `serveJob`, and tells the window it started and how it ended. Ends when
// the window goes or after a while with nothing to do.
using TDecoderJobServer = int (*)(int socket, const TDecoderRequest& request, const TSealedMemory& picture);
int RunDecoderServer(int control, TDecoderJobServer serveJob = ServeDecoderJob);
TConfinement DecoderServerConfinement();

}  // namespace vcl
