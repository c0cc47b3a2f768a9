#include "platform/metafile/qt/Drawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/metafile/qt/ShrunkImage.h"

namespace vcl::mf {

namespace {

constexpr double Pi = 3.14159265358979323846;

// How long a vector of length one in logical units becomes in target pixels.
double AxisScale(const QTransform& t, QPointF axis) {
  QPointF v = t.map(axis) - t.map(QPointF(0, 0));
  return std::hypot(v.x(), v.y());
}
double AreaScale(const QTransform& t) { return std::sqrt(std::fabs(t.determinant())); }

bool Finite(const QRectF& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
         std::isfinite(r.height());
}

// GDI's 8 x 8 hatches in the brush colour, over the background colour when the
// background mode is opaque.
QBrush HatchBrush(const TPlaybackState& s, const TBrush& brush) {
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  tile.fill(s.Dc.BkMode == gdi::BkOpaque ? s.ColorRef(s.Dc.BkColor) : QColor(Qt::transparent));
  const QRgb ink = s.ColorRef(brush.Color).rgb();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (brush.Hatch) {
        case gdi::HatchHorizontal: on = y == 3; break;
        case gdi::HatchVertical: on = x == 3; break;
        case gdi::HatchForwardDiagonal: on = x == y; break;
        case gdi::HatchBackwardDiagonal: on = x + y == 7; break;
        case gdi::HatchCross: on = x == 3 || y == 3; break;
        case gdi::HatchDiagonalCross: on = x == y || x + y == 7; break;
        default: on = true; break;
      }
      if (on) tile.setPixel(x, y, ink);
    }
  }
  return QBrush(tile);
}

// A monochrome pattern in the colours of the moment: 0 pixels in the text
// colour, 1 pixels in the background colour, whatever the background mode.
QBrush MonochromeBrush(const TPlaybackState& s, const QImage& pattern) {
  QImage tile = pattern;
  tile.setColorTable({s.ColorRef(s.Dc.TextColor).rgb(), s.ColorRef(s.Dc.BkColor).rgb()});
  // A one-bit texture would be taken as a stencil in the brush's own colour.
  return QBrush(tile.convertToFormat(QImage::Format_RGB32));
}

// A hatch or pattern starting at the brush origin, in target pixels.
QBrush FromOrigin(const TPlaybackState& s, QBrush brush) {
  const QPointF origin = s.ToTarget().map(s.Dc.BrushOrigin);
  if (std::fabs(origin.x()) < 1e6 && std::fabs(origin.y()) < 1e6)  // false for what is not finite
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
  return brush;
}

QBrush MakeBrush(const TPlaybackState& s, const TBrush& brush) {
  switch (brush.Style) {
    case gdi::BrushNull: return Qt::NoBrush;
    case gdi::BrushHatched: return FromOrigin(s, HatchBrush(s, brush));
    case gdi::BrushPattern:
    case gdi::BrushDibPattern:
    case gdi::BrushDibPatternPt:
      if (brush.Pattern && !brush.Pattern->isNull())
        return FromOrigin(s, brush.Monochrome ? MonochromeBrush(s, *brush.Pattern) : QBrush(*brush.Pattern));
      return QBrush(s.ColorRef(brush.Color));
    default: return QBrush(s.ColorRef(brush.Color));
  }
}

// A dash pattern so fine that it would take this many dashes is drawn solid,
// so that a tiny pattern on a huge figure cannot take minutes.
constexpr double MaxDashes = 100000;

