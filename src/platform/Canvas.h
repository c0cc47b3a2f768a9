#pragma once
// The drawing surface that pictures draw into: the picture pane while it paints,
// or an image of its own (tests, benchmarks, fuzzing).
#include <cstdint>
#include <memory>

#include "platform/Graphics.h"

namespace vcl {

class TDib;
class TMetafileData;
struct TIconImage;

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  // A canvas on an image of its own, filled with `background`.
  static std::unique_ptr<TCanvas> CreateImageCanvas(int width, int height, TColor background);

  virtual void FillRect(const TRect& rect, TColor color) = 0;
  // The whole bitmap scaled into `dest` by dropping or repeating rows and
  // columns (no blending), the dropped ones treated as `mode` says; pixels are opaque.
  virtual void StretchDraw(const TRect& dest, const TDib& bitmap, TStretchMode mode) = 0;
  // An icon at its own size, through its mask (or by its alpha) as the
  // system's icon drawing does.
  virtual void DrawIcon(int x, int y, const TIconImage& icon) = 0;
  // Plays a metafile so that its frame fills `rect`, both ends inclusive, with
  // the metafile's own palette (if it has one) selected for the drawing.
  virtual void PlayEnhMetaFile(const TMetafileData& metafile, const TRect& rect) = 0;

  // 0xAARRGGBB of one pixel of an image canvas (tests); 0 elsewhere.
  virtual std::uint32_t Pixel(int x, int y) const = 0;
};

}  // namespace vcl
