#pragma once
// How the JPEG decoder reports failure: libjpeg's fatal errors come back to our
// code by longjmp and leave as exceptions; warnings and trace messages are silent.
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include "platform/system/Exceptions.h"

namespace vcl {

// A JPEG picture that libjpeg refuses: "JPEG error #%d".
VCL_EXCEPTION_CLASS(EJPEG, EInvalidGraphic)

// The error manager of one decoder instance. `Public` must stay the first member:
// libjpeg hands our routines a pointer to it.
struct TJpegErrorManager {
  jpeg_error_mgr Public;
  std::jmp_buf Jump;
};

// Every field zero except the five routines: error_exit jumps to `Jump`, the
// message routines do nothing, reset clears the warning count and the code.
void InitJpegErrorManager(TJpegErrorManager& manager);

// libjpeg 6b's number for one of the library's message codes, matched by name;
// a code that 6b does not know keeps the library's own number.
int ClassicJpegMessageCode(int libraryCode);

// Raises the error for a library code: the library's out-of-memory codes (its
// own and the memory limit's) give EOutOfMemory "Out of memory", every other
// code EJPEG "JPEG error #%d" with the 6b number.
[[noreturn]] void RaiseJpegError(int libraryCode);

}  // namespace vcl
