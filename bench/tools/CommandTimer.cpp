// Times one menu command of the real window on the offscreen platform, from the
// menu click to the pane painted, and prints the time and the peak memory:
//   velmora_command_timer text|reversed|picture FILE
//   velmora_command_timer start      (application made to the first frame painted)
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "OffscreenWindow.h"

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
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("start to first frame %.3f s, peak %ld MB\n", startTimer.nsecsElapsed() / 1e9,
                usage.ru_maxrss / 1024);
    return 0;
  }

  vcl::TMenuItem* item = std::strcmp(argv[1], "text") == 0       ? Form1->Wczytajpliktekstowyautomatycznie1
                         : std::strcmp(argv[1], "reversed") == 0 ? Form1->Wczytajpliktekstowywspak1
                                                                 : Form1->Wczytajobraz1;
  std::string file = argv[2];
  // Answer the dialog as a user would, typing the name.
  QTimer::singleShot(0, [file] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    edit->setText(QString::fromStdString(file));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  QElapsedTimer timer;
  timer.start();
  item->Action->trigger();
  qint64 command = timer.nsecsElapsed();
  Form1->Handle()->grab();  // the pane painted with what the command left
  qint64 total = timer.nsecsElapsed();

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%s %.3f s (command %.3f s, paint %.3f s), peak %ld MB\n", argv[1], total / 1e9, command / 1e9,
              (total - command) / 1e9, usage.ru_maxrss / 1024);
  delete Form1;
  Form1 = nullptr;
  return 0;
}
