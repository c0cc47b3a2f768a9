#include "platform/memory/PageReadier.h"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace vcl {

namespace {

// A large page at a time: the step in which the system backs big buffers,
// and short enough that Stop waits for little.
constexpr std::size_t Step = std::size_t{2} << 20;

// VELMORA_READIER=off starts the program without readiers, for measuring
// what they bring on the machine at hand.
std::atomic<bool> g_allowed{[] {
  const char* setting = std::getenv("VELMORA_READIER");
  return setting == nullptr || std::strcmp(setting, "off") != 0;
}()};
std::atomic<std::size_t> g_readied{0};
std::atomic<std::size_t> g_asked{0};

int ProcessorsForThisProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::thread::hardware_concurrency());
  return CPU_COUNT(&set);
}

}  // namespace

bool TPageReadier::Worthwhile() {
  // Asked once per load: the set may change while the program runs (taskset -p).
  return g_allowed.load(std::memory_order_relaxed) && ProcessorsForThisProcess() > 1 &&
         std::thread::hardware_concurrency() != 1;
}

void TPageReadier::Allow(bool allow) { g_allowed.store(allow, std::memory_order_relaxed); }

void TPageReadier::Ready(char* at, std::size_t size) {
  if (size == 0) return;
  // Readying is a help, never a need: where it cannot start, the owner's
  // faults back the pages as they always did.
  try {
    {
      std::lock_guard lock(lock_);
      if (stopping_) return;
      ranges_.push_back({at, size});
    }
    g_asked.fetch_add(1, std::memory_order_relaxed);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
  } catch (const std::exception&) {
  }
}

void TPageReadier::Run() {
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::unique_lock lock(lock_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !ranges_.empty(); });
    if (stopping_) return;
    TRange range = ranges_.front();
    ranges_.erase(ranges_.begin());
    // The system backs whole pages and takes a range only from a page's
    // start: the range grows to the pages that hold its bytes, which are the
    // owner's and mapped alike.
    const auto first = reinterpret_cast<std::uintptr_t>(range.At);
    const std::uintptr_t bottom = first / page * page;
    std::uintptr_t top = (first + range.Size + page - 1) / page * page;
    // From the end downwards, a large page at a time, looking for Stop between steps.
    while (top > bottom && !stopping_) {
      const std::uintptr_t from = std::max(bottom, (top - 1) / Step * Step);
      lock.unlock();
      const bool backed = ::madvise(reinterpret_cast<void*>(from), top - from, MADV_POPULATE_WRITE) == 0;
      lock.lock();
      if (!backed) break;  // no memory, or a system without the call: the owner's faults back the rest
      readied_ += top - from;
      g_readied.fetch_add(top - from, std::memory_order_relaxed);
      top = from;
    }
  }
}

void TPageReadier::Stop() noexcept {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
    ranges_.clear();
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(lock_);
  stopping_ = false;
}

std::size_t TPageReadier::ReadiedBytesInAll() { return g_readied.load(std::memory_order_relaxed); }
std::size_t TPageReadier::RangesAskedInAll() { return g_asked.load(std::memory_order_relaxed); }

std::size_t TPageReadier::ReadiedBytes() {
  std::lock_guard lock(lock_);
  return readied_;
}

}  // namespace vcl