// The pen for a figure whose control points span `bounds` in target pixels.
QPen MakePen(const TPlaybackState& s, double scale, const QRectF& bounds, int elements) {
  const TPen& p = s.Dc.Pen;
  const std::uint32_t style = p.Style & gdi::PenStyleMask;
  if (style == gdi::PenNull) return Qt::NoPen;
  const bool cosmetic = p.Extended ? (p.Style & gdi::PenGeometric) == 0 : p.Width <= 0;
  double width = cosmetic ? 1.0 : p.Width * scale;
  if (!std::isfinite(width) || width < 1) width = 1;
  width = std::min(width, 32767.0);
  QPen pen(s.ColorRef(p.Color));
  if (s.Dc.Rop2 == gdi::Rop2Black) pen.setColor(Qt::black);
  if (s.Dc.Rop2 == gdi::Rop2White) pen.setColor(Qt::white);
  const bool thin = width < 1.5;
  pen.setWidthF(thin ? 0 : width);  // width 0: Qt's one-pixel line
  if (p.Extended) {
    switch (p.Style & gdi::PenEndCapMask) {
      case gdi::PenEndCapSquare: pen.setCapStyle(Qt::SquareCap); break;
      case gdi::PenEndCapFlat: pen.setCapStyle(Qt::FlatCap); break;
      default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (p.Style & gdi::PenJoinMask) {
      case gdi::PenJoinBevel: pen.setJoinStyle(Qt::BevelJoin); break;
      case gdi::PenJoinMiter:
        // Qt's SVG miter is the system's: bevelled, not cut, past a limit
        // counted in the same pen widths from the inner corner to the tip.
        pen.setJoinStyle(Qt::SvgMiterJoin);
        pen.setMiterLimit(s.Dc.MiterLimit);
        break;
      default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
  } else {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  // Pens of the old kind lose their style when wider than a pixel.
  if (!p.Extended && !thin) return pen;

  // Dash and gap lengths in target pixels.
  QList<qreal> dashes;
  switch (style) {
    case gdi::PenDash: dashes = {18, 6}; break;
    case gdi::PenDot: dashes = {3, 3}; break;
    case gdi::PenDashDot: dashes = {9, 6, 3, 6}; break;
    case gdi::PenDashDotDot: dashes = {9, 3, 3, 3, 3, 3}; break;
    case gdi::PenAlternate: dashes = {1, 1}; break;
    case gdi::PenUserStyle:
      for (double entry : p.UserStyle) dashes.append(cosmetic ? entry : entry * scale);
      break;
    default: return pen;
  }
  if (!cosmetic && style != gdi::PenUserStyle)
    for (qreal& d : dashes) d *= width / 3;
  double total = 0;
  for (qreal d : dashes) {
    if (!std::isfinite(d) || d < 0) return pen;
    total += d;
  }
  if (dashes.size() % 2 != 0 || total < 1) return pen;
  const double length = (bounds.width() + bounds.height()) * std::max(elements, 1);
  if (length / total > MaxDashes) return pen;
  // Qt counts dash lengths in pen widths.
  const double unit = thin ? 1.0 : width;
  for (qreal& d : dashes) d = std::max<qreal>(d / unit, 1e-3);
  pen.setDashPattern(dashes);
  return pen;
}

// Each binary raster operation as Qt's raster operation of the same logic;
// black and white are drawn as those colours instead (MakePen, DrawTargetPath).
void SetRop2(TPlaybackState& s) {
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  switch (s.Dc.Rop2) {
    case gdi::Rop2NotMergePen: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case gdi::Rop2MaskNotPen: mode = QPainter::RasterOp_NotSourceAndDestination; break;
    case gdi::Rop2NotCopyPen: mode = QPainter::RasterOp_NotSource; break;
    case gdi::Rop2MaskPenNot: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case gdi::Rop2Not: mode = QPainter::RasterOp_NotDestination; break;
    case gdi::Rop2XorPen: mode = QPainter::RasterOp_SourceXorDestination; break;
    case gdi::Rop2NotMaskPen: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case gdi::Rop2MaskPen: mode = QPainter::RasterOp_SourceAndDestination; break;
    case gdi::Rop2NotXorPen: mode = QPainter::RasterOp_NotSourceXorDestination; break;
    case gdi::Rop2MergeNotPen: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    case gdi::Rop2MergePenNot: mode = QPainter::RasterOp_SourceOrNotDestination; break;
    case gdi::Rop2MergePen: mode = QPainter::RasterOp_SourceOrDestination; break;
    default: break;
  }
  s.Painter().setCompositionMode(mode);
}

// Fills and/or strokes a path given in target pixels.
void DrawTargetPath(TPlaybackState& s, const QPainterPath& path, TPathUse use, double scale) {
  const bool fill = use != TPathUse::Stroke, stroke = use != TPathUse::Fill;
  if (s.Dc.Rop2 == gdi::Rop2Nop || path.isEmpty()) return;
  const QRectF bounds = path.controlPointRect();
  if (!Finite(bounds)) return;
  QPainter& painter = s.Painter();
  s.ResetPainterTransform();
  SetRop2(s);
  painter.setPen(stroke ? MakePen(s, scale, bounds, path.elementCount()) : QPen(Qt::NoPen));
  QBrush brush = fill ? MakeBrush(s, s.Dc.Brush) : QBrush(Qt::NoBrush);
  if (fill && s.Dc.Rop2 == gdi::Rop2Black) brush = QBrush(Qt::black);
  if (fill && s.Dc.Rop2 == gdi::Rop2White) brush = QBrush(Qt::white);
  painter.setBrush(brush);
  painter.drawPath(path);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QRegion RegionFromPath(const TPlaybackState& s, const QPainterPath& path) {
  if (path.isEmpty() || !Finite(path.controlPointRect())) return QRegion();
  return s.RegionFromPolygon(path.toFillPolygon(), path.fillRule());
}

// Degrees of the point on the ellipse's parameter circle, counter-clockwise as seen.
double EllipseAngle(const QRectF& box, QPointF p) {
  const QPointF c = box.center();
  double rx = box.width() / 2, ry = box.height() / 2;
  if (rx == 0 || ry == 0) return 0;
  return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / Pi;
}

// The font's own advances widened by the justification in force, in target
// pixels: CharExtra after every character, and the break extra (rounded to
// whole pixels, as the system rounds it) shared among BreakCount spaces, each
// space taking its share. Empty when there is nothing to add. Text that gives
// its own advances keeps them: the system adds no justification to those.
std::vector<double> JustifiedAdvances(const TPlaybackState& s, const QString& text, const QFontMetricsF& metrics,
                                      double xs) {
  const double charExtra = s.Dc.CharExtra * xs;
  const double breakExtra = s.Dc.BreakCount > 0 ? std::round(s.Dc.BreakExtra * xs) / s.Dc.BreakCount : 0;
  if (charExtra == 0 && breakExtra == 0) return {};
  std::vector<double> advances;
  advances.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar c : text)
    advances.push_back(metrics.horizontalAdvance(c) + charExtra + (c == u' ' ? breakExtra : 0));
  return advances;
}

// Where the image lands upright on fewer target pixels than it has, its
// pixels merge as the stretching mode says (ShrunkByMode); `m` keeps mapping
// the merged image where the whole one went.
void ShrinkByStretchMode(const TPlaybackState& s, QImage& image, QTransform& m) {
  if (s.Dc.StretchMode == gdi::StretchDeleteScans || m.type() > QTransform::TxScale) return;
  const double w = std::fabs(m.m11()) * image.width(), h = std::fabs(m.m22()) * image.height();
  const QSize size(static_cast<int>(std::clamp(std::ceil(w), 1.0, static_cast<double>(image.width()))),
                   static_cast<int>(std::clamp(std::ceil(h), 1.0, static_cast<double>(image.height()))));
  std::optional<QImage> shrunk = ShrunkByMode(image, size, s.Dc.StretchMode);
  if (!shrunk) return;
  m = QTransform::fromScale(static_cast<double>(image.width()) / size.width(),
                            static_cast<double>(image.height()) / size.height()) * m;
  image = std::move(*shrunk);
}

}  // namespace

void DrawFigure(TPlaybackState& s, const QPainterPath& logical, TFigureKind kind) {
  const QTransform t = s.LogicalToTarget();
  if (!TPlaybackState::Usable(t)) return;
  QPainterPath mapped = t.map(logical);
  mapped.setFillRule(logical.fillRule());
  if (s.PathOpen) {
    s.Path.addPath(mapped);
    s.FigureOpen = false;
    return;
  }
  DrawTargetPath(s, mapped, kind == TFigureKind::Closed ? TPathUse::StrokeAndFill : TPathUse::Stroke, AreaScale(t));
}

void ContinueFigure(TPlaybackState& s, const QPainterPath& tail) {
  if (tail.elementCount() == 0) return;
  const QTransform t = s.LogicalToTarget();
  s.Dc.Position = tail.currentPosition();
  if (!TPlaybackState::Usable(t)) return;
  if (!s.PathOpen) {
    DrawTargetPath(s, t.map(tail), TPathUse::Stroke, AreaScale(t));
    return;
  }
  for (int i = 0; i < tail.elementCount(); ++i) {
    const QPainterPath::Element& e = tail.elementAt(i);
    const QPointF p = t.map(QPointF(e.x, e.y));
    if (e.type == QPainterPath::MoveToElement) {
      if (i > 0 || !s.FigureOpen) s.Path.moveTo(p);
      s.FigureOpen = true;
    } else if (e.type == QPainterPath::LineToElement) {
      s.Path.lineTo(p);
    } else if (e.type == QPainterPath::CurveToElement && i + 2 < tail.elementCount()) {
      const QPainterPath::Element& c2 = tail.elementAt(i + 1);
      const QPainterPath::Element& end = tail.elementAt(i + 2);
      s.Path.cubicTo(p, t.map(QPointF(c2.x, c2.y)), t.map(QPointF(end.x, end.y)));
      i += 2;
    }
  }
}

void CloseFigure(TPlaybackState& s) {
  if (s.PathOpen) {
    s.Path.closeSubpath();
    s.FigureOpen = false;
  }
}

void MoveTo(TPlaybackState& s, QPointF logical) {
  s.Dc.Position = logical;
  s.FigureOpen = false;
}

void LineTo(TPlaybackState& s, QPointF logical) {
  QPainterPath tail(s.Dc.Position);
  tail.lineTo(logical);
  ContinueFigure(s, tail);
}

void DrawRectangle(TPlaybackState& s, const QRectF& logical) {
  QPainterPath path;
  path.addRect(logical.normalized());
  DrawFigure(s, path, TFigureKind::Closed);
}

void FlattenPath(TPlaybackState& s) {
  if (s.PathOpen) return;
  QPainterPath lines;
  for (const QPolygonF& figure : s.Path.toSubpathPolygons()) lines.addPolygon(figure);
  s.Path = lines;
}

void WidenPath(TPlaybackState& s) {
  if (s.PathOpen || s.Path.isEmpty() || !Finite(s.Path.controlPointRect())) return;
  const QTransform t = s.LogicalToTarget();
  const double scale = TPlaybackState::Usable(t) ? AreaScale(t) : 1.0;
  QPen pen = MakePen(s, scale, s.Path.controlPointRect(), s.Path.elementCount());
  if (pen.style() == Qt::NoPen) return;
  if (pen.widthF() < 1) pen.setWidthF(1);  // Qt's one-pixel line is one pixel wide here
  // The outline of the stroke, its overlaps merged, so that either fill rule fills all of it.
  s.Path = QPainterPathStroker(pen).createStroke(s.Path).simplified();
}

void UsePath(TPlaybackState& s, TPathUse use) {
  if (s.PathOpen) return;  // only a finished path can be used
  QPainterPath path = s.Path;
  s.Path = QPainterPath();
  path.setFillRule(s.PolyFillRule());
  const QTransform t = s.LogicalToTarget();
  const double scale = TPlaybackState::Usable(t) ? AreaScale(t) : 1.0;
  DrawTargetPath(s, path, use, scale);
}

QPainterPath EllipsePath(const QRectF& box) {
  QPainterPath path;
  path.addEllipse(box.normalized());
  return path;
}

QPainterPath RoundRectPath(const QRectF& box, double cornerWidth, double cornerHeight) {
  QPainterPath path;
  QRectF r = box.normalized();
  double rx = std::min(std::fabs(cornerWidth) / 2, r.width() / 2);
  double ry = std::min(std::fabs(cornerHeight) / 2, r.height() / 2);
  path.addRoundedRect(r, rx, ry, Qt::AbsoluteSize);
  return path;
}

QPainterPath ArcPath(const TPlaybackState& s, const QRectF& rawBox, QPointF start, QPointF end, TArcKind kind) {
  const QRectF box = rawBox.normalized();
  const double a0 = EllipseAngle(box, start), a1 = EllipseAngle(box, end);
  double sweep = a1 - a0;
  if (s.Dc.ArcDirection == gdi::ArcClockwise) {
    while (sweep >= 0) sweep -= 360;
  } else {
    while (sweep <= 0) sweep += 360;
  }
  QPainterPath path;
  if (kind == TArcKind::Pie) {
    path.moveTo(box.center());
    path.arcTo(box, a0, sweep);
    path.closeSubpath();
  } else {
    path.arcMoveTo(box, a0);
    path.arcTo(box, a0, sweep);
    if (kind == TArcKind::Chord) path.closeSubpath();
  }
  return path;
}

QPainterPath PolyPath(const std::vector<QPointF>& points, TFigureKind kind, Qt::FillRule rule) {
  QPainterPath path;
  path.setFillRule(rule);
  if (points.empty()) return path;
  path.moveTo(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  if (kind == TFigureKind::Closed) path.closeSubpath();
  return path;
}

QPainterPath BezierPath(const std::vector<QPointF>& points) {
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points[0]);
  for (std::size_t i = 1; i + 2 < points.size(); i += 3) path.cubicTo(points[i], points[i + 1], points[i + 2]);
  return path;
}

void DrawTextRun(TPlaybackState& s, const TTextRun& run) {
  const TFont& f = s.Dc.Font;
  const QTransform t = s.LogicalToTarget();
  if (!TPlaybackState::Usable(t)) return;
  const bool updateCp = (s.Dc.TextAlign & gdi::AlignUpdateCp) != 0;
  const QPointF reference = updateCp ? s.Dc.Position : run.Reference;
  const QPointF origin = t.map(reference);
  const double xs = AxisScale(t, {1, 0}), ys = AxisScale(t, {0, 1});
  const bool whole = run.Glyphs == TGlyphMapping::Whole;

  // The text is laid out in glyph units, which the font's pixel size counts:
  // target pixels for upright text; for text that takes the whole mapping,
  // logical units times the vertical scale, mapped on to the target below.
  // `along` is how many glyph units a logical unit along the baseline makes.
  const double along = whole ? ys : xs;

  // Negative heights give the character height, positive the cell height (a
  // little more than the em); zero asks for the default size.
  double pixelSize = f.Height < 0 ? -static_cast<double>(f.Height) * ys
                     : f.Height > 0 ? f.Height * 0.8 * ys
                                    : 12.0;
  std::vector<double> advances;
  double total = 0;
  if (!run.Advances.empty()) {
    for (double a : run.Advances) advances.push_back(a * along);
    total = std::accumulate(advances.begin(), advances.end(), 0.0);
  }
  if (!std::isfinite(pixelSize) || pixelSize < 1 || pixelSize > 4096 || !std::isfinite(total)) return;

  QFont font(f.Face.isEmpty() ? QStringLiteral("Sans Serif") : f.Face);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(f.Weight == 0 ? 400 : f.Weight, 100, 900)));
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.StrikeOut);
  font.setStyleStrategy(QFont::NoAntialias);
  if (f.Width > 0) {
    // The requested average character width against a typical half em.
    double stretch = f.Width * along / (pixelSize * 0.5) * 100;
    // Clamped before the conversion: a double beyond int is undefined to convert.
    if (std::isfinite(stretch)) font.setStretch(static_cast<int>(std::clamp(stretch, 25.0, 400.0)));
  }
  const QFontMetricsF metrics(font);
  if (advances.empty()) {
    advances = JustifiedAdvances(s, run.Text, metrics, along);
    total = advances.empty() ? metrics.horizontalAdvance(run.Text)
                             : std::accumulate(advances.begin(), advances.end(), 0.0);
    if (!std::isfinite(total)) return;
  }

  double x = 0;
  switch (s.Dc.TextAlign & gdi::AlignHorizontalMask) {
    case gdi::AlignRight: x = -total; break;
    case gdi::AlignCenter: x = -total / 2; break;
    default: break;
  }
  double baseline = metrics.ascent();
  switch (s.Dc.TextAlign & gdi::AlignVerticalMask) {
    case gdi::AlignBaseline: baseline = 0; break;
    case gdi::AlignBottom: baseline = -metrics.descent(); break;
    default: break;
  }

  // Glyph units to target pixels, about the reference point. The escapement
  // turns the baseline counter-clockwise as seen.
  QTransform glyphs;
  if (whole) {
    const QTransform linear(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
    const QTransform upright = linear.determinant() < 0 ? QTransform::fromScale(1, -1) : QTransform();
    glyphs = QTransform().rotate(-f.Escapement / 10.0) * upright * QTransform::fromScale(1 / ys, 1 / ys) * linear;
  } else {
    const QPointF axis = t.map(QPointF(1, 0)) - t.map(QPointF(0, 0));
    glyphs = QTransform().rotate(std::atan2(axis.y(), axis.x()) * 180 / Pi - f.Escapement / 10.0);
  }
  glyphs *= QTransform::fromTranslate(origin.x(), origin.y());
  if (!TPlaybackState::Usable(glyphs)) return;

  QPainter& painter = s.Painter();
  painter.save();
  s.ResetPainterTransform();
  if (run.Rect) {
    const QPolygonF box = t.map(QPolygonF(run.Rect->normalized()));
    if (run.Options & gdi::TextOpaque) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(s.ColorRef(s.Dc.BkColor));
      painter.drawPolygon(box);
    }
    if (run.Options & gdi::TextClipped) {
      // The painter rasterises a clip path whole, for every glyph drawn.
      QPainterPath clip;
      clip.addPolygon(s.CutToTarget(box));
      painter.setClipPath(clip, Qt::IntersectClip);
    }
  }
  s.SetPainterTransform(glyphs);
  if (s.Dc.BkMode == gdi::BkOpaque)
    painter.fillRect(QRectF(std::min(x, x + total), baseline - metrics.ascent(), std::fabs(total), metrics.height()),
                     s.ColorRef(s.Dc.BkColor));
  painter.setFont(font);
  painter.setPen(s.ColorRef(s.Dc.TextColor));
  if (advances.empty()) {
    painter.drawText(QPointF(x, baseline), run.Text);
  } else {
    for (qsizetype i = 0; i < run.Text.size(); ++i) {
      painter.drawText(QPointF(x, baseline), QString(run.Text[i]));
      if (static_cast<std::size_t>(i) < advances.size()) x += advances[i];
    }
  }
  painter.restore();
  if (updateCp && along > 0) {
    double step = total / along;
    if ((s.Dc.TextAlign & gdi::AlignHorizontalMask) == gdi::AlignRight) step = -step;
    s.Dc.Position = reference + QPointF(step, 0);
  }
}

