#pragma once
// The system error codes the program reports, mapped from errno, and their texts.
#include <string>

namespace vcl {

enum SystemErrorCode : int {
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_PATH_NOT_FOUND = 3,
  ERROR_TOO_MANY_OPEN_FILES = 4,
  ERROR_ACCESS_DENIED = 5,
  ERROR_INVALID_HANDLE = 6,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_BAD_UNIT = 20,
  ERROR_NOT_READY = 21,
  ERROR_CRC = 23,
  ERROR_READ_FAULT = 30,
  ERROR_GEN_FAILURE = 31,
  ERROR_SHARING_VIOLATION = 32,
  ERROR_HANDLE_EOF = 38,
  ERROR_NOT_SUPPORTED = 50,
  ERROR_NETNAME_DELETED = 64,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_BROKEN_PIPE = 109,
  ERROR_SEM_TIMEOUT = 121,
  ERROR_BUSY = 170,
  ERROR_FILENAME_EXCED_RANGE = 206,
  ERROR_OPERATION_ABORTED = 995,
  ERROR_FILE_INVALID = 1006,
  ERROR_NETWORK_UNREACHABLE = 1231,
  ERROR_FILE_CORRUPT = 1392,
  ERROR_CANT_RESOLVE_FILENAME = 1921,
};

// Maps an errno value from an operation on `path` to the system code, the one
// the system gives for the same failure. ENOENT depends on whether the parent
// folder exists. An errno without a nearer code is a device that failed (31).
int ErrnoToSystemCode(int err, const std::string& path = {});

// The system's description of a code, in the user's language, as UTF-8.
std::string SysErrorMessage(int code);

// A system message with trailing spaces, control characters and full stops
// removed, as messages quote it.
std::string TrimSystemMessage(std::string text);

// "System Error.  Code: %d." CR LF and the trimmed system text.
[[noreturn]] void RaiseLastOSError(int code);

}  // namespace vcl
