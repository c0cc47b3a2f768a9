// velmora-decoder: one picture job for the window, confined. Started by the
// window with its socket as descriptor 3; nothing else is read.
#include <unistd.h>

#include "decoder/DecoderService.h"

int main() {
  // Only the socket and the standard descriptors: anything else inherited
  // would stay reachable after confinement.
  ::close_range(4, ~0U, 0);
  return vcl::ServeDecoderRequest(3);
}
