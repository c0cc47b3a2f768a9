// Times one menu command of the real window on the offscreen platform, from
// Enter in the file dialog to the program idle with the pane painted, and
// prints the time, the process's peak memory and how much the command grew it:
//   velmora_command_timer text|reversed|picture FILE
//   velmora_command_timer start      (application made to the first frame painted)
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

#include "OffscreenWindow.h"
#include "ProcessStatus.h"

namespace {

// The process's peak resident memory so far, in kB.
long PeakKb() { return velmora_bench::StatusKb("VmHWM"); }

}  // namespace

int main(int argc, char** argv) {
  bool start = argc == 2 && std::strcmp(argv[1], "start") == 0;
  if (argc != 3 && !start) {
    std::fprintf(stderr, "usage: %s text|reversed|picture FILE | start\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QElapsedTimer startTimer;
  startTimer.start();
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  vcl::TApplication application("velmora");
  CreateOffscreenWindow(application);
  Form1->Handle()->grab();  // the first paint of the start, outside the command's timing
  if (start) {
    std::printf("start to first frame %.3f s, peak %.1f MB\n", startTimer.nsecsElapsed() / 1e9, PeakKb() / 1024.0);
    return 0;
  }

  vcl::TMenuItem* item = std::strcmp(argv[1], "text") == 0       ? Form1->Wczytajpliktekstowyautomatycznie1
                         : std::strcmp(argv[1], "reversed") == 0 ? Form1->Wczytajpliktekstowywspak1
                                                                 : Form1->Wczytajobraz1;
  std::string file = argv[2];
  QElapsedTimer timer;
  long peakBefore = 0;
  // Types the name into the dialog's name box and presses Enter there, as a
  // user would; the clock starts with the Enter.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    QApplication::setActiveWindow(dialog);
    edit->setFocus();
    edit->setText(QString::fromStdString(file));
    peakBefore = PeakKb();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    timer.start();
    QApplication::sendEvent(edit, &enter);
  });
  item->Action->trigger();
  qint64 command = timer.nsecsElapsed();
  // Idle: whatever the command left queued runs, then the window paints.
  QApplication::processEvents();
  Form1->Handle()->grab();
  QApplication::processEvents();
  qint64 total = timer.nsecsElapsed();
  long peakAfter = PeakKb();

  std::printf("%s %.3f s (command %.3f s, paint %.3f s), peak %.1f MB, peak growth %.1f MB\n", argv[1],
              total / 1e9, command / 1e9, (total - command) / 1e9, peakAfter / 1024.0,
              (peakAfter - peakBefore) / 1024.0);
  delete Form1;
  Form1 = nullptr;
  return 0;
}
