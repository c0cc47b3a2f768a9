#include "platform/memory/BigBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/memory/SparePages.h"

namespace vcl {

namespace {

constexpr std::size_t RoundDown(std::size_t n, std::size_t unit) { return n / unit * unit; }
constexpr std::size_t RoundUp(std::size_t n, std::size_t unit) { return RoundDown(n + unit - 1, unit); }

std::size_t SmallPage() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

TBigBuffer TBigBuffer::Reserve(std::size_t capacity, TNewBytes newBytes) {
  TBigBuffer buffer;
  buffer.newBytes_ = newBytes;
  if (capacity == 0) return buffer;
  if (capacity < MappedFrom) {
    buffer.data_ = static_cast<char*>(std::calloc(capacity, 1));
    if (!buffer.data_) throw std::bad_alloc();
    buffer.capacity_ = capacity;
    return buffer;
  }
  if (capacity > SIZE_MAX / 4) throw std::bad_alloc();
  const std::size_t mapped = RoundUp(capacity, LargePage);
  // A large page more than needed, so that the range can start on a large
  // page's boundary: only whole, aligned large pages can be backed as such.
  // Nothing is usable (or counted against the system's memory) until committed.
  const std::size_t span = mapped + LargePage;
  void* range = ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(range);
  const std::uintptr_t aligned = RoundUp(start, LargePage);
  if (aligned > start) ::munmap(range, aligned - start);
  if (const std::size_t tail = start + span - (aligned + mapped); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + mapped), tail);
  // Large pages where the system gives them to memory that asks for them (its
  // usual setting); elsewhere this changes nothing.
  ::madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
  buffer.data_ = reinterpret_cast<char*>(aligned);
  buffer.capacity_ = capacity;
  buffer.mapped_ = mapped;
  return buffer;
}

TBigBuffer TBigBuffer::Allocate(std::size_t size) {
  TBigBuffer buffer = Reserve(size);
  buffer.Resize(size);
  return buffer;
}

TBigBuffer TBigBuffer::MapMemoryFile(int fd, std::size_t size) {
  TBigBuffer buffer;
  if (size == 0) return buffer;
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
  buffer.data_ = static_cast<char*>(at);
  buffer.size_ = buffer.capacity_ = size;
  buffer.mapped_ = RoundUp(size, SmallPage());
  buffer.ofFile_ = true;
  return buffer;
}

TBigBuffer::~TBigBuffer() { Release(); }

TBigBuffer::TBigBuffer(TBigBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, 0)),
      usableFrom_(std::exchange(other.usableFrom_, 0)),
      usableTo_(std::exchange(other.usableTo_, 0)),
      newBytes_(other.newBytes_),
      ofFile_(std::exchange(other.ofFile_, false)) {}

TBigBuffer& TBigBuffer::operator=(TBigBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
    usableFrom_ = std::exchange(other.usableFrom_, 0);
    usableTo_ = std::exchange(other.usableTo_, 0);
    newBytes_ = other.newBytes_;
    ofFile_ = std::exchange(other.ofFile_, false);
  }
  return *this;
}

void TBigBuffer::Release() noexcept {
  if (!data_) return;
  if (OfFile()) {
    // A file's pages are the file's: never spares, but let go when they are.
    if (!spare_pages::Retire(data_, mapped_)) ::munmap(data_, mapped_);
  } else if (!Mapped()) {
    std::free(data_);
  } else if (spare_pages::Kept()) {
    // The pages that hold memory stay as spares; the rest goes, address
    // space and all.
    std::size_t at = 0;
    for (const TPageRun& run : ResidentRuns(usableFrom_, usableTo_)) {
      if (run.From > at) ::munmap(data_ + at, run.From - at);
      if (!spare_pages::Donate(data_ + run.From, run.To - run.From)) ::munmap(data_ + run.From, run.To - run.From);
      at = run.To;
    }
    if (mapped_ > at) ::munmap(data_ + at, mapped_ - at);
  } else {
    ::munmap(data_, mapped_);
  }
  data_ = nullptr;
}

std::vector<TBigBuffer::TPageRun> TBigBuffer::ResidentRuns(std::size_t from, std::size_t to) const {
  std::vector<TPageRun> runs;
  if (from >= to) return runs;
  // A large page counts when its first small page holds memory: one written
  // at all was backed as a whole where large pages are given, and a page
  // never written would only be fresh memory again.
  const std::size_t small = SmallPage();
  std::vector<unsigned char> resident((to - from + small - 1) / small);
  if (::mincore(data_ + from, to - from, resident.data()) != 0) return runs;
  for (std::size_t page = from; page < to; page += LargePage) {
    if (!(resident[(page - from) / small] & 1)) continue;
    if (!runs.empty() && runs.back().To == page)
      runs.back().To = page + LargePage;
    else
      runs.push_back({page, page + LargePage});
  }
  return runs;
}

void TBigBuffer::KeepSpares(bool keep, std::function<void()> whenKept) { spare_pages::Keep(keep, std::move(whenKept)); }
void TBigBuffer::ReleaseSpares() { spare_pages::Release(); }
std::size_t TBigBuffer::SpareBytes() { return spare_pages::Bytes(); }
std::size_t TBigBuffer::SpareBytesTaken() { return spare_pages::Placed(); }

void TBigBuffer::MakeUsable(std::size_t from, std::size_t to, spare_pages::TFrom nearest) {
  const std::size_t placed = spare_pages::Place(data_ + from, to - from, nearest, newBytes_ == TNewBytes::Zero);
  if (nearest == spare_pages::TFrom::Low)
    from += placed;
  else
    to -= placed;
  if (from < to && ::mprotect(data_ + from, to - from, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
}

void TBigBuffer::Commit(std::size_t from, std::size_t to) {
  if (from >= to) return;
  if (to > capacity_) throw std::bad_alloc();
  if (!Mapped() || OfFile()) return;  // a heap block and a file's mapping are usable whole
  from = RoundDown(from, LargePage);
  to = RoundUp(to, LargePage);
  if (usableFrom_ == usableTo_) usableFrom_ = usableTo_ = from;
  // The usable part stays one range: anything between it and the new bytes
  // becomes usable too (the owners of a buffer grow it from one end).
  const std::size_t newFrom = std::min(from, usableFrom_);
  const std::size_t newTo = std::max(to, usableTo_);
  // Spares go next to the bytes already usable, where the owner writes next.
  if (newFrom < usableFrom_) MakeUsable(newFrom, usableFrom_, spare_pages::TFrom::High);
  usableFrom_ = newFrom;
  if (newTo > usableTo_) MakeUsable(usableTo_, newTo, spare_pages::TFrom::Low);
  usableTo_ = newTo;
}

void TBigBuffer::Resize(std::size_t size) {
  if (size > capacity_) throw std::bad_alloc();
  if (Mapped() && !OfFile()) {
    const std::size_t keep = RoundUp(size, LargePage);
    if (keep > usableTo_ || (keep > 0 && usableFrom_ > 0)) {
      Commit(0, size);
    } else if (keep < usableTo_) {
      // Dropped pages are freed now and read as zero should they come back.
      const std::size_t from = std::max(keep, usableFrom_);
      ::madvise(data_ + from, usableTo_ - from, MADV_DONTNEED);
      ::mprotect(data_ + from, usableTo_ - from, PROT_NONE);
      usableTo_ = from;
      if (usableTo_ == usableFrom_) usableFrom_ = usableTo_ = 0;
    }
  }
  size_ = size;
}

}  // namespace vcl