void DrawImage(TPlaybackState& s, const QImage& image, const QRectF& source, const QRectF& dest,
               std::uint32_t rop, double opacity) {
  DrawImageOnto(s, image, source, QTransform(dest.width(), 0, 0, dest.height(), dest.left(), dest.top()), rop,
                opacity);
}

void DrawImageOnto(TPlaybackState& s, const QImage& image, const QRectF& source, const QTransform& onto,
                   std::uint32_t rop, double opacity) {
  const QTransform t = s.LogicalToTarget();
  if (!TPlaybackState::Usable(t) || image.isNull() || source.width() == 0 || source.height() == 0)
    return;
  const QRectF src = source.normalized() & QRectF(image.rect());
  if (src.isEmpty()) return;
  // The part of the unit square that the clipped source covers.
  const double fx0 = (src.left() - source.left()) / source.width();
  const double fx1 = (src.right() - source.left()) / source.width();
  const double fy0 = (src.top() - source.top()) / source.height();
  const double fy1 = (src.bottom() - source.top()) / source.height();
  const QRect pixels = src.toAlignedRect() & image.rect();
  if (pixels.isEmpty()) return;
  QImage cut = pixels == image.rect() ? image : image.copy(pixels);
  QTransform m = QTransform::fromScale((fx1 - fx0) / cut.width(), (fy1 - fy0) / cut.height()) *
                 QTransform::fromTranslate(fx0, fy0) * onto * t;
  if (!TPlaybackState::Usable(m)) return;

  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  // The operation is found by its index byte; writers that leave the low
  // word zero (as MaskBlt's own documentation asks) name the same one.
  using gdi::RopIndex;
  switch (RopIndex(rop)) {
    case RopIndex(gdi::RopSrcAnd): mode = QPainter::RasterOp_SourceAndDestination; break;
    case RopIndex(gdi::RopSrcPaint): mode = QPainter::RasterOp_SourceOrDestination; break;
    case RopIndex(gdi::RopSrcInvert): mode = QPainter::RasterOp_SourceXorDestination; break;
    case RopIndex(gdi::RopNotSrcCopy): mode = QPainter::RasterOp_NotSource; break;
    case RopIndex(gdi::RopMergePaint): mode = QPainter::RasterOp_NotSourceOrDestination; break;
    default: break;
  }
  // Transfers that combine with what is drawn keep one pixel of each group
  // that falls together: the AND and OR halves of a picture drawn through a
  // mask then still fit each other, as they do unshrunk.
  if (mode == QPainter::CompositionMode_SourceOver || mode == QPainter::RasterOp_NotSource)
    ShrinkByStretchMode(s, cut, m);
  QPainter& painter = s.Painter();
  painter.save();
  painter.setCompositionMode(mode);
  painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
  s.SetPainterTransform(m);
  painter.drawImage(QPointF(0, 0), cut);
  painter.restore();
}

