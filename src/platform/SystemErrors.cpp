/*
 * Translates errno values into the program's system codes, and codes back into text by way of
 * CanonicalErrno and the C library. Several errno values share one code, so the way back can
 * change the wording: EISDIR becomes 5, which reads as EACCES.
 */
#include "platform/SystemErrors.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"

namespace vcl {

namespace {

bool ParentFolderExists(const std::string& path) {
  // Without a path, ENOENT therefore maps to 3, not 2.
  if (path.empty()) return false;
  // Trailing slashes go first, so "/a/b/" checks "/a"; a bare "x" checks ".", and "/x" keeps the
  // root's slash.
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  std::size_t slash = parent.rfind('/');
  if (slash == std::string::npos) parent = ".";
  else parent.resize(slash == 0 ? 1 : slash);
  struct stat st {};
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The errno whose text stands for a system code.
int CanonicalErrno(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    case ERROR_BROKEN_PIPE: return EPIPE;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return 0;
  }
}

}  // namespace

int ErrnoToSystemCode(int err, const std::string& path) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return ParentFolderExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EAGAIN: return ERROR_SHARING_VIOLATION;
    default: return 1000 + err;  // no mapping: a code of our own, above the system's usual ones
  }
}

std::string SysErrorMessage(int code) {
  if (code == ERROR_SHARING_VIOLATION)
    return "The process cannot access the file because it is being used by another process.";
  int err = CanonicalErrno(code);
  // Undoes the offset of ErrnoToSystemCode: 1005 becomes errno 5 again. Unlisted codes up to 1000
  // give an empty text.
  if (err == 0 && code > 1000) err = code - 1000;
  if (err == 0) return {};
  char buffer[256];
  // This form may return a static string and leave buffer untouched, so only the returned pointer
  // is used.
  const char* text = ::strerror_r(err, buffer, sizeof buffer);  // GNU form
  return LocaleToUtf8(text);
}

std::string TrimSystemMessage(std::string text) {
  while (!text.empty()) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the test against the
    // space and be cut off.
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
