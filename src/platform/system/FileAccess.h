#pragma once
// Opening files for reading with the sharing rule of the program: other readers
// may have the file open; a file that another program holds open for writing
// is refused where the system can tell (see Open). Nothing keeps a writer out
// once the file is open: a viewer never holds up a logger or an editor's save.
// Anything but a regular file is refused as access denied.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vcl {

// The full path as the system expands a name: absolute, "." and ".." folded,
// symbolic links kept. Names are UTF-8 bytes.
std::string ExpandFileName(const std::string& name);

// An open, read-only, read-shared file.
class TSharedReadFile {
 public:
  TSharedReadFile() = default;
  ~TSharedReadFile() { Close(); }
  TSharedReadFile(const TSharedReadFile&) = delete;
  TSharedReadFile& operator=(const TSharedReadFile&) = delete;
  TSharedReadFile(TSharedReadFile&& other) noexcept;
  TSharedReadFile& operator=(TSharedReadFile&& other) noexcept;

  // Opens `path`; returns 0 or the system error code (2, 3, 4, 5, 32, 206...).
  // A writer is found by a read lease, taken and given back at once: the
  // system refuses it while any process has the file open for writing (32).
  // Only the file's owner or a privileged process may take one; for others,
  // or on a file system without leases, no writer can be seen and the file is
  // read as it is.
  int Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Reads up to `count` bytes; returns the count read (0 at the end), or -1 with
  // the system code in *errorCode.
  std::ptrdiff_t Read(void* buffer, std::size_t count, int* errorCode);
  // Size of the file now, or -1 on failure.
  std::int64_t Size() const;
  std::int64_t Seek(std::int64_t offset, int whence);
  // Returns 0 or the system code of a failed close.
  int Close();

 private:
  int fd_ = -1;
};

}  // namespace vcl
