// The text pane on large texts: a whole-text load of 100 MB in 2 M lines up to
// the first paint, a reversed load of 1 M lines inserted one by one at the
// top, a keystroke with its repaint in a 100 MB text, and lines of 200 MB.
// Peak memory is reported as the process's high-water mark after each run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <fstream>
#include <string>

#include "platform/encoding/CodePage.h"
#include "platform/textpane/TextPaneWidget.h"

namespace {

// The benchmarks' main makes the application; a main of the library's own
// does not, so make one then.
void App() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "textpane_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
  vcl::SetCodePage("UTF-8");
}

// Lines of 48 bytes of text and CR LF: 100 MB in about 2 M lines.
std::string ManyLines(std::size_t lines) {
  std::string text;
  text.reserve(lines * 50);
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line = "line " + std::to_string(i) + " the quick brown fox jumps over";
    line.resize(48, '.');
    text += line;
    text += "\r\n";
  }
  return text;
}

double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
    std::getline(status, key);
  }
  return 0;
}

void Paint(vcl::TTextPaneWidget& pane) {
  QImage image(pane.size(), QImage::Format_RGB32);
  pane.render(&image);
}

void BM_WholeLoad100MB(benchmark::State& state) {
  App();
  const std::string text = ManyLines(2'000'000);
  for (auto _ : state) {
    state.PauseTiming();
    vcl::TTextPaneWidget pane;
    pane.resize(525, 377);
    std::string copy = text;  // the load hands over a text of its own
    state.ResumeTiming();
    pane.BeginUpdate();
    pane.SetText(std::move(copy));
    pane.EndUpdate();
    Paint(pane);
  }
  state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
  state.counters["PeakMB"] = PeakMegabytes();
}
BENCHMARK(BM_WholeLoad100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReversedLoad(benchmark::State& state) {
  App();
  const auto lines = static_cast<std::size_t>(state.range(0));
  std::string line = "revo spmuj xof nworb kciuq eht 000000 enil........\r\n";
  for (auto _ : state) {
    vcl::TTextPaneWidget pane;
    pane.resize(525, 377);
    pane.Clear();
    for (std::size_t i = 0; i < lines; ++i) pane.InsertAtTop(line);
    Paint(pane);
    benchmark::DoNotOptimize(pane.TextLength());
  }
  state.counters["Lines"] = static_cast<double>(lines);
  state.counters["PeakMB"] = PeakMegabytes();
}
BENCHMARK(BM_ReversedLoad)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One typed character and the repaint it causes, in the middle of 100 MB.
void BM_KeystrokeIn100MB(benchmark::State& state) {
  App();
  vcl::TTextPaneWidget pane;
  pane.resize(525, 377);
  pane.SetText(ManyLines(2'000'000));
  std::size_t middle = pane.Document().LineStart(1'000'000) + 10;
  pane.SetSelection(middle, middle);
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(&pane, &focus);
  Paint(pane);
  for (auto _ : state) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&pane, &key);
    Paint(pane);
  }
  state.counters["Pieces"] = static_cast<double>(pane.Document().PieceCount());
}
BENCHMARK(BM_KeystrokeIn100MB)->Unit(benchmark::kMicrosecond);

// The first keystroke far from any edit: the text was just loaded whole.
void BM_FirstKeystrokeAfterLoad(benchmark::State& state) {
  App();
  const std::string text = ManyLines(2'000'000);
  for (auto _ : state) {
    state.PauseTiming();
    vcl::TTextPaneWidget pane;
    pane.resize(525, 377);
    pane.SetText(text);
    pane.SetSelection(text.size() / 2, text.size() / 2);
    Paint(pane);
    state.ResumeTiming();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&pane, &key);
    Paint(pane);
  }
}
BENCHMARK(BM_FirstKeystrokeAfterLoad)->Unit(benchmark::kMicrosecond)->Iterations(5);

// Each round: a fresh pane gets the line and is painted, then the caret jumps
// to the line's end and the pane is painted again; with `jumpBack`, then to
// the start and to the end once more.
void TimeHugeLine(benchmark::State& state, const std::string& line, bool jumpBack) {
  for (auto _ : state) {
    state.PauseTiming();
    vcl::TTextPaneWidget pane;
    pane.resize(525, 377);
    std::string copy = line;
    state.ResumeTiming();
    pane.SetText(std::move(copy));
    Paint(pane);
    pane.SetSelection(line.size(), line.size());
    Paint(pane);
    if (jumpBack) {
      pane.SetSelection(0, 0);
      Paint(pane);
      pane.SetSelection(line.size(), line.size());
      Paint(pane);
    }
    state.counters["LaidOutKB"] = static_cast<double>(pane.LaidOutBytes()) / 1024;
  }
}

void BM_HugeLine200MB(benchmark::State& state) {
  App();
  std::string line(200u << 20, 'w');
  for (std::size_t i = 7; i < line.size(); i += 8) line[i] = ' ';
  TimeHugeLine(state, line, false);
}
BENCHMARK(BM_HugeLine200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 200 MB line whose words never repeat in step (their lengths come from a
// random sequence): the first jump to its end wraps the whole line once; the
// jump after it finds the rows it kept.
void BM_HugeLineOfWords200MB(benchmark::State& state) {
  App();
  std::string line(200u << 20, 'w');
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < line.size();) {
    seed = seed * 1664525u + 1013904223u;
    i += 2 + (seed >> 24) % 10;
    if (i < line.size()) line[i] = ' ';
  }
  TimeHugeLine(state, line, true);
}
BENCHMARK(BM_HugeLineOfWords200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