void PatternBlt(TPlaybackState& s, const QRectF& dest, std::uint32_t rop) {
  const QTransform t = s.LogicalToTarget();
  using gdi::RopIndex;
  if (!TPlaybackState::Usable(t) || RopIndex(rop) == RopIndex(gdi::RopDstCopy)) return;
  QPainterPath path;
  path.addPolygon(t.map(QPolygonF(dest.normalized())));
  if (!Finite(path.controlPointRect())) return;
  QPainter& painter = s.Painter();
  painter.save();
  s.ResetPainterTransform();
  painter.setPen(Qt::NoPen);
  switch (RopIndex(rop)) {
    case RopIndex(gdi::RopBlackness): painter.setBrush(Qt::black); break;
    case RopIndex(gdi::RopWhiteness): painter.setBrush(Qt::white); break;
    case RopIndex(gdi::RopDstInvert):
      painter.setCompositionMode(QPainter::RasterOp_NotDestination);
      painter.setBrush(Qt::black);
      break;
    case RopIndex(gdi::RopPatInvert):
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.setBrush(MakeBrush(s, s.Dc.Brush));
      break;
    default: painter.setBrush(MakeBrush(s, s.Dc.Brush)); break;
  }
  painter.drawPath(path);
  painter.restore();
}

void SetPixel(TPlaybackState& s, QPointF point, std::uint32_t color) {
  const QTransform t = s.LogicalToTarget();
  if (!TPlaybackState::Usable(t)) return;
  const QPointF p = t.map(point);
  if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !s.Target().adjusted(-1, -1, 1, 1).contains(p)) return;
  s.ResetPainterTransform();
  s.Painter().fillRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1), s.ColorRef(color));
}

