// Load and first paint of an icon file with 256 images: reading keeps the
// bytes, the first paint reads the directory, chooses one image and makes it.
// The peer is Qt's own icon reader decoding the same bytes into one image.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <vector>

#include "picture/Icon.h"
#include "picture/IconDirectory.h"
#include "platform/vcl/Canvas.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits, low byte first, as icon files store them. Higher bits are dropped,
// which Put32 relies on for its upper half.
void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A bitmap image: info header, colour table, colour bits and mask.
Bytes BitmapImage(int size, int bpp, int seed) {
  Bytes out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  // The header's height counts the colour rows and the mask rows together, so a 16-pixel image
  // says 32.
  Put32(out, static_cast<std::uint32_t>(2 * size));
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(bpp));
  // The fields so far take 16 bytes; 24 zeros fill the header to the 40 bytes it declares. Zero
  // colours used means a full table, so 2^bpp entries must follow for depths up to 8.
  out.resize(out.size() + 24, 0);
  if (bpp <= 8)
    for (int i = 0; i < (1 << bpp); ++i) Put32(out, static_cast<std::uint32_t>(i * 0x010305 + seed));
  // Rows are padded to whole 4-byte units: 24 pixels at 1 bit need 3 bytes but take (24 + 31) / 32
  // * 4 = 4, and a mask row of 48 pixels takes 8, not 6.
  const std::size_t colourRow = (static_cast<std::size_t>(size) * bpp + 31) / 32 * 4;
  const std::size_t maskRow = (static_cast<std::size_t>(size) + 31) / 32 * 4;
  for (int y = 0; y < size; ++y)
    for (std::size_t i = 0; i < colourRow; ++i)
      out.push_back(static_cast<std::uint8_t>(i * 7 + y * 3 + seed));
  for (int y = 0; y < size; ++y)
    for (std::size_t i = 0; i < maskRow; ++i) out.push_back(static_cast<std::uint8_t>((y & 1) ? 0x0F : 0));
  return out;
}

Bytes PngImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.setPixel(x, y, qRgba(x, y, x ^ y, (x + y) & 0xFF));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(bytes.begin(), bytes.end());
}

// 256 entries of every usual size (256 as PNG) and depth.
Bytes MixedIconFile() {
  // A directory entry has one byte per side, so 256 is written as 0.
  const int sizes[] = {16, 24, 32, 48, 64, 0};
  const int depths[] = {1, 4, 8, 24, 32};
  std::vector<std::pair<Bytes, std::uint8_t>> images;
  std::vector<int> colours;
  // The size changes at each step and the depth at every sixth, so 30 steps cover each pairing: i
  // = 8 gives 32 pixels at 4 bits. The seed i varies the bitmaps; the PNG images repeat the same
  // bytes.
  for (int i = 0; images.size() < 256; ++i) {
    const int size = sizes[i % 6], bpp = depths[(i / 6) % 5];
    images.push_back({size == 0 ? PngImage(256) : BitmapImage(size, bpp, i), static_cast<std::uint8_t>(size)});
    colours.push_back(bpp <= 8 ? (1 << bpp) : 0);
  }
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(images.size()));
  // Images start after the 6-byte header and 16 bytes per entry, at 4102 for 256 images. The
  // first, 16 pixels at 1 bit, takes 40 + 8 + 64 + 64 = 176 bytes, so the second starts at 4278.
  // The data below must therefore be appended in entry order.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(images[i].second);
    out.push_back(images[i].second);
    Put16(out, static_cast<std::uint32_t>(colours[i]));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(images[i].first.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].first.size());
  }
  for (const auto& image : images) out.insert(out.end(), image.first.begin(), image.first.end());
  return out;
}

// 256 entries of 256 x 256 that all point at one PNG image: the last one is
// chosen, so the first paint decodes and scales a full-size PNG.
Bytes SharedPngIconFile() {
  const Bytes png = PngImage(256);
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 256);
  const std::uint32_t offset = 6 + 16 * 256;
  for (int i = 0; i < 256; ++i) {
    out.push_back(0);  // 256 x 256
    out.push_back(0);
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(png.size()));
    Put32(out, offset);
  }
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

const Bytes& IconFile() {
  // Built on the first call and then shared, so the icon benchmark and the Qt one read identical
  // bytes.
  static const Bytes file = MixedIconFile();
  return file;
}

void LoadAndFirstPaint(benchmark::State& state, const Bytes& file) {
  auto canvas = vcl::TCanvas::CreateImageCanvas(305, 377, vcl::clBtnFace);
  for (auto _ : state) {
    // A new icon each round, so nothing decoded in one round can serve the next; the canvas is
    // made once, outside the timing.
    vcl::TIcon icon;
    vcl::TMemoryStream stream(file.data(), file.size());
    icon.LoadFromStream(stream);
    icon.Draw(*canvas, {0, 0, 305, 377});
    benchmark::DoNotOptimize(canvas->Pixel(16, 16));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
  state.counters["file_kB"] = static_cast<double>(file.size()) / 1024.0;
}
void BM_IconLoadAndFirstPaint(benchmark::State& state) { LoadAndFirstPaint(state, IconFile()); }
BENCHMARK(BM_IconLoadAndFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_IconLoadAndFirstPaintPng256(benchmark::State& state) {
  static const Bytes file = SharedPngIconFile();
  LoadAndFirstPaint(state, file);
}
BENCHMARK(BM_IconLoadAndFirstPaintPng256)->Unit(benchmark::kMicrosecond);

// Qt's icon reader on the same bytes, reading the image the pane shows.
void BM_QtIconReaderSameFile(benchmark::State& state) {
  const Bytes& file = IconFile();
  const auto entries = vcl::ReadIconDirectory(file.data(), file.size());
  // Chosen once before the loop, so the peer's time holds no choosing, only the jump to that image
  // and its decoding.
  const int chosen = static_cast<int>(vcl::ChooseIconImage(*entries, vcl::TIconChoiceRules{}));
  // Wraps the bytes without copying them, so the file must outlive this array; the static in
  // IconFile does.
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                                   static_cast<qsizetype>(file.size()));
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ICO");
    reader.jumpToImage(chosen);
    QImage image = reader.read();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_QtIconReaderSameFile)->Unit(benchmark::kMicrosecond);

}  // namespace
