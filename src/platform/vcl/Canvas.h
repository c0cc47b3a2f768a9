#pragma once
// The drawing surface that pictures draw into: the picture pane while it paints,
// or an image of its own (tests, benchmarks, fuzzing). An interface: the pane's
// canvas is qt/QtCanvas.cpp, the image's qt/ImageCanvas.cpp; the defaults below
// are in qt/QtCanvas.cpp too.
#include <cstdint>
#include <memory>

#include "platform/vcl/Graphics.h"

namespace vcl {

class TDib;
class TMetafileData;
struct TIconImage;

class TCanvas {
 public:
  virtual ~TCanvas() = default;

  // A canvas on an image of its own, filled with `background`: width x height
  // logical pixels, each `deviceScale` device pixels across, as on a screen
  // scaled by that much. Pixel() reads device pixels.
  static std::unique_ptr<TCanvas> CreateImageCanvas(int width, int height, TColor background,
                                                    double deviceScale = 1.0);

  virtual void FillRect(const TRect& rect, TColor color) = 0;
  // The whole bitmap scaled into the device pixels under `dest` by dropping or
  // repeating rows and columns (no blending), the dropped ones treated as
  // `mode` says; pixels are opaque.
  virtual void StretchDraw(const TRect& dest, const TDib& bitmap, TStretchMode mode) = 0;
  // An icon at its own size in logical pixels, through its mask (or by its
  // alpha) as the system's icon drawing does; each of its pixels repeated over
  // the device pixels it covers.
  virtual void DrawIcon(int x, int y, const TIconImage& icon) = 0;
  // Plays a metafile at the device's resolution so that its frame fills
  // `rect`, both ends inclusive, with the metafile's own palette (if it has
  // one) selected for the drawing.
  virtual void PlayEnhMetaFile(const TMetafileData& metafile, const TRect& rect) = 0;

  // 0xAARRGGBB of one pixel of an image canvas (tests); 0 elsewhere.
  virtual std::uint32_t Pixel(int x, int y) const = 0;

  // What a picture drawn elsewhere and copied in needs to look as if drawn
  // here: device pixels per logical pixel, and the colour (0x00BBGGRR) that
  // shows where a picture draws nothing.
  virtual double DeviceScale() const { return 1.0; }
  virtual TColor Background() const { return ColorToRGB(clWindow); }
  // Copies a 32-bit bitmap of exactly the device pixels under `rect` (as a
  // canvas of rect's size at DeviceScale() has them) to their place, pixel
  // for pixel.
  virtual void DrawDevicePixels(const TRect& rect, const TDib& pixels) {
    StretchDraw(rect, pixels, TStretchMode::ColorOnColor);
  }
  // An image canvas's device pixels as a 32-bit bitmap; empty elsewhere.
  virtual TDib DevicePixels() const;
};

}  // namespace vcl
