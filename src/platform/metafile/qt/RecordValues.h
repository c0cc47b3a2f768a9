#pragma once
// The values records are made of (metafile/RecordFields.h), as Qt's types for
// drawing.
#include <QPointF>
#include <QRectF>
#include <vector>

#include "platform/metafile/RecordFields.h"

namespace vcl::mf {

inline QPointF PointOf(TPointL p) { return QPointF(p.X, p.Y); }
// The box of two corners, as the shape records give it (not normalised).
inline QRectF BoxOf(const TRectL& r) { return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)); }
inline std::vector<QPointF> PointsOf(const TPointList& list) {
  std::vector<QPointF> points;
  points.reserve(list.Count());
  for (std::size_t i = 0; i < list.Count(); ++i) points.push_back(PointOf(list[i]));
  return points;
}

}  // namespace vcl::mf
