#pragma once
// Gradient fills: rectangles shaded from one edge to the other, and triangles
// shaded smoothly between the colours of their corners.
#include <QColor>
#include <QPointF>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/metafile/qt/PlaybackState.h"

namespace vcl::mf {

struct TGradientVertex {
  QPointF Point;  // logical
  QColor Color;
};

// Each pair names the upper-left and lower-right vertex of a rectangle, shaded
// from left to right, or from top to bottom when `vertical`. Pairs naming a
// vertex that does not exist are skipped.
void GradientRects(TPlaybackState& s, const std::vector<TGradientVertex>& vertices,
                   const std::vector<std::array<std::uint32_t, 2>>& rects, bool vertical);
// Each triple names the corners of a triangle. Only the part on the target is
// shaded, pixel by pixel, and a record's work is bounded: a file cannot make
// one record cost more than a few full repaints.
void GradientTriangles(TPlaybackState& s, const std::vector<TGradientVertex>& vertices,
                       const std::vector<std::array<std::uint32_t, 3>>& triangles);

}  // namespace vcl::mf
