#pragma once
// The system error codes the program reports, mapped from errno, and their texts.
#include <string>

namespace vcl {

enum SystemErrorCode : int {
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_BROKEN_PIPE = 109,
  ERROR_FILENAME_EXCED_RANGE = 206,
};

// Maps an errno value from an operation on `path` to the system code. ENOENT
// depends on whether the parent folder exists.
int ErrnoToSystemCode(int err, const std::string& path = {});

// The system's description of a code, in the user's language, as UTF-8.
std::string SysErrorMessage(int code);

// A system message with trailing spaces, control characters and full stops
// removed, as messages quote it.
std::string TrimSystemMessage(std::string text);

// "System Error.  Code: %d." CR LF and the trimmed system text.
[[noreturn]] void RaiseLastOSError(int code);

}  // namespace vcl
