// Load and first paint of a 5 MB enhanced metafile with many records of the
// kinds drawing programs write (shapes, poly-lines, text, object churn,
// clipping, a bitmap), played into the pane's 305 x 377 pixels. No program on
// this machine reads enhanced metafiles, so there is no peer in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "picture/Metafile.h"
#include "platform/system/Streams.h"
#include "platform/vcl/Canvas.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends all 32 bits, lowest byte first.
void Put(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Record(Bytes& out, std::uint32_t type, std::initializer_list<std::uint32_t> fields) {
  Put(out, type);
  // The size counts the type and size words too, so a record without fields says 8 and one with
  // four fields says 24.
  Put(out, static_cast<std::uint32_t>(8 + 4 * fields.size()));
  for (std::uint32_t f : fields) Put(out, f);
}

// Logical units of 0.1 pixel on a frame of 305 x 377 reference pixels.
Bytes LargeMetafile(std::size_t targetBytes) {
  Bytes body;
  Record(body, 17, {8});                  // anisotropic
  // 3050 logical units span 305 pixels, ten to a pixel.
  Record(body, 9, {3050, 3770});          // window extent
  Record(body, 11, {305, 377});           // viewport extent
  std::uint32_t seed = 12345;
  // The fixed seed gives the same file on every run. Multiplication wraps at 32 bits, and the
  // shift drops the low bits, which repeat soonest.
  auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 8) % 3000; };
  int i = 0;
  while (body.size() < targetBytes) {
    // Brushes use slots 1 to 8 and pens 9 to 12, all below the 16 the header declares. Slot 0
    // stands for the metafile itself and is not used.
    const std::uint32_t slot = 1 + i % 8, color = (seed & 0xFFFFFF);
    Record(body, 39, {slot, static_cast<std::uint32_t>(i % 7 == 0 ? 2 : 0), color, static_cast<std::uint32_t>(i % 6)});
    Record(body, 37, {slot});
    Record(body, 38, {9 + slot % 4, static_cast<std::uint32_t>(i % 3), static_cast<std::uint32_t>(i % 20), 0, ~color & 0xFFFFFF});
    Record(body, 37, {9 + slot % 4});
    const std::uint32_t x = next(), y = next();
    switch (i % 6) {
      case 0: Record(body, 43, {x, y, x + 200, y + 150}); break;
      case 1: Record(body, 42, {x, y, x + 300, y + 100}); break;
      case 2: {
        Put(body, 87);  // a 16-bit poly-line of 40 points
        // 8 bytes of type and size, 20 of bounds and count, then 4 per point: 188 in all. Each
        // point packs x in the low half and y in the high half; x = 100, y = 200 gives (110, 260)
        // at k = 1.
        Put(body, 8 + 20 + 40 * 4);
        for (int k = 0; k < 4; ++k) Put(body, 0);
        Put(body, 40);
        for (int k = 0; k < 40; ++k) Put(body, ((x + 10 * k) & 0xFFFF) | (((y + (k % 2) * 60) & 0xFFFF) << 16));
        break;
      }
      case 3: Record(body, 44, {x, y, x + 250, y + 250, 40, 40}); break;
      case 4: {
        const char16_t text[] = u"Velmora draws";
        const std::uint32_t n = 13;
        Put(body, 84);
        // The fixed part takes 76 bytes, which is also the string's offset from the record's
        // start. The 13 characters take 26 bytes, and two zeros pad them to 28, keeping the record
        // a multiple of four.
        Put(body, 76 + 28);
        for (int k = 0; k < 4; ++k) Put(body, 0);
        Put(body, 1); Put(body, 0x3F800000); Put(body, 0x3F800000);
        Put(body, x); Put(body, y); Put(body, n); Put(body, 76); Put(body, 0);
        for (int k = 0; k < 4; ++k) Put(body, 0);
        Put(body, 0);
        for (std::uint32_t k = 0; k < n; ++k) body.push_back(static_cast<std::uint8_t>(text[k])), body.push_back(0);
        body.push_back(0); body.push_back(0);
        break;
      }
      case 5:
        // The clip stops 100 units short of the pie's box on the right and bottom, so it really
        // cuts. Restoring with -1 returns to the latest saved state; otherwise the clip would
        // narrow all later shapes.
        Record(body, 33, {});
        Record(body, 30, {x, y, x + 400, y + 400});
        Record(body, 47, {x, y, x + 500, y + 500, x, y + 250, x + 250, y});
        Record(body, 34, {0xFFFFFFFF});
        break;
    }
    // Only the brush is deleted, while still selected; a pen's slot is simply created again four
    // rounds later.
    Record(body, 40, {slot});
    ++i;
  }
  Bytes out;
  // The header holds the whole file's size, so the body is built first; 108 is the header and 20
  // the closing record.
  const std::uint32_t size = static_cast<std::uint32_t>(108 + body.size() + 20);
  // The frame is in 0.01 mm and the device has 1000 pixels over 250 mm, so 7625 is 76.25 mm or 305
  // pixels, and 9425 is 377.
  for (std::uint32_t v : {1u, 108u, 0u, 0u, 305u, 377u, 0u, 0u, 7625u, 9425u, 0x464D4520u, 0x10000u, size,
                          static_cast<std::uint32_t>(i * 6), 16u, 0u, 0u, 0u, 1000u, 1000u, 250u, 250u, 0u, 0u,
                          0u, 250000u, 250000u})
    Put(out, v);
  out[56] = 16; out[57] = 0; out[58] = 0; out[59] = 0;  // object slots, reserved
  out.insert(out.end(), body.begin(), body.end());
  // The last word repeats the record's size, as the format asks of its closing record.
  for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put(out, v);
  return out;
}

void BM_MetafileLoadAndFirstPaint(benchmark::State& state) {
  static const Bytes bytes = LargeMetafile(5 * 1024 * 1024);
  for (auto _ : state) {
    vcl::TMetafile picture;
    vcl::TMemoryStream stream(bytes.data(), bytes.size());
    picture.LoadFromStream(stream);
    // The canvas is made inside the loop, so its creation counts in the time and each round paints
    // on fresh white.
    auto canvas = vcl::TCanvas::CreateImageCanvas(305, 377, vcl::clWhite);
    picture.Draw(*canvas, {0, 0, 305, 377});
    benchmark::DoNotOptimize(canvas->Pixel(150, 150));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MetafileLoadAndFirstPaint)->Unit(benchmark::kMillisecond);

// Generates the same bytes as the benchmark above, so the gap between the two times is the canvas
// and the playing of the records.
void BM_MetafileLoadOnly(benchmark::State& state) {
  static const Bytes bytes = LargeMetafile(5 * 1024 * 1024);
  for (auto _ : state) {
    vcl::TMetafile picture;
    vcl::TMemoryStream stream(bytes.data(), bytes.size());
    picture.LoadFromStream(stream);
    benchmark::DoNotOptimize(picture.Width());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MetafileLoadOnly)->Unit(benchmark::kMillisecond);

}  // namespace
