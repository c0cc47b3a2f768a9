// One main for the benchmarks: Qt's offscreen platform and one application object.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/encoding/CodePage.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  vcl::SetCodePage("UTF-8");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
