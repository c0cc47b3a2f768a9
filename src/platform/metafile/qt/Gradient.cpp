/*
 * Paints gradient fills through the playback state's painter, working in two coordinate spaces.
 * For rectangles the logical transform is set on the painter and Qt interpolates a linear
 * gradient. Triangles are mapped to target pixels here, shaded into a temporary image and drawn
 * with the painter's transform reset. Both paths return early when the transform is not usable,
 * and otherwise keep their painter changes between save and restore.
 */
#include "platform/metafile/qt/Gradient.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vcl::mf {

namespace {

// Pixels one record may shade: some thirty times the picture pane.
constexpr std::int64_t PixelBudget = std::int64_t{4} << 20;

// A NaN passes through std::clamp unchanged, and casting it to int is undefined, so corners are
// tested before any bounds are taken.
bool Finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

}  // namespace

void GradientRects(TPlaybackState& s, const std::vector<TGradientVertex>& vertices,
                   const std::vector<std::array<std::uint32_t, 2>>& rects, bool vertical) {
  const QTransform t = s.LogicalToTarget();
  if (!TPlaybackState::Usable(t)) return;
  QPainter& painter = s.Painter();
  painter.save();
  s.SetPainterTransform(t);
  painter.setPen(Qt::NoPen);
  for (const auto& [upperLeft, lowerRight] : rects) {
    if (upperLeft >= vertices.size() || lowerRight >= vertices.size()) continue;
    const TGradientVertex& a = vertices[upperLeft];
    const TGradientVertex& b = vertices[lowerRight];
    // Normalizing lets swapped corners still fill, while the gradient keeps running from a to b.
    // With a at x 10 and b at x 0, the box spans 0 to 10 and a's colour stays on the right.
    const QRectF box = QRectF(a.Point, b.Point).normalized();
    if (box.isEmpty()) continue;
    // Shaded in logical space, so a turned or sheared mapping turns the bands too.
    QLinearGradient gradient(a.Point, vertical ? QPointF(a.Point.x(), b.Point.y()) : QPointF(b.Point.x(), a.Point.y()));
    gradient.setColorAt(0, a.Color);
    gradient.setColorAt(1, b.Color);
    painter.fillRect(box, gradient);
  }
  painter.restore();
}

void GradientTriangles(TPlaybackState& s, const std::vector<TGradientVertex>& vertices,
                       const std::vector<std::array<std::uint32_t, 3>>& triangles) {
  const QTransform t = s.LogicalToTarget();
  if (!TPlaybackState::Usable(t)) return;
  const QRect target = s.Target().toAlignedRect();
  // One budget serves all triangles of the call.
  std::int64_t budget = PixelBudget;
  QPainter& painter = s.Painter();
  painter.save();
  // The corners are mapped by t below, so a transform left on the painter would apply twice.
  s.ResetPainterTransform();
  for (const auto& corners : triangles) {
    if (corners[0] >= vertices.size() || corners[1] >= vertices.size() || corners[2] >= vertices.size()) continue;
    QPointF p[3];
    double red[3], green[3], blue[3];
    for (int i = 0; i < 3; ++i) {
      const TGradientVertex& v = vertices[corners[i]];
      p[i] = t.map(v.Point);
      red[i] = v.Color.red();
      green[i] = v.Color.green();
      blue[i] = v.Color.blue();
    }
    if (!Finite(p[0]) || !Finite(p[1]) || !Finite(p[2])) continue;
    // Twice the signed area; a triangle without area shades nothing.
    const double area = (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) - (p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
    // The weights below divide by this area.
    if (std::fabs(area) < 1e-9) continue;
    const QRectF bounds = QPolygonF({p[0], p[1], p[2]}).boundingRect();
    // Each edge is held to a million pixels either way before it becomes an
    // int: a triangle far off the target can lie beyond any int on either side.
    const auto edge = [](double v) { return std::clamp(v, -1e6, 1e6); };
    // QRect includes both corner points, so a span from 2.3 to 5.1 covers columns 2 to 6.
    const QRect box = target & QRect(QPoint(static_cast<int>(std::floor(edge(bounds.left()))),
                                            static_cast<int>(std::floor(edge(bounds.top())))),
                                     QPoint(static_cast<int>(std::ceil(edge(bounds.right()))),
                                            static_cast<int>(std::ceil(edge(bounds.bottom())))));
    if (box.isEmpty()) continue;
    // The clipped bounding box is charged, not the triangle's area, since the loops visit every
    // pixel of it. The charge comes before the image is allocated, and the first triangle to
    // overdraw the budget ends the record.
    budget -= std::int64_t{box.width()} * box.height();
    if (budget < 0) break;
    QImage shade(box.size(), QImage::Format_ARGB32_Premultiplied);
    shade.fill(Qt::transparent);
    for (int y = 0; y < box.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(shade.scanLine(y));
      const double py = box.top() + y + 0.5;
      for (int x = 0; x < box.width(); ++x) {
        const double px = box.left() + x + 0.5;
        // Barycentric weights of the pixel's centre; all at least 0 inside.
        const double w0 = ((p[1].x() - px) * (p[2].y() - py) - (p[2].x() - px) * (p[1].y() - py)) / area;
        const double w1 = ((p[2].x() - px) * (p[0].y() - py) - (p[0].x() - px) * (p[2].y() - py)) / area;
        // The weights sum to 1. Dividing by the signed area gives inside pixels positive weights
        // for either winding.
        const double w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        // Adding 0.5 rounds to nearest: weights 0.5, 0.25 and 0.25 over 255, 0 and 0 give 128.
        auto mix = [&](const double* part) {
          return std::clamp(static_cast<int>(w0 * part[0] + w1 * part[1] + w2 * part[2] + 0.5), 0, 255);
        };
        row[x] = qRgb(mix(red), mix(green), mix(blue));
      }
    }
    painter.drawImage(box.topLeft(), shade);
  }
  painter.restore();
}

}  // namespace vcl::mf
