/*
 * Carries fixed records and descriptors over a socket, one packet a record, and waits for them
 * against a deadline. ReceiveRecord accepts only a packet of exactly the expected size and puts
 * each descriptor that arrives under a TDescriptor, which closes it. WaitReadable takes its
 * deadline on the clock of MonotonicMilliseconds, so callers add their wait to that clock's
 * reading.
 */
#include "platform/apart/Messages.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace vcl {

namespace {

constexpr std::size_t MaxDescriptors = 4;

}  // namespace

long long MonotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // For example, 5 s and 250,000,000 ns give 5250.
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void TDescriptor::Reset() {
  if (fd_ >= 0) ::close(fd_);
  // Forgetting the number keeps a later Reset from closing an unrelated file that has since been
  // given it.
  fd_ = -1;
}

bool SendRecord(int socket, const void* record, std::size_t size, const std::vector<int>& descriptors) {
  iovec part{const_cast<void*>(record), size};
  alignas(cmsghdr) char control[CMSG_SPACE(MaxDescriptors * sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  if (descriptors.size() > 0) {
    const std::size_t count = std::min(descriptors.size(), MaxDescriptors);
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(count * sizeof(int));
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(count * sizeof(int));
    std::memcpy(CMSG_DATA(header), descriptors.data(), count * sizeof(int));
  }
  ssize_t n;
  // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which ends the process by
  // default; this way it is an ordinary error.
  do n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(size);
}

TReceived ReceiveRecord(int socket, void* record, std::size_t size, std::vector<TDescriptor>& descriptors,
                        std::size_t maxDescriptors) {
  descriptors.clear();
  // One byte more than a record, and room for more descriptors than allowed,
  // so that anything larger shows.
  std::vector<char> buffer(size + 1);
  iovec part{buffer.data(), buffer.size()};
  alignas(cmsghdr) char control[CMSG_SPACE((MaxDescriptors + 1) * sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  do n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  // Descriptors are taken over before the outcome is judged, since the kernel has already
  // installed them here and those of a refused record would otherwise stay open.
  for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h)) {
    if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
    // On 64-bit Linux two descriptors give a length of 24, less 16 for the header: 8 / 4 = 2.
    const std::size_t count = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(h) + i * sizeof(int), sizeof fd);
      descriptors.emplace_back(fd);
    }
  }
  if (n == 0 && descriptors.empty()) return TReceived::Ended;
  if (n < 0) return errno == ECONNRESET ? TReceived::Ended : TReceived::Malformed;
  // A longer packet fills the spare byte or sets MSG_TRUNC, so it cannot pass for a whole record;
  // `record` is written only after these checks.
  if (static_cast<std::size_t>(n) != size || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) ||
      descriptors.size() > maxDescriptors)
    return TReceived::Malformed;
  std::memcpy(record, buffer.data(), size);
  return TReceived::Record;
}

bool WaitReadable(int fd, long long deadline) {
  for (;;) {
    const long long left = deadline - MonotonicMilliseconds();
    if (left <= 0) return false;
    pollfd watch{fd, POLLIN, 0};
    // poll takes an int, so long waits go in slices: 150 s left becomes 60, 60 and 30. The time
    // left is worked out anew each round, so signals do not extend the wait.
    const int n = ::poll(&watch, 1, static_cast<int>(std::min(left, 60000LL)));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // the read after it tells what went wrong
  }
}

}  // namespace vcl
