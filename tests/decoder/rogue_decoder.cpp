// A decoder of the tests' own: the real decoder server starts it for the
// window's request, it is confined as the real decoder is for the request's
// job, and then does what VELMORA_ROGUE names instead of decoding: tries what a
// decoder taken over by a hostile file would try, dies in the ways a decoder
// can die, or answers what the window must refuse. Where a try is refused it
// answers with a failure whose message tells what happened.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "decoder/DecoderService.h"

using namespace vcl;

namespace {

int Socket = -1;
constexpr const char* FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int Answer(TDecoderAnswer answer, const TSealedMemory& pixels = TSealedMemory(),
           const std::vector<TSealedMemory>& rowFiles = {}) {
  return SendDecoderAnswer(Socket, answer, pixels, rowFiles) ? 0 : 1;
}

// What a try came to, as the failure's message.
int Report(long result) {
  TDecoderAnswer answer;
  answer.Failed = 1;
  std::strcpy(answer.FailureClass, "EInvalidGraphic");
  const std::string outcome = result >= 0 ? "allowed" : std::string("refused: ") + std::strerror(errno);
  std::strncpy(answer.FailureMessage, outcome.c_str(), sizeof answer.FailureMessage - 1);
  return Answer(answer);
}

TSealedMemory SealedBytes(std::size_t size) {
  TSealedMemory memory = TSealedMemory::Create("rogue");
  const std::string bytes(size, '\x55');
  memory.Append(bytes.data(), bytes.size());
  memory.Seal();
  return memory;
}

// An answer that names one 100 x 100 32-bit bitmap, its rows in the
// answer's memory or in the memory file `rowsApart` (from 1).
TDecoderAnswer WithBitmap(std::uint32_t rowsApart = 0) {
  TDecoderAnswer answer;
  answer.BitmapCount = 1;
  answer.Bitmaps[0].Width = 100;
  answer.Bitmaps[0].Height = 100;
  answer.Bitmaps[0].BitsPerPixel = 32;
  answer.Bitmaps[0].RowsApart = rowsApart;
  return answer;
}

// Answers with the rows of WithBitmap(rowsApart) in `rows`.
int AnswerRowsApart(std::uint32_t rowsApart, TSealedMemory rows) {
  std::vector<TSealedMemory> rowFiles;
  rowFiles.push_back(std::move(rows));
  return Answer(WithBitmap(rowsApart), SealedBytes(0), rowFiles);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// As in the real decoder: the leak check's way of stopping threads is not
// among what a confined decoder may do.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int Misbehave(int socket, const TDecoderRequest& request, const TSealedMemory& picture) {
  Socket = socket;
  const char* named = std::getenv("VELMORA_ROGUE");
  const std::string mode = named ? named : "";
  Confine(DecoderConfinement(request.Job, picture.Size()));

  if (mode == "open-read") return Report(::open("/etc/passwd", O_RDONLY | O_CLOEXEC));
  if (mode == "open-font") return Report(::open(FontFile, O_RDONLY | O_CLOEXEC));
  if (mode == "open-write") return Report(::open("/tmp/velmora-rogue-decoder", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  if (mode == "socket") return Report(::socket(AF_INET, SOCK_STREAM, 0));
  if (mode == "exec") return Report(::execl("/bin/true", "true", static_cast<char*>(nullptr)));
  if (mode == "ptrace") return Report(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr));
  if (mode == "fork") return Report(::fork());
  if (mode == "thread") {
    // Threads are a decoder's own business: Qt converts large images on several.
    std::thread helper([] {});
    helper.join();
    return Report(0);
  }
  if (mode == "crash") std::raise(SIGSEGV);
  if (mode == "exit") return 3;
  if (mode == "spin") {
    // A second of processor time, not thirty, for the test's sake.
    const rlimit limit{1, 2};
    ::setrlimit(RLIMIT_CPU, &limit);
    for (volatile unsigned long n = 0;; n = n + 1) {
    }
  }
  if (mode == "sleep") {
    for (;;) {
      timespec hour{3600, 0};
      ::nanosleep(&hour, nullptr);
    }
  }
  if (mode == "bad-magic") {
    TDecoderAnswer answer;
    answer.Magic = 0;
    return Answer(answer);
  }
  if (mode == "past-memory") return Answer(WithBitmap(), SealedBytes(100));
  if (mode == "unsealed") {
    TSealedMemory unsealed = TSealedMemory::Create("rogue");
    const std::string bytes(100 * 100 * 4, '\0');
    unsealed.Append(bytes.data(), bytes.size());
    return Answer(WithBitmap(), unsealed);
  }
  if (mode == "unterminated") {
    TDecoderAnswer answer;
    answer.Failed = 1;
    std::memset(answer.FailureMessage, 'x', sizeof answer.FailureMessage);
    return Answer(answer);
  }
  if (mode == "short") {
    const char word[] = "short";
    return ::write(Socket, word, sizeof word) > 0 ? 0 : 1;
  }
  if (mode == "good") return Answer(WithBitmap(), SealedBytes(100 * 100 * 4));
  // The rows in a memory file of their own.
  if (mode == "rows-good") return AnswerRowsApart(1, SealedBytes(100 * 100 * 4));
  if (mode == "rows-short") return AnswerRowsApart(1, SealedBytes(100 * 100 * 4 - 1));
  if (mode == "rows-missing") return AnswerRowsApart(2, SealedBytes(100 * 100 * 4));
  if (mode == "rows-unsealed") {
    TSealedMemory unsealed = TSealedMemory::Create("rogue");
    const std::string bytes(100 * 100 * 4, '\0');
    unsealed.Append(bytes.data(), bytes.size());
    return AnswerRowsApart(1, std::move(unsealed));
  }
  return 4;
}

int main() {
  ::close_range(4, ~0U, 0);
  const pid_t server = ::fork();
  if (server < 0) return 1;
  if (server > 0) ::_exit(0);
  return RunDecoderServer(3, Misbehave);
}
