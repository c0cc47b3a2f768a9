#include "platform/apart/DecoderProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include "platform/apart/Messages.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Startup.h"

extern char** environ;

namespace vcl {

namespace {

bool g_apart = false;
std::string g_decoderFileName;
std::function<void(int, TDecoderJob, TDecoderStage)> g_watcher;
unsigned g_waitSeconds = DecoderWaitSeconds;

// The descriptor the decoder server finds its control socket on.
constexpr int ControlSocket = 3;
// How long a decoder may take to end once it has answered.
constexpr long long EndingMilliseconds = 2000;

[[noreturn]] void Fail(const std::string& what) { throw EInvalidGraphic("The picture decoder " + what); }

// The decoder server: a process of velmora-decoder that has set up what every
// decoder needs (Qt, fonts) and starts, for each job, a decoder of its own
// that confines itself before it reads a byte. It is started by the first
// job, is not the window's child (so the window never has a zombie of it),
// and ends by itself when it has had nothing to do for a while, or when the
// window goes.
class TDecoderServer {
 public:
  int Control() const { return control_.Get(); }
  bool Running() const { return control_.Valid(); }

  // Starts a server; unless `ahead`, waits until its first process has
  // handed it on (Settle), raising what went wrong.
  void Start(bool ahead = false) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
      Fail(std::string("could not be started: ") + std::strerror(errno));
    TDescriptor ours(ends[0]);
    // Moved to the server's own number by the spawn; a descriptor already on
    // that number would keep its close-on-exec mark there.
    TDescriptor theirs(ends[1] == ControlSocket ? ::fcntl(ends[1], F_DUPFD_CLOEXEC, ControlSocket + 1) : ends[1]);
    if (ends[1] == ControlSocket) ::close(ends[1]);
    const std::string program = DecoderFileName();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), ControlSocket);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Signals as a new program has them: the window's own handling (the lease
    // signal, a blocked mask) is not the decoders'.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>("velmora-decoder"), nullptr};
    pid_t first = 0;
    const int result = ::posix_spawn(&first, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) Fail("could not be started (" + program + "): " + std::strerror(result));
    control_ = std::move(ours);
    first_ = first;
    program_ = program;
    if (!ahead) Settle();
  }

  // The program hands the server on to a child of its own and ends at once:
  // reaps it (unless `ifEnded` and it has not ended yet: false), and drops
  // the server and raises when it failed.
  bool Settle(bool ifEnded = false) {
    if (first_ <= 0) return true;
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(first_, &status, ifEnded ? WNOHANG : 0)) < 0 && errno == EINTR) {
    }
    if (reaped == 0) return false;
    first_ = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      Drop();
      Fail("could not be started (" + program_ + ")");
    }
    return true;
  }

  // A server that went (ended when idle, died) or that broke the protocol.
  void Drop() { control_.Reset(); }

 private:
  TDescriptor control_;
  pid_t first_ = 0;  // the server's first process, until reaped
  std::string program_;
};

TDecoderServer g_server;

// One decoder: the server's child, seen through the process descriptor the
// server sent; killed on every path out that did not see it end.
class TDecoderChild {
 public:
  TDecoderChild(int processId, TDescriptor process, TDescriptor job)
      : processId_(processId), process_(std::move(process)), job_(std::move(job)) {}
  ~TDecoderChild() {
    if (!ended_) {
      Kill();
      WaitEnded(EndingMilliseconds);
    }
  }
  TDecoderChild(const TDecoderChild&) = delete;
  TDecoderChild& operator=(const TDecoderChild&) = delete;

  int ProcessId() const { return processId_; }

  TDecoderReply Receive(long long deadline) {
    if (!WaitReadable(job_.Get(), deadline)) {
      Kill();
      WaitEnded(EndingMilliseconds);
      Fail("ran out of time");
    }
    TDecoderReply reply;
    std::vector<TDescriptor> received;
    const TReceived outcome =
        ReceiveRecord(job_.Get(), &reply.Answer, sizeof reply.Answer, received, 1 + MaxAnswerBitmaps);
    if (outcome == TReceived::Ended) FailEnded();
    if (outcome != TReceived::Record) FailAnswer();
    const TDecoderAnswer& answer = reply.Answer;
    if (answer.Magic != DecoderProtocolMagic || answer.BitmapCount > MaxAnswerBitmaps ||
        std::memchr(answer.FailureClass, 0, sizeof answer.FailureClass) == nullptr ||
        std::memchr(answer.FailureMessage, 0, sizeof answer.FailureMessage) == nullptr)
      FailAnswer();
    if (answer.BitmapCount == 0 ? !received.empty() : received.empty()) FailAnswer();
    for (std::size_t i = 0; i < received.size(); ++i) {
      TSealedMemory memory;
      if (!TSealedMemory::Adopt(received[i].Release(), memory)) FailAnswer();
      if (i == 0)
        reply.Pixels = std::move(memory);
      else
        reply.Rows.push_back(std::move(memory));
    }
    return reply;
  }

  // After its answer a decoder ends by itself; one that lingers is stopped.
  void Finish() {
    job_.Reset();
    if (!WaitEnded(EndingMilliseconds)) {
      Kill();
      WaitEnded(EndingMilliseconds);
    }
  }

