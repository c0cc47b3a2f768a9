#pragma once
// A canvas on a picture of its own that is written out as a PNG file: what the
// thumbnailer draws a picture into. Its code is in qt/ImageCanvas.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Canvas.h"

namespace vcl {

// What shows where the picture draws nothing.
enum class TImageBackground {
  Opaque,       // black, and the file has no alpha channel
  Transparent,  // nothing: the file keeps an alpha channel
};

class TImageCanvas : public TCanvas {
 public:
  // A canvas of width x height pixels; sides from 1 to MaxImageSide.
  static std::unique_ptr<TImageCanvas> Create(int width, int height, TImageBackground background);

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // The picture as a PNG stream: 8 bits a channel, with an alpha channel on
  // a transparent background, without one on an opaque one.
  virtual std::vector<std::uint8_t> PngBytes() const = 0;
  // Writes PngBytes() as a file, replacing what is there. A file that cannot
  // be made or written raises EFCreateError "Cannot create file "%s". %s" or
  // EWriteError "Stream write error", and leaves no file behind.
  void SaveToPngFile(const std::string& fileName) const;
};

inline constexpr int MaxImageSide = 4096;

}  // namespace vcl
