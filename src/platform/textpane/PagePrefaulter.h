#pragma once
// Fresh anonymous memory is zeroed by the kernel when first written, on the
// writing thread: for a text of hundreds of megabytes that is a tenth of the
// load. A prefaulter does that work on a second thread just ahead of the
// writer, so the writer finds its pages ready. It only ever asks the kernel to
// back pages of a range its owner has committed; the bytes are not touched.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace vcl {

class TPagePrefaulter {
 public:
  TPagePrefaulter() = default;
  ~TPagePrefaulter();
  TPagePrefaulter(const TPagePrefaulter&) = delete;
  TPagePrefaulter& operator=(const TPagePrefaulter&) = delete;

  // Asks for [begin, begin + size) to be backed soon; replaces a request not
  // yet started. Starts the thread at the first request; where no thread can
  // be had, nothing happens and the writer faults its pages itself.
  void Request(char* begin, std::size_t size);
  // Waits for the work under way and ends the thread: call before the range
  // is unmapped.
  void Stop();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  char* begin_ = nullptr;
  std::size_t size_ = 0;
  bool stopping_ = false;
};

}  // namespace vcl
