#include "support/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace velmora_test {

namespace {

std::atomic<std::size_t> failFrom{std::numeric_limits<std::size_t>::max()};
std::atomic<std::uint64_t> countdown{0};  // 0: not counting
std::atomic<bool> refused{false};

bool ShouldFail(std::size_t size) {
  if (size >= failFrom.load(std::memory_order_relaxed)) return true;
  std::uint64_t left = countdown.load(std::memory_order_relaxed);
  if (left == 0) return false;
  // Only the one thread that takes the count to zero fails.
  while (left != 0 && !countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {}
  return left == 1;
}

}  // namespace

TFailingAllocation::TFailingAllocation(TFailing kind, std::uint64_t n) {
  refused = false;
  if (kind == TFailing::FromSize)
    failFrom = static_cast<std::size_t>(n);
  else
    countdown = n;
}

TFailingAllocation::~TFailingAllocation() {
  failFrom = std::numeric_limits<std::size_t>::max();
  countdown = 0;
}

bool TFailingAllocation::Refused() { return refused; }

}  // namespace velmora_test

void* operator new(std::size_t size) {
  if (velmora_test::ShouldFail(size)) {
    velmora_test::refused = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

// Every form that pairs with the plain delete is replaced too, so that no
// block comes from one allocator and goes back to another (which a sanitizer
// build reports).
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
