#pragma once
// The program's life: the application object, the window system, the start-up
// failure path, the message loop and the exit code.
#include <functional>
#include <string>

namespace vcl {

// Makes the application object (Qt is given only the program's name), runs
// `initialize` (registrations, the main window), then the message loop. An
// error before the loop prints the "Application Error" text and ends with 1;
// a normal end, also on SIGTERM or SIGHUP, with 0, after `finalize` has run.
int RunProgram(const std::function<void()>& initialize, const std::function<void()>& finalize = {});

// The full path of the program's executable file.
std::string ProgramFileName();

// The screen's bits per pixel times its planes.
int ScreenColorBits();

}  // namespace vcl