namespace {
QRegion LogicalRectRegion(const TPlaybackState& s, const QRectF& logical) {
  const QTransform t = s.LogicalToTarget();
  if (!TPlaybackState::Usable(t)) return QRegion();
  return s.RegionFromPolygon(t.map(QPolygonF(logical.normalized())), Qt::OddEvenFill);
}
}  // namespace

void IntersectClipRect(TPlaybackState& s, const QRectF& logical) {
  s.SetClip(s.ClipOrTarget() & LogicalRectRegion(s, logical));
}

void ExcludeClipRect(TPlaybackState& s, const QRectF& logical) {
  s.SetClip(s.ClipOrTarget() - LogicalRectRegion(s, logical));
}

void CombineClip(TPlaybackState& s, const QRegion& region, int mode) {
  const QRegion current = s.ClipOrTarget();
  switch (mode) {
    case gdi::RegionAnd: s.SetClip(current & region); break;
    case gdi::RegionOr: s.SetClip(current | region); break;
    case gdi::RegionXor: s.SetClip(current ^ region); break;
    case gdi::RegionDiff: s.SetClip(current - region); break;
    case gdi::RegionCopy: s.SetClip(region); break;
    default: break;
  }
}

void SelectClipPath(TPlaybackState& s, int mode) {
  if (s.PathOpen) return;
  QPainterPath path = s.Path;
  s.Path = QPainterPath();
  path.setFillRule(s.PolyFillRule());
  CombineClip(s, RegionFromPath(s, path), mode);
}

