#pragma once
// Loads metafile bytes through the picture kind and draws them into an image
// of the pane's size, as the pane does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "picture/Metafile.h"
#include "platform/system/Streams.h"
#include "platform/vcl/Canvas.h"

namespace mftest {

constexpr int PaneWidth = 305, PaneHeight = 377;
// The pane's background in these tests, 0x00BBGGRR.
constexpr std::uint32_t Background = 0x00C8C8C8;

inline std::unique_ptr<vcl::TMetafile> Load(const std::vector<std::uint8_t>& bytes) {
  auto picture = std::make_unique<vcl::TMetafile>();
  vcl::TMemoryStream stream(bytes.data(), bytes.size());
  picture->LoadFromStream(stream);
  return picture;
}

inline std::unique_ptr<vcl::TCanvas> Render(const std::vector<std::uint8_t>& bytes, int width = PaneWidth,
                                            int height = PaneHeight) {
  auto picture = Load(bytes);
  auto canvas = vcl::TCanvas::CreateImageCanvas(width, height, Background);
  picture->Draw(*canvas, {0, 0, width, height});
  return canvas;
}

// Whether a pixel (0xAARRGGBB) is within `tolerance` per channel of 0x00BBGGRR.
inline bool Near(std::uint32_t pixel, std::uint32_t bgr, int tolerance = 8) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return std::abs(r - static_cast<int>(bgr & 0xFF)) <= tolerance &&
         std::abs(g - static_cast<int>((bgr >> 8) & 0xFF)) <= tolerance &&
         std::abs(b - static_cast<int>((bgr >> 16) & 0xFF)) <= tolerance;
}

// How many pixels of a block are near a colour.
inline int CountNear(const vcl::TCanvas& canvas, int x0, int y0, int x1, int y1, std::uint32_t bgr,
                     int tolerance = 8) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += Near(canvas.Pixel(x, y), bgr, tolerance);
  return n;
}

}  // namespace mftest

#define EXPECT_COLOR(canvas, x, y, bgr) \
  EXPECT_TRUE(mftest::Near((canvas).Pixel(x, y), bgr)) \
      << "pixel (" << (x) << ", " << (y) << ") is " << std::hex << (canvas).Pixel(x, y) << ", expected BGR " << (bgr)
