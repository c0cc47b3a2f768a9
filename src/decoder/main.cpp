// velmora-decoder: one picture job for the window, confined. Started by the
// window with its socket as descriptor 3; nothing else is read.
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
  return vcl::ServeDecoderRequest(3);
}