void OffsetClip(TPlaybackState& s, QPointF logicalDelta) {
  if (!s.Dc.Clip) return;
  const QTransform t = s.LogicalToTarget();
  if (!TPlaybackState::Usable(t)) return;
  const QPointF d = t.map(logicalDelta) - t.map(QPointF(0, 0));
  if (!std::isfinite(d.x()) || !std::isfinite(d.y()) || std::fabs(d.x()) > 1e6 || std::fabs(d.y()) > 1e6) {
    s.SetClip(QRegion());
    return;
  }
  s.SetClip(s.Dc.Clip->translated(static_cast<int>(std::lround(d.x())), static_cast<int>(std::lround(d.y()))));
}

QRegion RegionFromRects(const TPlaybackState& s, const std::vector<QRectF>& rects, const QTransform& toTarget,
                        int margin) {
  if (!TPlaybackState::Usable(toTarget)) return QRegion();
  // Region data lists its rectangles in bands; beyond a few thousand the bounds
  // stand for them, which keeps a hostile list cheap.
  constexpr std::size_t MaxRects = 4096;
  QRegion region;
  QRectF bounds;
  for (const QRectF& r : rects) bounds |= r.normalized();
  const QRectF limit = s.Target().adjusted(-margin, -margin, margin, margin);
  // A mapping that keeps rectangles upright makes each a rectangle of whole
  // pixels, its right and bottom edges left out; one that turns or shears
  // them makes each a polygon.
  const bool upright = toTarget.type() <= QTransform::TxScale;
  auto mapped = [&](const QRectF& r) {
    if (!upright) {
      QPolygonF corners = toTarget.map(QPolygonF(r.normalized()));
      for (const QPointF& p : corners)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return QRegion();
      corners = corners.intersected(QPolygonF(limit));
      // Whole pixel coordinates only for what the cut left on the target.
      if (corners.size() < 3 || !limit.adjusted(-1, -1, 1, 1).contains(corners.boundingRect())) return QRegion();
      return QRegion(corners.toPolygon(), Qt::OddEvenFill);
    }
    QRectF box = toTarget.mapRect(r.normalized()) & limit;
    if (!Finite(box) || box.isEmpty()) return QRegion();
    return QRegion(QRect(QPoint(static_cast<int>(std::lround(box.left())), static_cast<int>(std::lround(box.top()))),
                         QPoint(static_cast<int>(std::lround(box.right())) - 1,
                                static_cast<int>(std::lround(box.bottom())) - 1)));
  };
  if (rects.size() > MaxRects) return mapped(bounds);
  for (const QRectF& r : rects) region |= mapped(r);
  return region;
}

