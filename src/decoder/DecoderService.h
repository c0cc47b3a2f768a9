#pragma once
// velmora-decoder's work: takes one request from the window over its
// socket, confines itself before it reads a byte of the picture, does the job
// with the program's own readers and players, answers once and ends.
namespace vcl {

// Serves the one request on `socket`; returns the process's exit code (0
// after an answer, whether it reports a picture or a failure).
int ServeDecoderRequest(int socket);

}  // namespace vcl
