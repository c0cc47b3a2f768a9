#include "platform/system/FileAccess.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/system/SystemErrors.h"

namespace vcl {

namespace {

// A writer that opens a leased file makes the kernel send the lease holder SIGIO,
// which would end the process. The lease lasts only for the check below, but a
// writer may come in that moment, so the signal is ignored.
void IgnoreLeaseBreakSignal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGIO, &action, nullptr);
  });
}

// True when another process (or this one) has the file open for writing: the
// system then refuses a read lease with EAGAIN. The lease is given back at once,
// so a writer that comes later opens the file without waiting for us. Any other
// refusal (not the owner, a file system without leases) tells nothing.
bool HeldForWriting(int fd) {
  IgnoreLeaseBreakSignal();
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}

}  // namespace

std::string ExpandFileName(const std::string& name) {
  std::string full;
  if (!name.empty() && name[0] == '/') {
    full = name;
  } else {
    std::vector<char> cwd(PATH_MAX);
    if (::getcwd(cwd.data(), cwd.size()) == nullptr) return name;
    full = std::string(cwd.data()) + "/" + name;
  }
  // Fold "." and ".." by the names alone; symbolic links stay as written.
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    std::size_t slash = full.find('/', i);
    if (slash == std::string::npos) slash = full.size();
    std::string part = full.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = slash + 1;
  }
  std::string result;
  for (const auto& part : parts) result += "/" + part;
  if (result.empty()) result = "/";
  // A trailing slash names a folder; keep it so that opening it fails the same way.
  if (full.size() > 1 && full.back() == '/' && result != "/") result += '/';
  return result;
}

TSharedReadFile::TSharedReadFile(TSharedReadFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TSharedReadFile& TSharedReadFile::operator=(TSharedReadFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int TSharedReadFile::Open(const std::string& path) {
  Close();
  if (path.size() >= PATH_MAX) return ERROR_FILENAME_EXCED_RANGE;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ErrnoToSystemCode(errno, path);
  // Folders, pipes and devices are refused as the original platform refuses a folder:
  // a FIFO would block the open for ever, and some devices act when opened.
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;

  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrnoToSystemCode(errno, path);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // replaced between the two looks
    ::close(fd);
    return ERROR_ACCESS_DENIED;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  if (HeldForWriting(fd)) {
    ::close(fd);
    return ERROR_SHARING_VIOLATION;
  }
  fd_ = fd;
  return 0;
}

std::ptrdiff_t TSharedReadFile::Read(void* buffer, std::size_t count, int* errorCode) {
  for (;;) {
    // The system call itself rather than read(): in a process with threads,
    // read() is a cancellation point and wraps every call in work that costs
    // a fifth of a small read. The line reader asks for 128 bytes at a time,
    // and nothing in this program cancels threads.
    auto n = static_cast<ssize_t>(::syscall(SYS_read, fd_, buffer, count));
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errorCode) *errorCode = ErrnoToSystemCode(errno);
    return -1;
  }
}

std::int64_t TSharedReadFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

std::int64_t TSharedReadFile::Seek(std::int64_t offset, int whence) {
  return ::lseek(fd_, offset, whence);
}

int TSharedReadFile::Close() {
  if (fd_ < 0) return 0;
  int rc = ::close(fd_);
  int err = errno;
  fd_ = -1;
  return rc == 0 || err == EINTR ? 0 : ErrnoToSystemCode(err);
}

}  // namespace vcl
