// Loads a mix of good and broken files through the real menu commands many
// times, answering the dialog and every error box as a user would, and prints
// the resident memory every 100 loads and the open file descriptors at the end.
//   velmora_soak LOADS FILE...
#include <dirent.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "OffscreenWindow.h"

namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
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
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LOADS FILE...\n", argv[0]);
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
  vcl::TMenuItem* commands[] = {Form1->Wczytajobraz1, Form1->Wczytajpliktekstowyautomatycznie1,
                                Form1->Wczytajpliktekstowywspak1};
  for (int i = 1; i <= loads; ++i) {
    g_file = files[i % files.size()];
    bool picture = g_file.find(".txt") == std::string::npos;
    commands[picture ? 0 : 1 + (i / static_cast<int>(files.size())) % 2]->Action->trigger();
    Form1->Handle()->grab();  // paint, so pictures decode and draw
    app.processEvents();
    if (i == 100) descriptorsBefore = OpenDescriptors();
    if (i % 100 == 0)
      std::printf("loads %5d  resident %7ld kB  error boxes %d\n", i, ResidentKb(), g_boxes);
  }
  std::printf("open descriptors: %d after 100 loads, %d at the end\n", descriptorsBefore, OpenDescriptors());
  delete Form1;
  Form1 = nullptr;
  return OpenDescriptors() > descriptorsBefore ? 1 : 0;
}
