#include "platform/apart/SealedMemory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <utility>

#include "platform/memory/PageReadier.h"

namespace vcl {

namespace {

constexpr int AllSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// A bigger picture is backed ahead of the read by the other processor, as
// the text loads' buffers are.
constexpr std::size_t ReadyFrom = std::size_t{8} << 20;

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
  const std::size_t left = stream.BytesLeft();
  std::size_t got = 0;
  if (left > 0) {
    if (::ftruncate(memory.fd_, static_cast<off_t>(left)) != 0) throw std::bad_alloc();
    void* at = ::mmap(nullptr, left, PROT_READ | PROT_WRITE, MAP_SHARED, memory.fd_, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    struct TUnmap {
      void* At;
      std::size_t Size;
      ~TUnmap() { ::munmap(At, Size); }
    } unmap{at, left};
    // One read into the memory, as the file is read for every kind.
    TPageReadier readier;
    if (left >= ReadyFrom && TPageReadier::Worthwhile()) readier.Ready(static_cast<char*>(at), left);
    got = stream.ReadUpTo(at, left);
    readier.Stop();
  }
  if (got != left && ::ftruncate(memory.fd_, static_cast<off_t>(got)) != 0) throw std::bad_alloc();
  memory.size_ = got;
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
