#pragma once
// The reversed load: a text file read through the line reader, every line
// turned back to front and inserted at the top of the lines, so the file's last
// line ends up first. Only the current line and its reversal are held.
#include <string>

#include "platform/vcl/Classes.h"

namespace vcl {

class TTextFile;

// Opens the file, inserts each reversed line at index 0 and closes the file.
// Any failure raises (EInOutError with the reader's message, EOutOfMemory),
// leaves the lines inserted so far, and closes the file.
void LoadReversed(const std::string& fileName, TStrings& lines);
// The same through a reader of the caller's, which is closed afterwards.
void LoadReversed(TTextFile& file, const std::string& fileName, TStrings& lines);

}  // namespace vcl
