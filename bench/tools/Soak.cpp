// Loads a mix of good and broken files through the real menu commands many
// times, answering the dialog and every error box as a user would, and prints
// the resident memory, the threads and the open file descriptors after the
// first load, every 100 loads and at the end. A text file alternates between
// the whole-text and the reversed load. Fails when descriptors or threads are
// left behind, or, with --resident-within PERCENT, when resident memory after
// the last load exceeds that after the first by more than that.
//   velmora_soak [--resident-within PERCENT] LOADS FILE...
#include <dirent.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "OffscreenWindow.h"
#include "ProcessStatus.h"

namespace {

long ResidentKb() { return velmora_bench::StatusKb("VmRSS"); }

int Threads() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    ::closedir(dir);
  }
  return count;
}

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++count;
    ::closedir(dir);
  }
  return count - 3;  // ".", ".." and the folder's own descriptor
}

std::string g_file;
int g_boxes = 0;

// Answers whatever modal window is up: the dialog gets the file's name, an
// error box its OK.
void Answer() {
  QWidget* modal = QApplication::activeModalWidget();
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    // Typed into the focused name box, so the dialog drops the file it proposed.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    QApplication::setActiveWindow(dialog);
    edit->setFocus();
    edit->setText(QString::fromStdString(g_file));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
  } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    ++g_boxes;
    box->button(QMessageBox::Ok)->click();
  }
}

}  // namespace

int main(int argc, char** argv) {
  double residentWithin = -1;  // percent; negative: not checked
  if (argc >= 3 && std::strcmp(argv[1], "--resident-within") == 0) {
    residentWithin = std::atof(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s [--resident-within PERCENT] LOADS FILE...\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  vcl::TApplication application("velmora");
  CreateOffscreenWindow(application);
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, Answer);
  answer.start(1);

  int loads = std::atoi(argv[1]);
  std::vector<std::string> files(argv + 2, argv + argc);
  // Qt opens a few descriptors of its own on first use (the dialog's folder
  // watcher): the count is taken after the first round of loads.
  int descriptorsBefore = -1;
  long residentFirst = 0;
  int threadsFirst = 0;
  vcl::TMenuItem* commands[] = {Form1->Wczytajobraz1, Form1->Wczytajpliktekstowyautomatycznie1,
                                Form1->Wczytajpliktekstowywspak1};
  const char* names[] = {"picture", "whole-text", "reversed"};
  QElapsedTimer clock;
  clock.start();
  for (int i = 1; i <= loads; ++i) {
    g_file = files[(i - 1) % files.size()];
    bool picture = g_file.find(".txt") == std::string::npos;
    // A text file's first load is the whole-text one, its next the reversed one.
    int command = picture ? 0 : 1 + ((i - 1) / static_cast<int>(files.size())) % 2;
    commands[command]->Action->trigger();
    Form1->Handle()->grab();  // paint, so pictures decode and draw
    app.processEvents();
    if (i == 1) {
      residentFirst = ResidentKb();
      threadsFirst = Threads();
      std::printf("after load 1 (%s): resident %7ld kB  threads %d  descriptors %d\n", names[command],
                  residentFirst, threadsFirst, OpenDescriptors());
    }
    if (i == std::min(100, loads)) descriptorsBefore = OpenDescriptors();
    if (i % 100 == 0 || i == loads)
      std::printf("loads %5d (last %s): resident %7ld kB  threads %d  descriptors %d  error boxes %d  %.1f s\n", i,
                  names[command], ResidentKb(), Threads(), OpenDescriptors(), g_boxes, clock.elapsed() / 1000.0);
  }
  const long residentLast = ResidentKb();
  const int threadsLast = Threads();
  const double growth = 100.0 * static_cast<double>(residentLast - residentFirst) / static_cast<double>(residentFirst);
  std::printf("resident after the last load %+.1f %% of after the first; threads %d then %d;"
              " open descriptors %d after %d loads, %d at the end\n",
              growth, threadsFirst, threadsLast, descriptorsBefore, std::min(100, loads), OpenDescriptors());
  delete Form1;
  Form1 = nullptr;
  bool failed = OpenDescriptors() > descriptorsBefore || threadsLast > threadsFirst;
  if (residentWithin >= 0 && growth > residentWithin) failed = true;
  return failed ? 1 : 0;
}
