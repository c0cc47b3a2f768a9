// The program file as the system knows it.
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/vcl/Startup.h"

namespace vcl {

std::string ProgramFileName() {
  // The executable itself, not the name it was started by: a link to it or a
  // made-up argv[0] names something else.
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "velmora";
  return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace vcl
