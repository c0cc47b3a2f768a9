// Times a copy of the whole text as the user makes it and as another program
// takes it: the file is loaded into the real window's text pane, then Ctrl+A
// and Ctrl+C go to the pane, and `xclip -o` pastes the clipboard while the
// window serves it. Prints the copy's time, the time from Ctrl+C until xclip has
// every byte, the bytes it got, and how much the copy and paste grew the
// process's peak memory. Needs an X display (the clipboard is the desktop's).
//   velmora_copy_timer FILE
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>

#include <cstdio>
#include <string>

#include "OffscreenWindow.h"
#include "ProcessStatus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

long PeakKb() { return velmora_bench::StatusKb("VmHWM"); }

void Press(QWidget* pane, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
  QApplication::sendEvent(pane, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
  QApplication::sendEvent(pane, &release);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "%s: needs an X display\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  vcl::TApplication application("velmora");
  CreateOffscreenWindow(application);
  Form1->Memo1->Lines->LoadFromFile(argv[1]);
  QWidget* pane = Form1->Memo1->Handle();
  QApplication::setActiveWindow(Form1->Handle());
  pane->setFocus();
  Press(pane, Qt::Key_A);
  app.processEvents();

  const long peakBefore = PeakKb();
  QElapsedTimer timer;
  timer.start();
  Press(pane, Qt::Key_C);
  const qint64 copied = timer.nsecsElapsed();

  // The paste runs while the window's loop serves the clipboard.
  QProcess xclip;
  qint64 bytes = 0;
  QObject::connect(&xclip, &QProcess::readyReadStandardOutput, [&] { bytes += xclip.readAllStandardOutput().size(); });
  QObject::connect(&xclip, &QProcess::finished, &app, &QApplication::quit);
  xclip.start("xclip", {"-o", "-selection", "clipboard"});
  app.exec();
  const qint64 pasted = timer.nsecsElapsed();
  const long peakAfter = PeakKb();

  std::printf("copy %.3f s, pasted by xclip %.3f s after Ctrl+C, %lld bytes, peak growth %.1f MB\n", copied / 1e9,
              pasted / 1e9, static_cast<long long>(bytes), (peakAfter - peakBefore) / 1024.0);
  delete Form1;
  Form1 = nullptr;
  return xclip.exitCode() == 0 && bytes > 0 ? 0 : 1;
}