namespace {
// Paints a region of target pixels with a brush in the given mode.
void PaintRegion(TPlaybackState& s, const QRegion& region, const QBrush& brush, QPainter::CompositionMode mode) {
  if (region.isEmpty()) return;
  QPainterPath path;
  path.addRegion(region);
  QPainter& painter = s.Painter();
  painter.save();
  s.ResetPainterTransform();
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.setCompositionMode(mode);
  painter.drawPath(path);
  painter.restore();
}
}  // namespace

void FillRegion(TPlaybackState& s, const QRegion& region, const TBrush& brush) {
  if (region.isEmpty()) return;
  PaintRegion(s, region, MakeBrush(s, brush), s.Painter().compositionMode());
}

void FrameRegion(TPlaybackState& s, const std::vector<QRectF>& logicalRects, const TBrush& brush,
                 QSizeF logicalStroke) {
  const QTransform t = s.LogicalToTarget();
  if (logicalRects.empty() || !TPlaybackState::Usable(t)) return;
  // The strokes in target pixels: at least one, at most the picture's size.
  const double limit = std::max(s.Target().width(), s.Target().height());
  const int dx = static_cast<int>(std::clamp(std::fabs(logicalStroke.width()) * AxisScale(t, {1, 0}), 1.0, limit));
  const int dy = static_cast<int>(std::clamp(std::fabs(logicalStroke.height()) * AxisScale(t, {0, 1}), 1.0, limit));
  // The region is cut to the target with more than a stroke to spare, so that
  // the cut makes no border of its own on the picture.
  const QRegion region = RegionFromRects(s, logicalRects, t, std::max(dx, dy) + 2);
  // What stays of the region when every side moves in by a stroke; the frame
  // is the rest.
  const QRegion inner = region & region.translated(dx, 0) & region.translated(-dx, 0) & region.translated(0, dy) &
                        region.translated(0, -dy);
  FillRegion(s, (region - inner) & s.ClipOrTarget(), brush);
}

void InvertRegion(TPlaybackState& s, const QRegion& region) {
  PaintRegion(s, region, Qt::black, QPainter::RasterOp_NotDestination);
}

}  // namespace vcl::mf
