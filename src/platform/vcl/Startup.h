#pragma once
// The program's life: the application object, the window system, the start-up
// failure path, the message loop and the exit code. The code is in qt/Startup.cpp,
// the start-up without a display in qt/OffscreenStartup.cpp, the program file's
// name in ProgramFile.cpp.
#include <functional>
#include <string>

namespace vcl {

// Makes the application object (Qt is given only the program's name), runs
// `initialize` (registrations, the main window), then the message loop. An
// error before the loop prints the "Application Error" text and ends with 1;
// a normal end, also on SIGTERM or SIGHUP, with 0, after `finalize` has run.
int RunProgram(const std::function<void()>& initialize, const std::function<void()>& finalize = {});

// A program without a window (the thumbnailer): Qt's offscreen platform, for
// drawing and fonts, whatever display the environment names; Qt is given only
// the program's name. Runs `job` and returns its exit code. Standard error
// carries nothing but the program's own line: an error out of `job` prints
// "<program>: <message>" and ends with 1; what Qt and the font library would
// say on their own is dropped. The font library is read before `job` runs,
// unless `drawsText` says the job draws no text: then fonts are never read.
int RunWithoutDisplay(const std::function<int()>& job, bool drawsText = true);

// Prints "<program>: <message>" as one line on standard error and ends the
// process with exit code 1, as RunWithoutDisplay does for an error; usable
// with or without Qt.
[[noreturn]] void ExitWithMessage(const std::string& message);

// The full path of the program's executable file.
std::string ProgramFileName();

// The screen's bits per pixel times its planes.
int ScreenColorBits();

}  // namespace vcl
