#pragma once
// Writing a file whole: the one file the thumbnailer makes.
#include <cstddef>
#include <string>

namespace vcl {

// Makes the file anew (or empties the one there) and writes `size` bytes into
// it. A file that cannot be made raises EFCreateError "Cannot create file "%s". %s"
// with the system's text; one that cannot be written whole raises EWriteError
// "Stream write error" and is removed, so no part of it stays behind.
void WriteWholeFile(const std::string& fileName, const void* data, std::size_t size);

}  // namespace vcl
