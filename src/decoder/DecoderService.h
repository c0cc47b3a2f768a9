#pragma once
// velmora-decoder's work: takes one request from the window over its
// socket, confines itself before it reads a byte of the picture, does the job
// with the program's own readers and players, answers once and ends.
#include <cstddef>

#include "platform/apart/DecoderProtocol.h"
#include "platform/apart/SealedMemory.h"
#include "platform/confine/Confinement.h"

namespace vcl {

// What a decoder may do once confined for the job: the fonts' folders to
// read for playing a metafile, nothing to open for the rest; the memory and
// processor limits.
TConfinement DecoderConfinement(TDecoderJob job, std::size_t pictureBytes);

// The request and its picture's sealed bytes, as the window sends them;
// false for anything else.
bool ReceiveDecoderRequest(int socket, TDecoderRequest& request, TSealedMemory& picture);
// The answer, with the pixels' memory when it names bitmaps.
bool SendDecoderAnswer(int socket, const TDecoderAnswer& answer, const TSealedMemory& pixels);

// Serves the one request on `socket`; returns the process's exit code (0
// after an answer, whether it reports a picture or a failure).
int ServeDecoderRequest(int socket);

}  // namespace vcl
