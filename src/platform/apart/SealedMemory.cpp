#include "platform/apart/SealedMemory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace vcl {

namespace {

constexpr int AllSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// The reads of a picture's bytes, each written on into the memory file.
constexpr std::size_t ReadPiece = std::size_t{4} << 20;

int MakeMemoryFile(const char* name) {
  const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) throw std::bad_alloc();
  return fd;
}

}  // namespace

TSealedMemory::~TSealedMemory() { Close(); }

TSealedMemory::TSealedMemory(TSealedMemory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

TSealedMemory& TSealedMemory::operator=(TSealedMemory&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void TSealedMemory::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

TSealedMemory TSealedMemory::Create(const char* name) {
  TSealedMemory memory;
  memory.fd_ = MakeMemoryFile(name);
  return memory;
}

TSealedMemory TSealedMemory::ReadRest(TStream& stream) {
  TSealedMemory memory = Create("velmora-picture");
  std::size_t left = stream.BytesLeft();
  // Read in large pieces through one small buffer and written into the file:
  // a memory file's pages cost the system several times as much written
  // through a mapping, and the buffer stays in the processor's cache.
  const std::size_t pieceSize = std::min(left, ReadPiece);
  const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[pieceSize]);
  while (left > 0) {
    const std::size_t asked = std::min(left, pieceSize);
    const std::size_t got = stream.ReadUpTo(piece.get(), asked);
    memory.Append(piece.get(), got);
    if (got < asked) break;  // the file ended early: keep what it had
    left -= got;
  }
  memory.Seal();
  return memory;
}

void TSealedMemory::Append(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(size_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::bad_alloc();  // the system has no memory for it
    bytes += n;
    size -= static_cast<std::size_t>(n);
    size_ += static_cast<std::size_t>(n);
  }
}

void TSealedMemory::Seal() {
  if (::fcntl(fd_, F_ADD_SEALS, AllSeals) != 0) throw std::bad_alloc();
}

bool TSealedMemory::Adopt(int fd, TSealedMemory& out) {
  TSealedMemory memory;
  memory.fd_ = fd;
  // Only a memory file takes seals; a file or a pipe gives an error here.
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & AllSeals) != AllSeals) return false;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return false;
  memory.size_ = static_cast<std::size_t>(status.st_size);
  out = std::move(memory);
  return true;
}

bool TSealedMemory::ReadAt(std::uint64_t offset, void* out, std::size_t size) const {
  if (offset > size_ || size > size_ - offset) return false;
  auto* bytes = static_cast<std::uint8_t*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

TSealedMemory::TView TSealedMemory::Map() const {
  TView view;
  if (size_ == 0) return view;
  void* at = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED | MAP_POPULATE, fd_, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
  view.data_ = static_cast<const std::uint8_t*>(at);
  view.size_ = size_;
  return view;
}

TSealedMemory::TView::~TView() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

TSealedMemory::TView::TView(TView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TSealedMemory::TView& TSealedMemory::TView::operator=(TView&& other) noexcept {
  if (this != &other) {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace vcl
