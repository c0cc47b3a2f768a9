#pragma once
// Opening files for reading with the sharing rule of the program: other readers
// may have the file open, writers may not, and no writer may open it while we
// read. Anything but a regular file is refused as access denied.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vcl {

// The full path as the system expands a name: absolute, "." and ".." folded,
// symbolic links kept. Names are UTF-8 bytes.
std::string ExpandFileName(const std::string& name);

// An open, read-only, read-shared file. Closing drops the read lease.
class TSharedReadFile {
 public:
  TSharedReadFile() = default;
  ~TSharedReadFile() { Close(); }
  TSharedReadFile(const TSharedReadFile&) = delete;
  TSharedReadFile& operator=(const TSharedReadFile&) = delete;
  TSharedReadFile(TSharedReadFile&& other) noexcept;
  TSharedReadFile& operator=(TSharedReadFile&& other) noexcept;

  // Opens `path`; returns 0 or the system error code (2, 3, 4, 5, 32, 206...).
  int Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Reads up to `count` bytes; returns the count read (0 at the end), or -1 with
  // the system code in *errorCode.
  std::ptrdiff_t Read(void* buffer, std::size_t count, int* errorCode);
  // Size of the file now, or -1 on failure.
  std::int64_t Size() const;
  // True while the file is open under a read lease that no writer is
  // breaking: until then no other program can change it.
  bool HoldsReadLease() const;
  std::int64_t Seek(std::int64_t offset, int whence);
  // Returns 0 or the system code of a failed close.
  int Close();

 private:
  int fd_ = -1;
};

}  // namespace vcl
