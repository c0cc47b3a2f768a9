// The first paint of a JPEG picture: decode at full size plus the stretch into
// the 305 x 377 pane, for a 6000 x 4000 picture made here and for the built-in
// picture. Compare with `djpeg -dct float -outfile /dev/null FILE` on the same
// files (the bench script prints where they are).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/JpegImage.h"
#include "platform/vcl/Canvas.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 6000 x 4000 picture with detail everywhere, encoded by cjpeg at quality 90.
const Bytes& LargePicture() {
  static const Bytes bytes = [] {
    const std::string ppm = "/tmp/velmora-bench-6000x4000.ppm", jpg = "/tmp/velmora-bench-6000x4000.jpg";
    {
      std::ofstream out(ppm, std::ios::binary);
      out << "P6\n6000 4000\n255\n";
      std::vector<char> row(6000 * 3);
      for (int y = 0; y < 4000; ++y) {
        for (int x = 0; x < 6000; ++x) {
          row[3 * x] = static_cast<char>((x * 255 / 5999) ^ (y & 15));
          row[3 * x + 1] = static_cast<char>((y * 255 / 3999) + ((x * 13 + y * 7) % 23));
          row[3 * x + 2] = static_cast<char>(((x / 40 + y / 40) % 2) ? 200 - (x + y) % 50 : 40 + (x * y) % 37);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
      }
    }
    if (std::system(("cjpeg -quality 90 -outfile " + jpg + " " + ppm).c_str()) != 0) std::abort();
    std::remove(ppm.c_str());
    std::fprintf(stderr, "large picture: %s\n", jpg.c_str());
    return ReadAll(jpg);
  }();
  return bytes;
}

const Bytes& BuiltinPicture() {
  static const Bytes bytes = [] {
    std::string here = __FILE__;  // .../bench/jpeg_bench.cpp
    std::string path = here.substr(0, here.rfind('/')) + "/../resources/BuiltinPicture.jpg";
    std::fprintf(stderr, "built-in picture: %s\n", path.c_str());
    return ReadAll(path);
  }();
  return bytes;
}

void FirstPaint(benchmark::State& state, const Bytes& file) {
  auto canvas = vcl::TCanvas::CreateImageCanvas(305, 377, vcl::clBtnFace);
  for (auto _ : state) {
    vcl::TJPEGImage picture;
    picture.LoadFromBytes(file.data(), file.size());
    picture.Draw(*canvas, vcl::TRect{0, 0, 305, 377});
    benchmark::DoNotOptimize(canvas->Pixel(150, 180));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

void BM_FirstPaint6000x4000(benchmark::State& state) { FirstPaint(state, LargePicture()); }
void BM_FirstPaintBuiltin(benchmark::State& state) { FirstPaint(state, BuiltinPicture()); }

// Load alone reads the header only.
void BM_Load6000x4000(benchmark::State& state) {
  const Bytes& file = LargePicture();
  for (auto _ : state) {
    vcl::TJPEGImage picture;
    picture.LoadFromBytes(file.data(), file.size());
    benchmark::DoNotOptimize(picture.Width());
  }
}

BENCHMARK(BM_FirstPaint6000x4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstPaintBuiltin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load6000x4000)->Unit(benchmark::kMicrosecond);

}  // namespace
