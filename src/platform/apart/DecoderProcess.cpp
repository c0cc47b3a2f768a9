#include "platform/apart/DecoderProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <utility>

#include "platform/system/Exceptions.h"
#include "platform/vcl/Startup.h"

extern char** environ;

namespace vcl {

namespace {

bool g_apart = false;
std::string g_decoderFileName;
std::function<void(int, TDecoderJob, TDecoderStage)> g_watcher;
unsigned g_waitSeconds = DecoderWaitSeconds;

// The descriptor a decoder finds its socket on.
constexpr int DecoderSocket = 3;

[[noreturn]] void Fail(const std::string& what) { throw EInvalidGraphic("The picture decoder " + what); }

std::int64_t NowMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Waits until the descriptor has something to read (or hung up); false when
// the deadline passed first.
bool WaitReadable(int fd, std::int64_t deadline) {
  for (;;) {
    const std::int64_t left = deadline - NowMilliseconds();
    if (left <= 0) return false;
    pollfd watch{fd, POLLIN, 0};
    const int n = ::poll(&watch, 1, static_cast<int>(std::min<std::int64_t>(left, 60000)));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // the read after it tells what went wrong
  }
}

// One decoder process: killed and reaped on every path out.
class TDecoderChild {
 public:
  TDecoderChild() = default;
  ~TDecoderChild() {
    if (socket_ >= 0) ::close(socket_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Reap();
    }
  }
  TDecoderChild(const TDecoderChild&) = delete;
  TDecoderChild& operator=(const TDecoderChild&) = delete;

  void Start() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
      Fail(std::string("could not be started: ") + std::strerror(errno));
    socket_ = ends[0];
    int childEnd = ends[1];
    // Moved to the decoder's own number by the spawn; a descriptor already on
    // that number would keep its close-on-exec mark there.
    if (childEnd == DecoderSocket) {
      childEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, DecoderSocket + 1);
      ::close(ends[1]);
    }
    const std::string program = DecoderFileName();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, DecoderSocket);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Signals as a new program has them: the window's own handling (the lease
    // signal, a blocked mask) is not the decoder's.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>("velmora-decoder"), nullptr};
    const int result = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(childEnd);
    if (result != 0) {
      pid_ = 0;
      Fail("could not be started (" + program + "): " + std::strerror(result));
    }
  }

  void Send(const TDecoderRequest& request, const TSealedMemory& picture) {
    iovec part{const_cast<TDecoderRequest*>(&request), sizeof request};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    const int fd = picture.Descriptor();
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    ssize_t n;
    do n = ::sendmsg(socket_, &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // A decoder that is gone already says why when it is reaped.
    if (n != static_cast<ssize_t>(sizeof request)) FailEnded();
  }

  TDecoderReply Receive(std::int64_t deadline) {
    if (!WaitReadable(socket_, deadline)) {
      ::kill(pid_, SIGKILL);
      Reap();
      Fail("ran out of time");
    }
    TDecoderReply reply;
    // One byte more than an answer, and room for a second descriptor, so
    // that anything larger shows as cut short.
    char buffer[sizeof(TDecoderAnswer) + 1];
    iovec part{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do n = ::recvmsg(socket_, &message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    int received[2] = {-1, -1};
    int count = 0;
    for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h)) {
      if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
      const std::size_t fds = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (std::size_t i = 0; i < fds; ++i) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(h) + i * sizeof(int), sizeof fd);
        if (count < 2) received[count] = fd;
        else ::close(fd);
        ++count;
      }
    }
    // Each descriptor is owned from here on, whatever is wrong below.
    TSealedMemory pixels;
    const bool pixelsSealed = count >= 1 && TSealedMemory::Adopt(received[0], pixels);
    if (count >= 2) ::close(received[1]);
    if (n <= 0) FailEnded();
    if (n != static_cast<ssize_t>(sizeof(TDecoderAnswer)) || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) ||
        count > 1)
      FailAnswer();
    std::memcpy(&reply.Answer, buffer, sizeof reply.Answer);
    const TDecoderAnswer& answer = reply.Answer;
    if (answer.Magic != DecoderProtocolMagic || answer.BitmapCount > MaxAnswerBitmaps ||
        (answer.BitmapCount > 0 && !pixelsSealed) ||
        std::memchr(answer.FailureClass, 0, sizeof answer.FailureClass) == nullptr ||
        std::memchr(answer.FailureMessage, 0, sizeof answer.FailureMessage) == nullptr)
      FailAnswer();
    reply.Pixels = std::move(pixels);
    return reply;
  }

  // After its answer the decoder ends by itself; one that lingers is stopped.
  void Finish(std::int64_t deadline) {
    ::close(socket_);
    socket_ = -1;
    for (;;) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_ || (done < 0 && errno != EINTR)) break;
      if (NowMilliseconds() >= deadline) {
        ::kill(pid_, SIGKILL);
        Reap();
        return;
      }
      timespec pause{0, 1000000};
      ::nanosleep(&pause, nullptr);
    }
    pid_ = 0;
  }

 private:
  // The decoder's end status; 0 once it is reaped.
  int Reap() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    return status;
  }

  [[noreturn]] void FailEnded() {
    ::close(socket_);
    socket_ = -1;
    const int status = Reap();
    if (WIFSIGNALED(status)) {
      const int signal = WTERMSIG(status);
      if (signal == SIGXCPU) Fail("ran out of time");
      if (signal == SIGSYS) Fail("was stopped: it asked the system for something it may not do");
      Fail("failed: " + std::string(::strsignal(signal)));
    }
    Fail("ended without an answer (exit code " + std::to_string(WEXITSTATUS(status)) + ")");
  }

  [[noreturn]] void FailAnswer() {
    ::kill(pid_, SIGKILL);
    Reap();
    Fail("gave an answer that is not valid");
  }

  pid_t pid_ = 0;
  int socket_ = -1;

 public:
  int ProcessId() const { return pid_; }
};

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

bool PicturesDecodedApart() { return g_apart; }
void SetPicturesDecodedApart(bool apart) { g_apart = apart; }

std::string DecoderFileName() {
  if (!g_decoderFileName.empty()) return g_decoderFileName;
  const std::string program = ProgramFileName();
  const std::string folder = program.substr(0, program.find_last_of('/') + 1);
  const std::string beside = folder + "velmora-decoder";
  const std::string installed = folder + "../libexec/velmora/velmora-decoder";
  if (!Executable(beside) && Executable(installed)) return installed;
  return beside;
}

void SetDecoderFileName(std::string fileName) { g_decoderFileName = std::move(fileName); }

void SetDecoderWatcher(std::function<void(int, TDecoderJob, TDecoderStage)> watcher) {
  g_watcher = std::move(watcher);
}

void SetDecoderWaitSeconds(unsigned seconds) { g_waitSeconds = seconds ? seconds : DecoderWaitSeconds; }

TDecoderReply AskDecoder(const TDecoderRequest& request, const TSealedMemory& picture) {
  const std::int64_t deadline = NowMilliseconds() + std::int64_t{g_waitSeconds} * 1000;
  TDecoderChild child;
  child.Start();
  child.Send(request, picture);
  if (g_watcher) g_watcher(child.ProcessId(), request.Job, TDecoderStage::RequestSent);
  TDecoderReply reply = child.Receive(deadline);
  if (g_watcher) g_watcher(child.ProcessId(), request.Job, TDecoderStage::Answered);
  child.Finish(NowMilliseconds() + 2000);
  return reply;
}

}  // namespace vcl
