#pragma once
// One fixed record at a time, with the descriptors that go with it, over a
// socket of sequenced packets: how the window, the decoder server and the
// decoders talk.
#include <cstddef>
#include <utility>
#include <vector>

namespace vcl {

// A descriptor owned: closed when it goes.
class TDescriptor {
 public:
  TDescriptor() = default;
  explicit TDescriptor(int fd) : fd_(fd) {}
  ~TDescriptor() { Reset(); }
  TDescriptor(TDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  TDescriptor& operator=(TDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset();

 private:
  int fd_ = -1;
};

// Sends the record and the descriptors; false when the other end is gone.
bool SendRecord(int socket, const void* record, std::size_t size, const std::vector<int>& descriptors = {});

enum class TReceived {
  Record,     // exactly `size` bytes, at most the descriptors allowed
  Ended,      // the other end closed its socket
  Malformed,  // anything else: cut short, too long, too many descriptors
};
// Receives one record into `record`; the descriptors that came with it are
// owned by `descriptors` whatever the outcome (close-on-exec).
TReceived ReceiveRecord(int socket, void* record, std::size_t size, std::vector<TDescriptor>& descriptors,
                        std::size_t maxDescriptors);

// The monotonic clock in milliseconds, for the deadlines below.
long long MonotonicMilliseconds();

// Waits until the socket has something to read or hung up; false when the
// clock reached `deadline` first.
bool WaitReadable(int fd, long long deadline);

}  // namespace vcl
