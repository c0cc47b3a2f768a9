#include <QApplication>
#include <QBackingStore>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QWindow>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/apart/DecoderProcess.h"
#include "platform/encoding/CodePage.h"
#include "platform/qt/SystemTranslations.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Startup.h"

namespace vcl {

namespace {

std::string g_module = "velmora";
int g_signalPipe[2] = {-1, -1};
bool g_probing = false;  // Qt's own complaints while the display is probed are not shown

[[noreturn]] void StartupFailure(const char* className, const std::string& message, bool canShowBox) {
  std::string text = ApplicationErrorText(className, g_module, nullptr, message);
  std::fprintf(stderr, "%s\n", text.c_str());
  if (canShowBox && QApplication::instance()) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), QString::fromUtf8(text));
    box.setTextFormat(Qt::PlainText);  // a message is never markup, whatever a name holds
    box.exec();
  }
  std::fflush(stderr);
  ::_exit(1);
}

// Qt ends the process on a fatal message (no display, no platform plugin):
// that becomes the start-up failure text instead of an abort.
void MessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) StartupFailure("EOSError", message.trimmed().toStdString(), false);
  if ((type == QtCriticalMsg || type == QtWarningMsg) && !g_probing)
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void OnSignal(int) {
  char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Log-off and shutdown (SIGTERM, SIGHUP) close the window the normal way.
void InstallCloseSignals() {
  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char buffer[16];
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (Application && Application->MainForm) Application->MainForm->Close();
    else QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

// Qt draws a window through an image in the screen's pixel format, and has
// none for some depths (8-bit colour-mapped displays): every paint there would
// find no paint engine. Asked of a window that is made but never shown.
std::optional<int> UndrawableDepth() {
  QWindow probe;
  probe.setSurfaceType(QSurface::RasterSurface);
  probe.resize(1, 1);
  probe.create();
  QBackingStore store(&probe);
  store.resize(QSize(1, 1));
  g_probing = true;
  store.beginPaint(QRegion(0, 0, 1, 1));
  QPaintDevice* device = store.paintDevice();
  bool drawable = device && device->paintEngine();
  store.endPaint();
  g_probing = false;
  if (drawable) return std::nullopt;
  return probe.screen() ? probe.screen()->depth() : 0;
}

}  // namespace

int ScreenColorBits() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->depth() : 24;
}

int RunProgram(const std::function<void()>& initialize, const std::function<void()>& finalize) {
  std::string exe = ProgramFileName();
  g_module = exe.substr(exe.find_last_of('/') + 1);
  std::setlocale(LC_ALL, "");
  SetCodePageFromLocale();
  // A dense screen shows the window scaled as a whole, by whatever factor the
  // desktop sets (125 %, 150 %...): the layout stays in logical pixels.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  qInstallMessageHandler(MessageHandler);

  // Qt sees only the program's name, so its own options cannot act.
  int argc = 1;
  char* argv[] = {exe.data(), nullptr};
  QApplication qtApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  InstallSystemTranslations();
  // The window holds the user's display, files and buses: the pictures it
  // loads are read in confined decoders, never here.
  SetPicturesDecodedApart(true);

  int exitCode = 0;
  {
    TApplication application(exe);
    // Nothing can be shown on such a display, not even the failure's box.
    if (auto depth = UndrawableDepth())
      StartupFailure("EOSError", "The display's colour depth of " + std::to_string(*depth) + " bits per pixel is not supported",
                     false);
    try {
      InstallCloseSignals();
      initialize();
    } catch (const Exception& e) {
      StartupFailure(e.ClassName(), e.Message(), true);
    } catch (const std::bad_alloc&) {
      StartupFailure("EOutOfMemory", SOutOfMemory, true);
    } catch (const std::exception& e) {
      StartupFailure("Exception", e.what(), true);
    }
    exitCode = application.Run();
  }
  if (finalize) finalize();
  return exitCode;
}

}  // namespace vcl
