/*
 * Arms a one-shot real-time timer whose SIGALRM handler writes a line, copied to a global buffer
 * before the timer starts, and ends the process with _exit.
 */
#include "platform/system/TimeLimit.h"

#include <csignal>
#include <algorithm>
#include <cstring>
#include <sys/time.h>
#include <unistd.h>

namespace vcl {

namespace {

// Made before the timer starts: the signal handler may only write and leave.
char g_line[1024];
std::size_t g_lineLength = 0;

void OnTimeUp(int) {
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, g_line, g_lineLength);
  ::_exit(1);
}

void SetTimer(unsigned seconds) {
  // Zero seconds disarms a running timer, which is how the destructor lifts the limit; the
  // interval stays zero, so it fires once.
  itimerval timer{};
  timer.it_value.tv_sec = seconds;
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

TTimeLimit::TTimeLimit(unsigned seconds, std::string line) {
  line += '\n';
  g_lineLength = std::min(line.size(), sizeof g_line);
  std::memcpy(g_line, line.data(), g_lineLength);
  struct sigaction action {};
  action.sa_handler = OnTimeUp;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  SetTimer(seconds);
}

TTimeLimit::~TTimeLimit() { SetTimer(0); }

}  // namespace vcl
