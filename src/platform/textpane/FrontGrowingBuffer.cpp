#include "platform/textpane/FrontGrowingBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace vcl {

namespace {

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t RoundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

// Committing in large steps keeps the calls few; pages are only backed by
// memory once written, so a step ahead costs address space, not memory.
constexpr std::size_t MinimumCommit = std::size_t{1} << 20;

// Pages are backed this far ahead of the front, asked for again when the front
// comes within half of it: a few requests per hundred megabytes, and at most
// this much memory backed before it is written.
constexpr std::size_t PrefaultStep = std::size_t{8} << 20;
// A smaller text faults its few pages faster than a thread starts.
constexpr std::size_t PrefaultFrom = std::size_t{1} << 20;

}  // namespace

TFrontGrowingBuffer::TFrontGrowingBuffer(std::size_t reservation)
    : reservation_(RoundUp(reservation, PageSize())) {}

TFrontGrowingBuffer::~TFrontGrowingBuffer() { ReleaseReservation(); }

char* TFrontGrowingBuffer::GrowFront(std::size_t count) {
  if (count > SIZE_MAX - length_) throw std::bad_alloc();
  std::size_t need = length_ + count;
  std::size_t capacity = reserved_ ? committed_ : heapCapacity_;
  if (need > capacity) {
    if (!heap_ && Reserve() && need <= reservation_) {
      if (!CommitInReservation(need)) throw std::bad_alloc();
    } else {
      GrowOnHeap(need);
    }
  }
  length_ = need;
  if (reserved_) PrefaultAhead();
  return end_ - need;
}

void TFrontGrowingBuffer::PrefaultAhead() {
  if (length_ < PrefaultFrom || length_ + PrefaultStep / 2 <= prefaulted_) return;
  std::size_t target = std::min(committed_, RoundUp(length_ + PrefaultStep, PageSize()));
  // Pages nearer the end than the front are written, or are being written by
  // the caller now: backing them here would only race the caller.
  std::size_t from = std::max(prefaulted_, length_ / PageSize() * PageSize());
  if (target <= from) return;
  prefaulter_.Request(end_ - target, target - from);
  prefaulted_ = target;
}

void TFrontGrowingBuffer::Clear() {
  ReleaseReservation();
  heap_.reset();
  heapCapacity_ = 0;
  end_ = nullptr;
  length_ = 0;
  reservationTried_ = false;
}

bool TFrontGrowingBuffer::Reserve() {
  if (reserved_) return true;
  if (reservationTried_ || reservation_ == 0) return false;
  reservationTried_ = true;
  void* range = ::mmap(nullptr, reservation_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) return false;
  reserved_ = static_cast<char*>(range);
  // Large pages where the system offers them: a text of hundreds of
  // megabytes then costs a few hundred page faults instead of tens of thousands.
  ::madvise(range, reservation_, MADV_HUGEPAGE);
  committed_ = 0;
  end_ = reserved_ + reservation_;
  return true;
}

bool TFrontGrowingBuffer::CommitInReservation(std::size_t need) {
  std::size_t wanted = std::min(reservation_, std::max({RoundUp(need, PageSize()), committed_ * 2, MinimumCommit}));
  // Where the system will not promise the larger step, ask for what is needed.
  for (std::size_t size : {wanted, RoundUp(need, PageSize())}) {
    if (size <= committed_) continue;
    char* from = reserved_ + reservation_ - size;
    if (::mprotect(from, size - committed_, PROT_READ | PROT_WRITE) == 0) {
      committed_ = size;
      return true;
    }
  }
  return false;
}

void TFrontGrowingBuffer::GrowOnHeap(std::size_t need) {
  // Grow by half: amortised constant per byte, and at most half again of the
  // bytes held in reserve.
  std::size_t capacity = std::max({need, heapCapacity_ + heapCapacity_ / 2, std::size_t{65536}});
  std::unique_ptr<char[]> grown(new char[capacity]);
  char* grownEnd = grown.get() + capacity;
  if (length_) std::memcpy(grownEnd - length_, end_ - length_, length_);
  ReleaseReservation();  // a reservation outgrown hands its bytes to the heap
  heap_ = std::move(grown);
  heapCapacity_ = capacity;
  end_ = grownEnd;
}

void TFrontGrowingBuffer::ReleaseReservation() {
  if (!reserved_) return;
  prefaulter_.Stop();  // nothing may be backing pages of the range as it goes
  prefaulted_ = 0;
  ::munmap(reserved_, reservation_);
  reserved_ = nullptr;
  committed_ = 0;
}

}  // namespace vcl
