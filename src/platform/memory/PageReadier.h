#pragma once
// Fresh memory made ready on the processor that a load leaves idle.
//
// The first write to a fresh page costs a fault and the system's zeroing of
// it (on a virtual machine, the host's backing of it too): for a big text
// read into fresh memory that is as much as the reading. A readier asks the
// system to back the pages of a range (MADV_POPULATE_WRITE, which changes no
// byte) on a thread of its own, from the range's end downwards, while the
// owner writes its bytes. Where the owner gets first, its own fault backs the
// page as before; the readier never writes, so the bytes are the owner's
// whatever the order.
//
// The thread touches nothing but the system's page tables. It is joined by
// Stop (and the destructor), which the owner calls before its command
// returns; a range the system will not back is left to the owner's own
// faults, which fail as they always did.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace vcl {

class TPageReadier {
 public:
  // Whether the process may run on a second processor: one alone would only
  // take turns between the owner and the readier.
  static bool Worthwhile();
  // Tests and measurements turn readiers off (as on one processor) and on;
  // the environment's VELMORA_READIER=off starts with them off.
  static void Allow(bool allow);

  TPageReadier() = default;
  ~TPageReadier() { Stop(); }
  TPageReadier(const TPageReadier&) = delete;
  TPageReadier& operator=(const TPageReadier&) = delete;

  // Has [at, at + size) of a writable mapping backed, from its end downwards,
  // after the ranges asked for before; the pages that hold its first and last
  // bytes are backed whole. Starts the thread at the first range.
  void Ready(char* at, std::size_t size);
  // Drops what is not done and waits for the thread.
  void Stop() noexcept;
  // The bytes this readier's thread has backed so far (whole pages), and all readiers'
  // since the start (for tests and measurements).
  std::size_t ReadiedBytes();
  static std::size_t ReadiedBytesInAll();
  // The ranges handed to readiers since the start, whether or not their
  // threads got to them before they were stopped.
  static std::size_t RangesAskedInAll();

 private:
  struct TRange {
    char* At;
    std::size_t Size;
  };
  void Run();

  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<TRange> ranges_;
  bool stopping_ = false;
  std::size_t readied_ = 0;
  std::thread thread_;
};

}  // namespace vcl