 private:
  void Kill() { ::syscall(SYS_pidfd_send_signal, process_.Get(), SIGKILL, nullptr, 0); }

  // The server's word that the decoder ended, with its status; false when it
  // did not come in time (the server is then dropped).
  bool WaitEnded(long long milliseconds) {
    if (ended_) return true;
    TDecoderControl word;
    std::vector<TDescriptor> none;
    if (!WaitReadable(g_server.Control(), MonotonicMilliseconds() + milliseconds) ||
        ReceiveRecord(g_server.Control(), &word, sizeof word, none, 0) != TReceived::Record ||
        word.Magic != DecoderProtocolMagic || word.Event != TDecoderEvent::Ended || word.ProcessId != processId_) {
      g_server.Drop();
      ended_ = true;  // nothing more can be learnt of it
      return false;
    }
    ended_ = true;
    status_ = word.Status;
    return true;
  }

  [[noreturn]] void FailEnded() {
    job_.Reset();
    if (!WaitEnded(EndingMilliseconds)) {
      Kill();
      Fail("failed");
    }
    if (WIFSIGNALED(status_)) {
      const int signal = WTERMSIG(status_);
      if (signal == SIGXCPU) Fail("ran out of time");
      if (signal == SIGSYS) Fail("was stopped: it asked the system for something it may not do");
      Fail("failed: " + std::string(::strsignal(signal)));
    }
    Fail("ended without an answer (exit code " + std::to_string(WEXITSTATUS(status_)) + ")");
  }

  [[noreturn]] void FailAnswer() {
    Kill();
    WaitEnded(EndingMilliseconds);
    Fail("gave an answer that is not valid");
  }

  int processId_;
  TDescriptor process_;
  TDescriptor job_;
  bool ended_ = false;
  int status_ = 0;
};

// Hands the job to the server, starting one if there is none; a server that
// went since the last job is started again once.
std::unique_ptr<TDecoderChild> StartDecoder(const TDecoderRequest& request, const TSealedMemory& picture,
                                            long long deadline) {
  for (int attempt = 0;; ++attempt) {
    if (!g_server.Running()) g_server.Start();
    g_server.Settle();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
      Fail(std::string("could not be started: ") + std::strerror(errno));
    TDescriptor ours(ends[0]), theirs(ends[1]);
    TDecoderControl word;
    std::vector<TDescriptor> process;
    TReceived outcome = TReceived::Ended;
    if (SendRecord(g_server.Control(), &request, sizeof request, {theirs.Get(), picture.Descriptor()})) {
      theirs.Reset();
      outcome = WaitReadable(g_server.Control(), deadline)
                    ? ReceiveRecord(g_server.Control(), &word, sizeof word, process, 1)
                    : TReceived::Malformed;
    }
    if (outcome == TReceived::Record && word.Magic == DecoderProtocolMagic && word.Event == TDecoderEvent::Started &&
        word.ProcessId > 0 && process.size() == 1)
      return std::make_unique<TDecoderChild>(word.ProcessId, std::move(process[0]), std::move(ours));
    g_server.Drop();
    if (outcome != TReceived::Ended || attempt > 0) Fail("could not be started");
  }
}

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

void PrepareDecoders() {
  if (!g_apart || g_server.Running()) return;
  try {
    g_server.Start(true);
  } catch (const Exception&) {
    // The job that needs the server starts it again, and reports.
  }
}

bool SettleDecoders(bool ifEnded) {
  try {
    return g_server.Settle(ifEnded);
  } catch (const Exception&) {
    return true;  // dropped: the job that needs a server starts one, and reports
  }
}

bool PatternsNamePictures(const std::string& patterns) {
  // Patterns that match any name ("*.*") offer every file, not pictures.
  if (MatchesFilterPatterns("file.none", patterns)) return false;
  for (const char* name : {"a.bmp", "a.dib", "a.jpg", "a.jpeg", "a.jpe", "a.jfif", "a.ico", "a.emf", "a.wmf"})
    if (MatchesFilterPatterns(name, patterns)) return true;
  return false;
}

void SetDecoderFileName(std::string fileName) {
  // Another program: the server of the one before is let go.
  SettleDecoders();
  g_server.Drop();
  g_decoderFileName = std::move(fileName);
}

void SetDecoderWatcher(std::function<void(int, TDecoderJob, TDecoderStage)> watcher) {
  g_watcher = std::move(watcher);
}

void SetDecoderWaitSeconds(unsigned seconds) { g_waitSeconds = seconds ? seconds : DecoderWaitSeconds; }

TDecoderReply AskDecoder(const TDecoderRequest& request, const TSealedMemory& picture) {
  const long long deadline = MonotonicMilliseconds() + static_cast<long long>(g_waitSeconds) * 1000;
  std::unique_ptr<TDecoderChild> child = StartDecoder(request, picture, deadline);
  if (g_watcher) g_watcher(child->ProcessId(), request.Job, TDecoderStage::RequestSent);
  TDecoderReply reply = child->Receive(deadline);
  if (g_watcher) g_watcher(child->ProcessId(), request.Job, TDecoderStage::Answered);
  child->Finish();
  return reply;
}

}  // namespace vcl
