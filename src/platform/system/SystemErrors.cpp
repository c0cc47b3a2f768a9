#include "platform/system/SystemErrors.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/encoding/CodePage.h"
#include "platform/system/Exceptions.h"

namespace vcl {

namespace {

bool ParentFolderExists(const std::string& path) {
  if (path.empty()) return false;
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  std::size_t slash = parent.rfind('/');
  if (slash == std::string::npos) parent = ".";
  else parent.resize(slash == 0 ? 1 : slash);
  struct stat st {};
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The system code of each errno that a file's stat, open, read or close can
// give, local disks, network and user-space file systems included. Where one
// code stands for several errnos, its first row gives its text. ENOENT also
// gives ERROR_PATH_NOT_FOUND, by whether the parent folder exists.
struct TErrnoRow {
  int Errno;
  int Code;
};
constexpr TErrnoRow ErrnoRows[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOENT, ERROR_PATH_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    // An encrypted file whose key is not loaded.
    {ENOKEY, ERROR_ACCESS_DENIED},
    {EKEYEXPIRED, ERROR_ACCESS_DENIED},
    {EKEYREVOKED, ERROR_ACCESS_DENIED},
    {EKEYREJECTED, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {ENODEV, ERROR_BAD_UNIT},
    {ENXIO, ERROR_BAD_UNIT},
    {ENOMEDIUM, ERROR_NOT_READY},
    // A read the device could not do, or whose checksum failed.
    {EIO, ERROR_CRC},
    {EBADMSG, ERROR_CRC},
    // What a failed read without an errno stands for.
    {EIO, ERROR_READ_FAULT},
    // Another process holds the file open for writing (the read lease refused),
    // or holds a write lease on it.
    {EAGAIN, ERROR_SHARING_VIOLATION},
    {ENODATA, ERROR_HANDLE_EOF},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {ENOSYS, ERROR_NOT_SUPPORTED},
    {ENOTTY, ERROR_NOT_SUPPORTED},
    // A network or user-space file system that lost its server.
    {ENOTCONN, ERROR_NETNAME_DELETED},
    {ECONNRESET, ERROR_NETNAME_DELETED},
    {ECONNABORTED, ERROR_NETNAME_DELETED},
    {ENOLINK, ERROR_NETNAME_DELETED},
    {EREMOTEIO, ERROR_NETNAME_DELETED},
    {ESHUTDOWN, ERROR_NETNAME_DELETED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ETIMEDOUT, ERROR_SEM_TIMEOUT},
    {EBUSY, ERROR_BUSY},
    {ETXTBSY, ERROR_BUSY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ECANCELED, ERROR_OPERATION_ABORTED},
    {EINTR, ERROR_OPERATION_ABORTED},
    // A network file that its server no longer knows.
    {ESTALE, ERROR_FILE_INVALID},
    {ENETUNREACH, ERROR_NETWORK_UNREACHABLE},
    {ENETDOWN, ERROR_NETWORK_UNREACHABLE},
    {EHOSTUNREACH, ERROR_NETWORK_UNREACHABLE},
    {EHOSTDOWN, ERROR_NETWORK_UNREACHABLE},
    // A file system whose structures are damaged.
    {EUCLEAN, ERROR_FILE_CORRUPT},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};

// The errno whose text stands for a system code, or 0.
int CanonicalErrno(int code) {
  for (const TErrnoRow& row : ErrnoRows)
    if (row.Code == code) return row.Errno;
  return 0;
}

}  // namespace

int ErrnoToSystemCode(int err, const std::string& path) {
  if (err == 0) return 0;
  if (err == ENOENT) return ParentFolderExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  for (const TErrnoRow& row : ErrnoRows)
    if (row.Errno == err) return row.Code;
  return ERROR_GEN_FAILURE;
}

std::string SysErrorMessage(int code) {
  // The two codes that stand for no errno of their own.
  if (code == ERROR_SHARING_VIOLATION)
    return "The process cannot access the file because it is being used by another process.";
  if (code == ERROR_GEN_FAILURE) return "A device attached to the system is not functioning.";
  int err = CanonicalErrno(code);
  if (err == 0) return {};
  char buffer[256];
  const char* text = ::strerror_r(err, buffer, sizeof buffer);  // GNU form
  return LocaleToUtf8(text);
}

std::string TrimSystemMessage(std::string text) {
  while (!text.empty()) {
    unsigned char c = static_cast<unsigned char>(text.back());
    if (c <= ' ' || c == '.') text.pop_back();
    else break;
  }
  return text;
}

void RaiseLastOSError(int code) {
  throw EOSError("System Error.  Code: " + std::to_string(code) + ".\r\n" +
                     TrimSystemMessage(SysErrorMessage(code)),
                 code);
}

}  // namespace vcl
