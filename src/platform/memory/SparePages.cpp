#include "platform/memory/SparePages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace vcl::spare_pages {

namespace {

// Moves are made in whole large pages: a page moved whole stays a large page.
constexpr std::size_t LargePage = std::size_t{2} << 20;

struct TSpan {
  char* At;
  std::size_t Size;
};

std::mutex g_lock;
bool g_keep = false;
std::vector<TSpan> g_spans;
std::vector<TSpan> g_retired;
std::size_t g_placed = 0;
std::function<void()> g_whenKept;

// Moves the pages of [from, from + size) to [to, to + size), replacing what
// is mapped there, and returns how many bytes moved. A range that spans
// mappings of different origins cannot move in one call; it then moves a
// large page at a time.
std::size_t Move(char* from, std::size_t size, char* to) {
  if (::mremap(from, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, to) == to) return size;
  for (std::size_t done = 0; done < size; done += LargePage)
    if (::mremap(from + done, LargePage, LargePage, MREMAP_MAYMOVE | MREMAP_FIXED, to + done) != to + done)
      return done;
  return size;
}

void ReleaseLocked() {
  for (const TSpan& span : g_spans) ::munmap(span.At, span.Size);
  g_spans.clear();
  for (const TSpan& span : g_retired) ::munmap(span.At, span.Size);
  g_retired.clear();
}

}  // namespace

void Keep(bool keep, std::function<void()> whenKept) {
  std::lock_guard lock(g_lock);
  g_keep = keep;
  g_whenKept = keep ? std::move(whenKept) : nullptr;
  if (!keep) ReleaseLocked();
}

bool Kept() {
  std::lock_guard lock(g_lock);
  return g_keep;
}

namespace {

// Keeps the span in `list` while spares are kept, and tells their owner.
bool KeepSpan(std::vector<TSpan>& list, char* at, std::size_t size) {
  std::function<void()> whenKept;
  {
    std::lock_guard lock(g_lock);
    if (!g_keep || size == 0) return false;
    list.push_back({at, size});
    whenKept = g_whenKept;
  }
  if (whenKept) whenKept();
  return true;
}

}  // namespace

bool Donate(char* at, std::size_t size) { return KeepSpan(g_spans, at, size); }

bool Retire(char* at, std::size_t size) { return KeepSpan(g_retired, at, size); }

std::size_t Place(char* at, std::size_t size, TFrom from, bool zero) {
  std::lock_guard lock(g_lock);
  std::size_t placed = 0;
  while (placed < size && !g_spans.empty()) {
    TSpan& span = g_spans.back();
    const std::size_t n = std::min(span.Size, size - placed);
    char* to = from == TFrom::Low ? at + placed : at + size - placed - n;
    const std::size_t moved = Move(span.At, n, to);
    if (zero) std::memset(to, 0, moved);
    placed += moved;
    g_placed += moved;
    if (moved < n) {
      // A span that will not move is given back whole. Moved from high, what
      // did move lies at the low end of its place, apart from the rest: the
      // caller's rest must stay one range, so those pages go back too and
      // their place is address space again, as before.
      ::munmap(span.At + moved, span.Size - moved);
      g_spans.pop_back();
      if (from == TFrom::High && moved > 0) {
        ::mmap(to, moved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
        placed -= moved;
        g_placed -= moved;
      }
      break;
    }
    span.At += n;
    span.Size -= n;
    if (span.Size == 0) g_spans.pop_back();
  }
  return placed;
}

void Release() {
  std::lock_guard lock(g_lock);
  ReleaseLocked();
}

std::size_t Bytes() {
  std::lock_guard lock(g_lock);
  std::size_t bytes = 0;
  for (const TSpan& span : g_spans) bytes += span.Size;
  return bytes;
}

std::size_t Placed() {
  std::lock_guard lock(g_lock);
  return g_placed;
}

}  // namespace vcl::spare_pages
