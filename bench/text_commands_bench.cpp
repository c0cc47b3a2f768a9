// The two text loads on the same 100 MB file of 2.1 M lines, in one process and
// many times each, from the file to the pane painted: the whole-text load and
// the reversed load (read in large requests, each line reversed and put
// at the top). Repeating both in one process takes out start-up and most of the
// machine's noise, so the ratio of the two is the figure to read.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/memory/BigBuffer.h"
#include "platform/memory/PageReadier.h"
#include "platform/vcl/StdCtrls.h"
#include "text/MemoLines.h"
#include "text/ReversedLoad.h"

namespace {

// About 50-byte LF lines of ASCII, as most log and text files are.
const std::string& SampleFile() {
  static const std::string path = [] {
    std::string name = "/tmp/velmora_text_commands_bench.txt";
    std::ofstream out(name, std::ios::binary);
    const std::string line = "the quick brown fox jumps over the lazy dog 0123\n";
    std::string block;
    for (int i = 0; i < 1024; ++i) block += line;
    for (std::size_t written = 0; written + block.size() <= (std::size_t{100} << 20); written += block.size())
      out << block;
    return name;
  }();
  return path;
}

// The pane, with the memory of one load kept for the next as the program
// keeps it.
struct TPane {
  explicit TPane(bool keepSpares = true) {
    vcl::RegisterMemoLines();
    vcl::TBigBuffer::KeepSpares(keepSpares);
    Memo = std::make_unique<vcl::TMemo>(nullptr);
    Memo->Handle()->resize(480, 380);
  }
  ~TPane() {
    Memo.reset();
    vcl::TBigBuffer::KeepSpares(false);
  }
  void Paint() {
    QImage image(Memo->Handle()->size(), QImage::Format_RGB32);
    Memo->Handle()->render(&image);
  }
  std::unique_ptr<vcl::TMemo> Memo;
};

void BM_WholeTextLoad(benchmark::State& state) {
  const std::string& path = SampleFile();
  TPane pane;
  for (auto _ : state) {
    state.PauseTiming();
    pane.Memo->Clear();  // the load keeps a text equal to the one shown
    state.ResumeTiming();
    pane.Memo->Lines->LoadFromFile(path);
    pane.Paint();
  }
  state.counters["bytes"] = static_cast<double>(pane.Memo->TextLength());
}
BENCHMARK(BM_WholeTextLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The same file loaded again over the text it already shows: the file is read
// and normalised, then found equal and left as it is.
void BM_WholeTextReloadOfTheSameFile(benchmark::State& state) {
  const std::string& path = SampleFile();
  TPane pane;
  pane.Memo->Lines->LoadFromFile(path);
  for (auto _ : state) {
    pane.Memo->Lines->LoadFromFile(path);
    pane.Paint();
  }
  state.counters["bytes"] = static_cast<double>(pane.Memo->TextLength());
}
BENCHMARK(BM_WholeTextReloadOfTheSameFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

void BM_ReversedLoad(benchmark::State& state) {
  const std::string& path = SampleFile();
  TPane pane;
  for (auto _ : state) {
    pane.Memo->Clear();
    vcl::LoadReversed(path, *pane.Memo->Lines);
    pane.Paint();
  }
  state.counters["bytes"] = static_cast<double>(pane.Memo->TextLength());
}
BENCHMARK(BM_ReversedLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The first load of a session: every load into fresh memory (no spare pages
// kept), with the memory backed ahead on the other processor (1) or not (0,
// as on one processor).
void FirstLoad(benchmark::State& state, bool reversed) {
  const std::string& path = SampleFile();
  TPane pane(/*keepSpares=*/false);
  vcl::TPageReadier::Allow(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    pane.Memo->Clear();
    state.ResumeTiming();
    if (reversed)
      vcl::LoadReversed(path, *pane.Memo->Lines);
    else
      pane.Memo->Lines->LoadFromFile(path);
    pane.Paint();
  }
  vcl::TPageReadier::Allow(true);
  state.counters["bytes"] = static_cast<double>(pane.Memo->TextLength());
}
void BM_WholeTextFirstLoad(benchmark::State& state) { FirstLoad(state, false); }
void BM_ReversedFirstLoad(benchmark::State& state) { FirstLoad(state, true); }
BENCHMARK(BM_WholeTextFirstLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_ReversedFirstLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace
