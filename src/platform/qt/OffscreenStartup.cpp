// Start-up of a program that draws but shows nothing: the thumbnailer.
#include <QFontDatabase>
#include <QGuiApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/system/Exceptions.h"
#include "platform/vcl/Startup.h"

namespace vcl {

namespace {

std::string g_program;

[[noreturn]] void Fail(const std::string& message) {
  if (g_program.empty()) {
    const std::string exe = ProgramFileName();
    g_program = exe.substr(exe.find_last_of('/') + 1);
  }
  std::string line = g_program + ": " + message;
  // One line, whatever the message holds (a system text may end in a break).
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  ::_exit(1);
}

// Qt's fatal message (no platform plugin) is the program's failure; its
// warnings are not the program's to print.
void MessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) Fail(message.trimmed().toStdString());
}

// Sets what Qt reads from the environment while it starts.
void PrepareEnvironment() {
  // No display is wanted, and none may be there (a thumbnail sandbox).
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A theme plugin named here would load a toolkit of its own.
  ::unsetenv("QT_QPA_PLATFORMTHEME");
  // Qt looks for a sandbox's marker in the runtime folder as it starts, and
  // where XDG_RUNTIME_DIR names no folder it can use (inside a thumbnail
  // sandbox it names one that is not there) it makes "runtime-<user>" in the
  // temporary folder instead: in a sandbox that is the output's folder, which
  // the desktop then cannot remove. In /proc nothing can be made, so the
  // look-up finds nothing and leaves nothing; nothing else here uses TMPDIR.
  ::setenv("TMPDIR", "/proc", 1);
}

}  // namespace

void ExitWithMessage(const std::string& message) { Fail(message); }

int RunWithoutDisplay(const std::function<int()>& job, bool drawsText) {
  std::string exe = ProgramFileName();
  g_program = exe.substr(exe.find_last_of('/') + 1);
  std::setlocale(LC_ALL, "");
  PrepareEnvironment();
  qInstallMessageHandler(MessageHandler);

  // The font library says on standard error that it has no configuration when
  // /etc/fonts is out of reach (as in GNOME's thumbnail sandbox), then goes on
  // with its built-in one. It reads it when Qt first asks for fonts, which is
  // done here, or else at the latest as Qt ends.
  std::fflush(stderr);
  const int savedError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedError >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  if (null >= 0) ::close(null);
  int argc = 1;
  char* argv[] = {exe.data(), nullptr};
  QGuiApplication qtApplication(argc, argv);
  if (drawsText) QFontDatabase::families();
  if (savedError >= 0) {
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
  }

  try {
    return job();
  } catch (const Exception& e) {
    Fail(e.Message());
  } catch (const std::bad_alloc&) {
    Fail(SOutOfMemory);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

}  // namespace vcl
