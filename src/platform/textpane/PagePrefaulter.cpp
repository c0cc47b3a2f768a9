#include "platform/textpane/PagePrefaulter.h"

#include <sys/mman.h>

#include <system_error>

namespace vcl {

TPagePrefaulter::~TPagePrefaulter() { Stop(); }

void TPagePrefaulter::Request(char* begin, std::size_t size) {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) {
    stopping_ = false;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      return;
    }
  }
  begin_ = begin;
  size_ = size;
  lock.unlock();
  wake_.notify_one();
}

void TPagePrefaulter::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
    size_ = 0;
  }
  wake_.notify_one();
  thread_.join();
}

void TPagePrefaulter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || size_ != 0; });
    if (stopping_) return;
    char* begin = begin_;
    std::size_t size = size_;
    size_ = 0;
    lock.unlock();
    // Backs the pages writable, as a write would; a kernel without the
    // request (before 5.14) says so and the writer faults them as before.
    ::madvise(begin, size, MADV_POPULATE_WRITE);
    lock.lock();
  }
}

}  // namespace vcl
