/*
 * Builds JPEG data for tests and decodes it again for comparison. The command-line helpers pass
 * data through files in the caller's temporary folder: input is written, a tool is run by the
 * shell, and its output is read back into memory before the helper returns. File names are fixed
 * per helper, so a repeated call in one folder overwrites the earlier files but not the bytes
 * already returned. A tool that exits with an error becomes a std::runtime_error carrying the
 * options. EncodeWithLibjpeg skips files and processes and compresses in memory.
 */
#include "unit/jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <jpeglib.h>

namespace jpegtest {

TTempDir::TTempDir() {
  // mkdtemp replaces the six X's in place, so the pattern has to be a writable array rather than a
  // pointer to a literal.
  char pattern[] = "/tmp/velmora-jpeg-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal through ec, which is ignored, so the
  // destructor does not throw for it.
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty vector, not an exception.
Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

void WriteTestPicture(const std::string& path, int width, int height, bool gray) {
  std::ofstream out(path, std::ios::binary);
  out << (gray ? "P5\n" : "P6\n") << width << ' ' << height << "\n255\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Ramps across and down, a bright disc and a dark bar: smooth areas and edges.
      int r = width > 1 ? x * 255 / (width - 1) : 128;
      // A single row would divide by zero here, so it gets the middle value 128; the red ramp
      // treats a single column the same way.
      int g = height > 1 ? y * 255 / (height - 1) : 128;
      int b = (x * 7 + y * 3) % 256;
      double dx = x - width * 0.6, dy = y - height * 0.4;
      if (std::sqrt(dx * dx + dy * dy) < std::min(width, height) * 0.25) r = g = b = 240;
      // Both bounds are exclusive integer quotients: width 100 darkens columns 21 to 24, while
      // width 14 leaves no column between 2 and 3.
      if (x > width / 5 && x < width / 4) r = g = b = 20;
      if (gray) {
        // The weights add up to 10, so the grey value stays within 0 to 255; the disc's 240 comes
        // out as 240 again.
        out.put(static_cast<char>((r * 3 + g * 5 + b * 2) / 10));
      } else {
        out.put(static_cast<char>(r));
        out.put(static_cast<char>(g));
        out.put(static_cast<char>(b));
      }
    }
  }
}

Bytes MakeJpeg(const TTempDir& dir, int width, int height, const std::string& options, bool gray) {
  std::string source = dir.File(gray ? "source.pgm" : "source.ppm");
  std::string target = dir.File("made.jpg");
  WriteTestPicture(source, width, height, gray);
  // The options go into the shell command unquoted, so one string can hold several switches.
  if (!Run("cjpeg " + options + " -outfile " + target + " " + source))
    throw std::runtime_error("cjpeg failed: " + options);
  return ReadFileBytes(target);
}

Bytes Jpegtran(const TTempDir& dir, const Bytes& jpeg, const std::string& options) {
  std::string source = dir.File("jpegtran-in.jpg"), target = dir.File("jpegtran-out.jpg");
  WriteFileBytes(source, jpeg);
  if (!Run("jpegtran " + options + " -outfile " + target + " " + source))
    throw std::runtime_error("jpegtran failed: " + options);
  return ReadFileBytes(target);
}

std::uint32_t TPixels::ARGB(int x, int y) const {
  // Rows are packed without padding. Widening y first keeps the offset out of int arithmetic; x
  // and y are not checked against the size.
  const std::uint8_t* p = Data.data() + (static_cast<std::size_t>(y) * Width + x) * Channels;
  std::uint32_t r = p[0], g = Channels == 3 ? p[1] : p[0], b = Channels == 3 ? p[2] : p[0];
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

TPixels Djpeg(const TTempDir& dir, const Bytes& jpeg, const std::string& options) {
  std::string source = dir.File("djpeg-in.jpg"), target = dir.File("djpeg-out.pnm");
  WriteFileBytes(source, jpeg);
  if (!Run("djpeg " + options + " -pnm -outfile " + target + " " + source))
    throw std::runtime_error("djpeg failed: " + options);
  Bytes file = ReadFileBytes(target);
  // "P5"/"P6", width, height, maxval, one whitespace byte, then the samples.
  std::string header(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
  std::istringstream in(header);
  std::string magic;
  int maxval = 0;
  TPixels pixels;
  in >> magic >> pixels.Width >> pixels.Height >> maxval;
  pixels.Channels = magic == "P5" ? 1 : 3;
  // After maxval is parsed the stream stands on the single whitespace byte that ends the header.
  // For "P6\n14 11\n255\n" tellg gives 12, so the samples start at 13.
  std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
  pixels.Data.assign(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
  if (pixels.Data.size() != static_cast<std::size_t>(pixels.Width) * pixels.Height * pixels.Channels)
    throw std::runtime_error("djpeg output has the wrong size");
  return pixels;
}

Bytes EncodeWithLibjpeg(int width, int height, int components, int space, const Bytes& samples) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);  // a test encoder of well-formed input: exit on error is fine
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The null buffer and zero size make libjpeg allocate the output itself and enlarge it as
  // needed.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = static_cast<J_COLOR_SPACE>(space);
  // The defaults depend on in_color_space, so that is set first; they also set a quality of their
  // own, so jpeg_set_quality has to follow.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() +
                                        static_cast<std::size_t>(cinfo.next_scanline) * width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Buffer and size are final only after jpeg_finish_compress. The bytes are copied here because
  // jpeg_destroy_compress does not release this buffer, which is freed separately below.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

std::size_t FindMarker(const Bytes& jpeg, std::uint8_t code) {
  // Comparing i + 1 with the size, rather than i with size - 1, keeps an empty vector from
  // wrapping around.
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
  return std::string::npos;
}

}  // namespace jpegtest
