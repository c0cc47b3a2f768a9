// velmora-decoder: the window's picture decoders. Started by the window with
// its control socket as descriptor 3; nothing else is read.
#include <unistd.h>

#include "decoder/DecoderService.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's leak check at exit stops the process's threads with system
// calls that a confined decoder may not make.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main() {
  // Only the socket and the standard descriptors: anything else inherited
  // would stay reachable after confinement.
  ::close_range(4, ~0U, 0);
  // The server goes on in a child of its own, so that the window, which
  // waits for this first process, never has a server to reap.
  const pid_t server = ::fork();
  if (server < 0) return 1;
  if (server > 0) ::_exit(0);
  return vcl::RunDecoderServer(3);
}
