#include "platform/system/FileCreate.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/system/Exceptions.h"
#include "platform/system/FileAccess.h"
#include "platform/system/SystemErrors.h"

namespace vcl {

void WriteWholeFile(const std::string& fileName, const void* data, std::size_t size) {
  const std::string path = ExpandFileName(fileName);
  // No O_NOFOLLOW: a name that is a link writes where the link points, as any
  // program that writes a named file does.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0)
    throw EFCreateError("Cannot create file \"" + path + "\". " +
                        TrimSystemMessage(SysErrorMessage(ErrnoToSystemCode(errno, path))));
  const auto* bytes = static_cast<const char*>(data);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // A full disk may show only when the data reaches it, at the close.
  const bool closed = ::close(fd) == 0;
  if (written < size || !closed) {
    ::unlink(path.c_str());
    throw EWriteError(SWriteError);
  }
}

}  // namespace vcl
