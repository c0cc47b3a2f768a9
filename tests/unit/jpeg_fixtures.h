#pragma once
// Fixtures for the JPEG tests: pictures drawn here, encoded at test time by
// cjpeg/jpegtran (libjpeg-turbo-progs) or by libjpeg itself, and reference
// decodes by djpeg.
#include <cstdint>
#include <string>
#include <vector>

namespace jpegtest {

using Bytes = std::vector<std::uint8_t>;

// A folder of its own under /tmp, removed with everything in it.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);

// Runs a shell command; true when it exits with 0.
bool Run(const std::string& command);

// A w x h test picture (colour ramps, a disc, hard edges) as a PPM file, or as
// a PGM when `gray`.
void WriteTestPicture(const std::string& path, int width, int height, bool gray = false);

// cjpeg `options` applied to the test picture.
Bytes MakeJpeg(const TTempDir& dir, int width, int height, const std::string& options,
               bool gray = false);
// jpegtran `options` applied to a JPEG file.
Bytes Jpegtran(const TTempDir& dir, const Bytes& jpeg, const std::string& options);

// A decoded picture: 1 (grey) or 3 (red, green, blue) samples a pixel.
struct TPixels {
  int Width = 0, Height = 0, Channels = 0;
  Bytes Data;
  // 0xFFRRGGBB of one pixel.
  std::uint32_t ARGB(int x, int y) const;
};
// djpeg's decode of a JPEG file with `options` (output as PPM/PGM).
TPixels Djpeg(const TTempDir& dir, const Bytes& jpeg, const std::string& options);

// Encodes samples with libjpeg: `components` samples a pixel in `space`
// (a J_COLOR_SPACE value), quality 95, baseline.
Bytes EncodeWithLibjpeg(int width, int height, int components, int space, const Bytes& samples);

// Offset of the first marker `code` (FF code) in a JPEG file; npos if none.
std::size_t FindMarker(const Bytes& jpeg, std::uint8_t code);

}  // namespace jpegtest
