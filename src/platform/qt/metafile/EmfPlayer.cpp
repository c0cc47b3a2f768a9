// Plays enhanced metafile records. Handlers are grouped by kind (drawing,
// objects, state, clipping, paths, bitmaps); the table at the end lists every
// record that is acted on, in record-number order, with the smallest size its
// fixed fields need. The loop checks each record's envelope, then that size,
// and only then lets the handler read; records not in the table are skipped.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/metafile/MetafileData.h"
#include "platform/metafile/PaletteRecords.h"
#include "platform/metafile/RecordView.h"
#include "platform/qt/metafile/DibImage.h"
#include "platform/qt/metafile/Drawing.h"
#include "platform/qt/metafile/Gradient.h"
#include "platform/qt/metafile/Players.h"

namespace vcl::mf {

namespace {

using TRecord = TRecordView;
using THandler = void (*)(TPlaybackState&, const TRecord&);

// ---- reading helpers ------------------------------------------------------

QPointF PointL(const TRecord& r, std::size_t at) { return QPointF(r.I32(at), r.I32(at + 4)); }
QRectF RectL(const TRecord& r, std::size_t at) {
  // Inclusive-exclusive box of two corners, as the shape records give it.
  const double l = r.I32(at), t = r.I32(at + 4), rt = r.I32(at + 8), b = r.I32(at + 12);
  return QRectF(QPointF(l, t), QPointF(rt, b));
}

// `count` points of 8 (32-bit) or 4 (16-bit) bytes at `at`; empty when they do not fit.
std::vector<QPointF> Points(const TRecord& r, std::size_t at, std::uint64_t count, bool wide) {
  std::vector<QPointF> points;
  const std::size_t size = wide ? 8 : 4;
  if (!r.HasArray(at, count, size)) return points;
  points.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t p = at + i * size;
    points.emplace_back(wide ? r.I32(p) : r.I16(p), wide ? r.I32(p + 4) : r.I16(p + 2));
  }
  return points;
}

// Bounds, count, points: the shape of every single-list poly record.
std::vector<QPointF> PolyPoints(const TRecord& r, bool wide) { return Points(r, 28, r.U32(24), wide); }

// Bounds, polygon count, point count, counts, points.
QPainterPath PolyPolyPath(const TRecord& r, bool wide, TFigureKind kind, Qt::FillRule rule) {
  QPainterPath path;
  path.setFillRule(rule);
  const std::uint32_t polys = r.U32(24), total = r.U32(28);
  if (!r.HasArray(32, polys, 4)) return path;
  const std::size_t pointsAt = 32 + std::size_t{polys} * 4;
  const std::vector<QPointF> points = Points(r, pointsAt, total, wide);
  if (points.size() != total) return path;
  std::size_t next = 0;
  for (std::uint32_t i = 0; i < polys; ++i) {
    std::size_t n = r.U32(32 + 4 * i);
    if (n > points.size() - next) break;
    if (n == 0) continue;
    path.addPath(PolyPath(std::vector<QPointF>(points.begin() + next, points.begin() + next + n), kind, rule));
    next += n;
  }
  return path;
}

Qt::FillRule Rule(const TPlaybackState& s) {
  return s.Dc.PolyFillMode == gdi::FillWinding ? Qt::WindingFill : Qt::OddEvenFill;
}

// RGNDATA: a 32-byte header (size, type, count, bytes, bounds), then rectangles.
std::vector<QRectF> RegionRects(const TRecord& r, std::size_t at, std::uint32_t bytes) {
  std::vector<QRectF> rects;
  if (!r.Has(at, bytes) || bytes < 32) return rects;
  const std::uint32_t headerSize = r.U32(at), count = r.U32(at + 8);
  if (headerSize < 32 || headerSize > bytes) return rects;
  const std::uint64_t room = (bytes - headerSize) / 16;
  const std::uint64_t n = std::min<std::uint64_t>(count, room);
  rects.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::size_t p = at + headerSize + static_cast<std::size_t>(i) * 16;
    rects.emplace_back(QPointF(r.I32(p), r.I32(p + 4)), QPointF(r.I32(p + 8), r.I32(p + 12)));
  }
  return rects;
}

// ---- drawing ---------------------------------------------------------------

void PolyBezier(TPlaybackState& s, const TRecord& r, bool wide) {
  DrawFigure(s, BezierPath(PolyPoints(r, wide)), TFigureKind::Open);
}
void Polygon(TPlaybackState& s, const TRecord& r, bool wide) {
  DrawFigure(s, PolyPath(PolyPoints(r, wide), TFigureKind::Closed, Rule(s)), TFigureKind::Closed);
}
void Polyline(TPlaybackState& s, const TRecord& r, bool wide) {
  DrawFigure(s, PolyPath(PolyPoints(r, wide), TFigureKind::Open, Rule(s)), TFigureKind::Open);
}
void PolyBezierTo(TPlaybackState& s, const TRecord& r, bool wide) {
  std::vector<QPointF> points = PolyPoints(r, wide);
  if (points.empty()) return;
  points.insert(points.begin(), s.Dc.Position);
  ContinueFigure(s, BezierPath(points));
}
void PolylineTo(TPlaybackState& s, const TRecord& r, bool wide) {
  std::vector<QPointF> points = PolyPoints(r, wide);
  if (points.empty()) return;
  points.insert(points.begin(), s.Dc.Position);
  ContinueFigure(s, PolyPath(points, TFigureKind::Open, Qt::OddEvenFill));
}
void PolyPolyline(TPlaybackState& s, const TRecord& r, bool wide) {
  DrawFigure(s, PolyPolyPath(r, wide, TFigureKind::Open, Rule(s)), TFigureKind::Open);
}
void PolyPolygon(TPlaybackState& s, const TRecord& r, bool wide) {
  DrawFigure(s, PolyPolyPath(r, wide, TFigureKind::Closed, Rule(s)), TFigureKind::Closed);
}
void PolyDraw(TPlaybackState& s, const TRecord& r, bool wide) {
  const std::uint32_t count = r.U32(24);
  const std::vector<QPointF> points = Points(r, 28, count, wide);
  const std::size_t typesAt = 28 + std::size_t{count} * (wide ? 8 : 4);
  if (points.size() != count || !r.Has(typesAt, count)) return;
  QPainterPath tail(s.Dc.Position);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::uint8_t type = r.U8(typesAt + i);
    switch (type & ~gdi::PointCloseFigure) {
      case gdi::PointMoveTo: tail.moveTo(points[i]); break;
      case gdi::PointLineTo: tail.lineTo(points[i]); break;
      case gdi::PointBezierTo:
        if (i + 2 < points.size()) {
          tail.cubicTo(points[i], points[i + 1], points[i + 2]);
          i += 2;
        }
        break;
      default: break;
    }
    if (type & gdi::PointCloseFigure) tail.closeSubpath();
  }
  ContinueFigure(s, tail);
}

void PolyBezier32(TPlaybackState& s, const TRecord& r) { PolyBezier(s, r, true); }
void Polygon32(TPlaybackState& s, const TRecord& r) { Polygon(s, r, true); }
void Polyline32(TPlaybackState& s, const TRecord& r) { Polyline(s, r, true); }
void PolyBezierTo32(TPlaybackState& s, const TRecord& r) { PolyBezierTo(s, r, true); }
void PolylineTo32(TPlaybackState& s, const TRecord& r) { PolylineTo(s, r, true); }
void PolyPolyline32(TPlaybackState& s, const TRecord& r) { PolyPolyline(s, r, true); }
void PolyPolygon32(TPlaybackState& s, const TRecord& r) { PolyPolygon(s, r, true); }
void PolyDraw32(TPlaybackState& s, const TRecord& r) { PolyDraw(s, r, true); }
void PolyBezier16(TPlaybackState& s, const TRecord& r) { PolyBezier(s, r, false); }
void Polygon16(TPlaybackState& s, const TRecord& r) { Polygon(s, r, false); }
void Polyline16(TPlaybackState& s, const TRecord& r) { Polyline(s, r, false); }
void PolyBezierTo16(TPlaybackState& s, const TRecord& r) { PolyBezierTo(s, r, false); }
void PolylineTo16(TPlaybackState& s, const TRecord& r) { PolylineTo(s, r, false); }
void PolyPolyline16(TPlaybackState& s, const TRecord& r) { PolyPolyline(s, r, false); }
void PolyPolygon16(TPlaybackState& s, const TRecord& r) { PolyPolygon(s, r, false); }
void PolyDraw16(TPlaybackState& s, const TRecord& r) { PolyDraw(s, r, false); }

void SetPixelV(TPlaybackState& s, const TRecord& r) { SetPixel(s, PointL(r, 8), r.U32(16)); }

void MoveToEx(TPlaybackState& s, const TRecord& r) {
  s.Dc.Position = PointL(r, 8);
  s.FigureOpen = false;
}

void LineTo(TPlaybackState& s, const TRecord& r) {
  QPainterPath tail(s.Dc.Position);
  tail.lineTo(PointL(r, 8));
  ContinueFigure(s, tail);
}

void Rectangle(TPlaybackState& s, const TRecord& r) {
  QPainterPath path;
  path.addRect(RectL(r, 8).normalized());
  DrawFigure(s, path, TFigureKind::Closed);
}

void Ellipse(TPlaybackState& s, const TRecord& r) { DrawFigure(s, EllipsePath(RectL(r, 8)), TFigureKind::Closed); }

void RoundRect(TPlaybackState& s, const TRecord& r) {
  DrawFigure(s, RoundRectPath(RectL(r, 8), r.I32(24), r.I32(28)), TFigureKind::Closed);
}

void Arc(TPlaybackState& s, const TRecord& r) {
  DrawFigure(s, ArcPath(s, RectL(r, 8), PointL(r, 24), PointL(r, 32), TArcKind::Arc), TFigureKind::Open);
}
void Chord(TPlaybackState& s, const TRecord& r) {
  DrawFigure(s, ArcPath(s, RectL(r, 8), PointL(r, 24), PointL(r, 32), TArcKind::Chord), TFigureKind::Closed);
}
void Pie(TPlaybackState& s, const TRecord& r) {
  DrawFigure(s, ArcPath(s, RectL(r, 8), PointL(r, 24), PointL(r, 32), TArcKind::Pie), TFigureKind::Closed);
}

void ArcTo(TPlaybackState& s, const TRecord& r) {
  QPainterPath arc = ArcPath(s, RectL(r, 8), PointL(r, 24), PointL(r, 32), TArcKind::Arc);
  if (arc.elementCount() == 0) return;
  QPainterPath tail(s.Dc.Position);
  tail.lineTo(QPointF(arc.elementAt(0).x, arc.elementAt(0).y));
  tail.connectPath(arc);
  ContinueFigure(s, tail);
}

void AngleArc(TPlaybackState& s, const TRecord& r) {
  const QPointF center = PointL(r, 8);
  const double radius = r.U32(16);
  const double start = r.F32(20), sweep = r.F32(24);
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
  QPainterPath arc;
  arc.arcMoveTo(box, start);
  arc.arcTo(box, start, std::clamp<double>(sweep, -360.0, 360.0));
  if (arc.elementCount() == 0) return;  // Qt makes no arc of a box it cannot use
  QPainterPath tail(s.Dc.Position);
  tail.lineTo(QPointF(arc.elementAt(0).x, arc.elementAt(0).y));
  tail.connectPath(arc);
  ContinueFigure(s, tail);
}

// A text block at `at`: reference point, character count, string offset,
// options, rectangle, advances offset (offsets from the record's start).
void TextBlock(TPlaybackState& s, const TRecord& r, std::size_t at, bool wide) {
  const std::uint32_t count = r.U32(at + 8), stringAt = r.U32(at + 12), options = r.U32(at + 16),
                      dxAt = r.U32(at + 36);
  if (options & gdi::TextGlyphIndex) return;  // glyph numbers of a font we do not have
  if (!r.HasArray(stringAt, count, wide ? 2 : 1)) return;
  TTextRun run;
  run.Reference = PointL(r, at);
  run.Options = options;
  if (options & (gdi::TextOpaque | gdi::TextClipped)) run.Rect = RectL(r, at + 20);
  if (wide) {
    std::u16string text(count, u'\0');
    for (std::uint32_t i = 0; i < count; ++i) text[i] = r.U16(stringAt + 2 * std::size_t{i});
    run.Text = QString::fromStdU16String(text);
  } else {
    run.Text = QString::fromLatin1(reinterpret_cast<const char*>(r.Data() + stringAt), count);
  }
  const std::size_t step = options & gdi::TextPdy ? 8 : 4;  // advances in pairs with vertical ones
  if (dxAt != 0 && r.HasArray(dxAt, count, step))
    for (std::uint32_t i = 0; i < count; ++i) run.Advances.push_back(r.I32(dxAt + std::size_t{i} * step));
  DrawTextRun(s, run);
}

// Bounds, graphics mode, x and y scales, then one text block.
void ExtTextOutA(TPlaybackState& s, const TRecord& r) { TextBlock(s, r, 36, false); }
void ExtTextOutW(TPlaybackState& s, const TRecord& r) { TextBlock(s, r, 36, true); }

// Bounds, graphics mode, x and y scales, block count, then the text blocks of
// 40 bytes each, drawn in turn.
void PolyTextOut(TPlaybackState& s, const TRecord& r, bool wide) {
  constexpr std::size_t BlocksAt = 40, BlockSize = 40;
  const std::uint32_t blocks = r.U32(36);
  if (!r.HasArray(BlocksAt, blocks, BlockSize)) return;
  for (std::size_t i = 0; i < blocks; ++i) TextBlock(s, r, BlocksAt + i * BlockSize, wide);
}
void PolyTextOutA(TPlaybackState& s, const TRecord& r) { PolyTextOut(s, r, false); }
void PolyTextOutW(TPlaybackState& s, const TRecord& r) { PolyTextOut(s, r, true); }

void RegionPaint(TPlaybackState& s, const TRecord& r, std::size_t bytesAt, std::size_t dataAt,
                 const std::optional<TBrush>& brush) {
  if (!brush) return;
  FillRegion(s, RegionFromDeviceRects(s, RegionRects(r, dataAt, r.U32(bytesAt))) & s.ClipOrTarget(), *brush);
}
void FillRgn(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t index = r.U32(28);
  RegionPaint(s, r, 24, 32, s.BrushObject(index & ~gdi::StockObjectFlag, (index & gdi::StockObjectFlag) != 0));
}
void PaintRgn(TPlaybackState& s, const TRecord& r) { RegionPaint(s, r, 24, 28, s.Dc.Brush); }
// Bounds, region data size, brush index, stroke width and height, region data.
void FrameRgn(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t index = r.U32(28);
  const auto brush = s.BrushObject(index & ~gdi::StockObjectFlag, (index & gdi::StockObjectFlag) != 0);
  if (!brush) return;
  FrameRegion(s, RegionRects(r, 40, r.U32(24)), *brush, QSizeF(r.I32(32), r.I32(36)));
}
// Bounds, region data size, region data.
void InvertRgn(TPlaybackState& s, const TRecord& r) {
  InvertRegion(s, RegionFromDeviceRects(s, RegionRects(r, 28, r.U32(24))) & s.ClipOrTarget());
}

// Bounds, vertex count, item count, mode, then the vertices (x, y and 16-bit
// red, green, blue, alpha) and the items: index pairs for rectangles, index
// triples for triangles. Alpha is not used.
void GradientFill(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t vertexCount = r.U32(24), itemCount = r.U32(28), mode = r.U32(32);
  constexpr std::size_t VerticesAt = 36, VertexSize = 16;
  if (!r.HasArray(VerticesAt, vertexCount, VertexSize)) return;
  std::vector<TGradientVertex> vertices;
  vertices.reserve(vertexCount);
  for (std::size_t i = 0; i < vertexCount; ++i) {
    const std::size_t at = VerticesAt + i * VertexSize;
    vertices.push_back({QPointF(r.I32(at), r.I32(at + 4)), QColor(r.U16(at + 8) >> 8, r.U16(at + 10) >> 8, r.U16(at + 12) >> 8)});
  }
  const std::size_t itemsAt = VerticesAt + std::size_t{vertexCount} * VertexSize;
  if (mode == gdi::GradientTriangle) {
    if (!r.HasArray(itemsAt, itemCount, 12)) return;
    std::vector<std::array<std::uint32_t, 3>> triangles(itemCount);
    for (std::size_t i = 0; i < itemCount; ++i)
      triangles[i] = {r.U32(itemsAt + 12 * i), r.U32(itemsAt + 12 * i + 4), r.U32(itemsAt + 12 * i + 8)};
    GradientTriangles(s, vertices, triangles);
  } else if (mode == gdi::GradientRectH || mode == gdi::GradientRectV) {
    if (!r.HasArray(itemsAt, itemCount, 8)) return;
    std::vector<std::array<std::uint32_t, 2>> rects(itemCount);
    for (std::size_t i = 0; i < itemCount; ++i) rects[i] = {r.U32(itemsAt + 8 * i), r.U32(itemsAt + 8 * i + 4)};
    GradientRects(s, vertices, rects, mode == gdi::GradientRectV);
  }
}

// ---- objects ---------------------------------------------------------------

void SelectObject(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t index = r.U32(8);
  s.SelectObject(index & ~gdi::StockObjectFlag, (index & gdi::StockObjectFlag) != 0);
}

void DeleteObject(TPlaybackState& s, const TRecord& r) { s.DeleteObject(r.U32(8)); }

void CreatePen(TPlaybackState& s, const TRecord& r) {
  TPen pen;
  pen.Style = r.U32(12);
  pen.Width = r.I32(16);
  pen.Color = r.U32(24);
  s.CreateObject(r.U32(8), pen);
}

void CreateBrushIndirect(TPlaybackState& s, const TRecord& r) {
  TBrush brush;
  brush.Style = r.U32(12);
  brush.Color = r.U32(16);
  brush.Hatch = r.U32(20);
  s.CreateObject(r.U32(8), brush);
}

void ExtCreatePen(TPlaybackState& s, const TRecord& r) {
  TPen pen;
  pen.Extended = true;
  pen.Style = r.U32(28);
  pen.Width = r.U32(32);
  pen.Color = r.U32(40);
  if (r.U32(36) == gdi::BrushNull) pen.Style = (pen.Style & ~gdi::PenStyleMask) | gdi::PenNull;
  const std::uint32_t entries = r.U32(48);
  if ((pen.Style & gdi::PenStyleMask) == gdi::PenUserStyle && entries <= 16 && r.HasArray(52, entries, 4))
    for (std::uint32_t i = 0; i < entries; ++i) pen.UserStyle.push_back(r.U32(52 + 4 * i));
  s.CreateObject(r.U32(8), pen);
}

void ExtCreateFontIndirectW(TPlaybackState& s, const TRecord& r) {
  TFont font;
  font.Height = r.I32(12);
  font.Width = r.I32(16);
  font.Escapement = r.I32(20);
  font.Weight = r.I32(28);
  font.Italic = r.U8(32) != 0;
  font.Underline = r.U8(33) != 0;
  font.StrikeOut = r.U8(34) != 0;
  std::u16string face;
  for (std::size_t i = 0; i < 32; ++i) {
    char16_t c = r.U16(40 + 2 * i);
    if (c == 0) break;
    face.push_back(c);
  }
  font.Face = QString::fromStdU16String(face);
  s.CreateObject(r.U32(8), font);
}

// Index, colour usage, then the bitmap's header and bits by offset and size.
void CreateDibPatternBrush(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t usage = r.U32(12), infoAt = r.U32(16), infoSize = r.U32(20);
  const std::uint32_t bitsAt = r.U32(24), bitsSize = r.U32(28);
  TBrush brush;
  brush.Style = gdi::BrushDibPatternPt;
  brush.Color = 0x808080;  // what shows when the pattern cannot be read
  if (r.Has(infoAt, infoSize) && r.Has(bitsAt, bitsSize)) {
    // A colour table of palette indices takes the palette selected now.
    auto image = DecodePatternDib(r.Data() + infoAt, infoSize, r.Data() + bitsAt, bitsSize,
                                  RecordDibRules(usage, s.Palette()));
    if (image) brush.Pattern = std::make_shared<const QImage>(std::move(*image));
  }
  s.CreateObject(r.U32(8), brush);
}

void CreatePlaceholder(TPlaybackState& s, const TRecord& r) { s.CreateObject(r.U32(8), TPlaceholder{}); }

// Index, then a logical palette: version, entry count, entries.
void CreatePalette(TPlaybackState& s, const TRecord& r) {
  auto palette = ReadLogPalette(r, 12);
  s.CreateObject(r.U32(8), palette ? TGdiObject(TPalette{std::move(palette)}) : TGdiObject(TPlaceholder{}));
}

// RealizePalette records change nothing: selecting the palette already made
// its entries the ones indices look up, which is all realising does on a
// true-colour surface.
void SelectPalette(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t index = r.U32(8);
  s.SelectPalette(index & ~gdi::StockObjectFlag, (index & gdi::StockObjectFlag) != 0);
}

// Index, first entry, entry count, entries.
void SetPaletteEntries(TPlaybackState& s, const TRecord& r) {
  if (TLogPalette* palette = s.PaletteObject(r.U32(8))) vcl::SetPaletteEntries(*palette, r.U32(12), r, 20, r.U32(16));
}

// Index, entry count.
void ResizePalette(TPlaybackState& s, const TRecord& r) {
  if (TLogPalette* palette = s.PaletteObject(r.U32(8))) vcl::ResizePalette(*palette, r.U32(12));
}

// ---- state -----------------------------------------------------------------

void SetWindowExtEx(TPlaybackState& s, const TRecord& r) {
  if (r.I32(8) != 0 && r.I32(12) != 0) s.Dc.WindowExt = PointL(r, 8);
}
void SetWindowOrgEx(TPlaybackState& s, const TRecord& r) { s.Dc.WindowOrg = PointL(r, 8); }
void SetViewportExtEx(TPlaybackState& s, const TRecord& r) {
  if (r.I32(8) != 0 && r.I32(12) != 0) s.Dc.ViewportExt = PointL(r, 8);
}
void SetViewportOrgEx(TPlaybackState& s, const TRecord& r) { s.Dc.ViewportOrg = PointL(r, 8); }

// x numerator, x denominator, y numerator, y denominator.
void ScaleExtent(QPointF& extent, const TRecord& r) {
  const double xn = r.I32(8), xd = r.I32(12), yn = r.I32(16), yd = r.I32(20);
  if (xd == 0 || yd == 0) return;
  const QPointF scaled(std::trunc(extent.x() * xn / xd), std::trunc(extent.y() * yn / yd));
  if (scaled.x() != 0 && scaled.y() != 0) extent = scaled;
}
void ScaleViewportExtEx(TPlaybackState& s, const TRecord& r) { ScaleExtent(s.Dc.ViewportExt, r); }
void ScaleWindowExtEx(TPlaybackState& s, const TRecord& r) { ScaleExtent(s.Dc.WindowExt, r); }

void SetMapMode(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t mode = r.U32(8);
  if (mode >= gdi::MapText && mode <= gdi::MapAnisotropic) s.Dc.MapMode = static_cast<int>(mode);
}
void SetBkMode(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t mode = r.U32(8);
  if (mode == gdi::BkTransparent || mode == gdi::BkOpaque) s.Dc.BkMode = static_cast<int>(mode);
}
void SetPolyFillMode(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t mode = r.U32(8);
  if (mode == gdi::FillAlternate || mode == gdi::FillWinding) s.Dc.PolyFillMode = static_cast<int>(mode);
}
void SetRop2(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t rop = r.U32(8);
  if (rop >= 1 && rop <= 16) s.Dc.Rop2 = static_cast<int>(rop);
}
void SetTextAlign(TPlaybackState& s, const TRecord& r) { s.Dc.TextAlign = r.U32(8); }
void SetTextColor(TPlaybackState& s, const TRecord& r) { s.Dc.TextColor = r.U32(8); }
void SetBkColor(TPlaybackState& s, const TRecord& r) { s.Dc.BkColor = r.U32(8); }
void SaveDC(TPlaybackState& s, const TRecord&) { s.SaveDC(); }
void RestoreDC(TPlaybackState& s, const TRecord& r) { s.RestoreDC(r.I32(8)); }

QTransform XForm(const TRecord& r, std::size_t at) {
  return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20));
}
void SetWorldTransform(TPlaybackState& s, const TRecord& r) { s.Dc.World = XForm(r, 8); }
void ModifyWorldTransform(TPlaybackState& s, const TRecord& r) {
  const QTransform x = XForm(r, 8);
  switch (r.U32(32)) {
    case gdi::WorldIdentity: s.Dc.World = QTransform(); break;
    case gdi::WorldLeftMultiply: s.Dc.World = x * s.Dc.World; break;
    case gdi::WorldRightMultiply: s.Dc.World = s.Dc.World * x; break;
    case gdi::WorldSet: s.Dc.World = x; break;
    default: break;
  }
}
void SetArcDirection(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t direction = r.U32(8);
  if (direction == gdi::ArcCounterClockwise || direction == gdi::ArcClockwise)
    s.Dc.ArcDirection = static_cast<int>(direction);
}

// ---- clipping --------------------------------------------------------------

void OffsetClipRgn(TPlaybackState& s, const TRecord& r) { OffsetClip(s, PointL(r, 8)); }
void ExcludeClipRect(TPlaybackState& s, const TRecord& r) { ExcludeClipRect(s, RectL(r, 8)); }
void IntersectClipRect(TPlaybackState& s, const TRecord& r) { IntersectClipRect(s, RectL(r, 8)); }
void SelectClipPath(TPlaybackState& s, const TRecord& r) { SelectClipPath(s, static_cast<int>(r.U32(8))); }

// Region bytes, mode, region data (device units).
void ExtSelectClipRgn(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t bytes = r.U32(8);
  const int mode = static_cast<int>(r.U32(12));
  if (mode == gdi::RegionCopy && bytes == 0) {
    s.SetClip(std::nullopt);
    return;
  }
  CombineClip(s, RegionFromDeviceRects(s, RegionRects(r, 16, bytes)), mode);
}

// ---- paths -----------------------------------------------------------------

void BeginPath(TPlaybackState& s, const TRecord&) {
  s.PathOpen = true;
  s.FigureOpen = false;
  s.Path = QPainterPath();
}
void EndPath(TPlaybackState& s, const TRecord&) { s.PathOpen = false; }
void CloseFigure(TPlaybackState& s, const TRecord&) { CloseFigure(s); }
void FillPath(TPlaybackState& s, const TRecord&) { UsePath(s, TPathUse::Fill); }
void StrokeAndFillPath(TPlaybackState& s, const TRecord&) { UsePath(s, TPathUse::StrokeAndFill); }
void StrokePath(TPlaybackState& s, const TRecord&) { UsePath(s, TPathUse::Stroke); }
void AbortPath(TPlaybackState& s, const TRecord&) {
  s.PathOpen = false;
  s.Path = QPainterPath();
}

// ---- bitmaps ---------------------------------------------------------------

struct TBitmapFields {
  std::uint32_t InfoAt, InfoSize, BitsAt, BitsSize, Usage;
};

// The part of the record's bitmap under `source`. Source rectangles of
// StretchDIBits and SetDIBitsToDevice count from the bottom-left corner of a
// bottom-up bitmap.
std::optional<TDibPart> RecordBitmap(const TPlaybackState& s, const TRecord& r, const TBitmapFields& f,
                                     const QRectF& source, TSourceOrigin origin = TSourceOrigin::TopLeft,
                                     TDibAlpha alpha = TDibAlpha::Ignore, TDibRows rows = {}) {
  if (f.InfoSize == 0 || !r.Has(f.InfoAt, f.InfoSize) || !r.Has(f.BitsAt, f.BitsSize)) return std::nullopt;
  return DecodeDib(r.Data() + f.InfoAt, f.InfoSize, r.Data() + f.BitsAt, f.BitsSize,
                   RecordDibRules(f.Usage, s.Palette()), source, origin, alpha, rows);
}

// Bounds, destination x, y, cx, cy, raster operation, source x, y, source
// transform, background colour, usage, bitmap offsets and sizes[, source cx, cy].
void Blt(TPlaybackState& s, const TRecord& r, bool stretch) {
  const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
  const std::uint32_t rop = r.U32(40);
  const TBitmapFields f{r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80)};
  if (f.InfoSize == 0) {
    PatternBlt(s, dest, rop);
    return;
  }
  const QRectF source(r.I32(44), r.I32(48), stretch ? r.I32(100) : dest.width(), stretch ? r.I32(104) : dest.height());
  if (auto part = RecordBitmap(s, r, f, source)) DrawImage(s, part->Image, part->Source, dest, rop);
}
void BitBlt(TPlaybackState& s, const TRecord& r) { Blt(s, r, false); }
void StretchBlt(TPlaybackState& s, const TRecord& r) { Blt(s, r, true); }

// Bounds, destination x, y, source x, y, cx, cy, bitmap offsets and sizes,
// usage, first scan line, scan line count.
void SetDIBitsToDevice(TPlaybackState& s, const TRecord& r) {
  const TBitmapFields f{r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64)};
  const TDibRows rows{r.U32(68), r.U32(72)};
  const QRectF source(r.I32(32), r.I32(36), r.I32(40), r.I32(44));
  const QRectF dest(r.I32(24), r.I32(28), source.width(), source.height());
  if (auto part = RecordBitmap(s, r, f, source, TSourceOrigin::BottomLeftOfBottomUp, TDibAlpha::Ignore, rows))
    DrawImage(s, part->Image, part->Source, dest, gdi::RopSrcCopy);
}

// Bounds, destination x, y, source x, y, cx, cy, bitmap offsets and sizes,
// usage, raster operation, destination cx, cy.
void StretchDIBits(TPlaybackState& s, const TRecord& r) {
  const QRectF dest(r.I32(24), r.I32(28), r.I32(72), r.I32(76));
  const std::uint32_t rop = r.U32(68);
  const TBitmapFields f{r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64)};
  if (f.InfoSize == 0) {
    PatternBlt(s, dest, rop);
    return;
  }
  const QRectF source(r.I32(32), r.I32(36), r.I32(40), r.I32(44));
  if (auto part = RecordBitmap(s, r, f, source, TSourceOrigin::BottomLeftOfBottomUp))
    DrawImage(s, part->Image, part->Source, dest, rop);
}

// As StretchBlt, with the blend function where the raster operation is.
void AlphaBlend(TPlaybackState& s, const TRecord& r) {
  const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
  const double constantAlpha = r.U8(42) / 255.0;
  const bool perPixel = (r.U8(43) & 1) != 0;  // AC_SRC_ALPHA
  const TBitmapFields f{r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80)};
  const QRectF source(r.I32(44), r.I32(48), r.I32(100), r.I32(104));
  const TDibAlpha alpha = perPixel ? TDibAlpha::Premultiplied : TDibAlpha::Ignore;
  if (auto part = RecordBitmap(s, r, f, source, TSourceOrigin::TopLeft, alpha))
    DrawImage(s, part->Image, part->Source, dest, gdi::RopSrcCopy, constantAlpha);
}

// As StretchBlt, with the colour that stays transparent where the raster operation is.
void TransparentBlt(TPlaybackState& s, const TRecord& r) {
  const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
  const TBitmapFields f{r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80)};
  const QRectF source(r.I32(44), r.I32(48), r.I32(100), r.I32(104));
  auto part = RecordBitmap(s, r, f, source);
  if (!part) return;
  const QRgb key = s.ColorRef(r.U32(40)).rgb();
  QImage keyed = part->Image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((row[x] | 0xFF000000u) == (key | 0xFF000000u)) row[x] = 0;
  }
  DrawImage(s, keyed, part->Source, dest, gdi::RopSrcCopy);
}

// ---- the table -------------------------------------------------------------

struct TEntry {
  std::uint32_t Type;
  std::uint32_t MinSize;  // bytes, with the 8-byte type and size
  THandler Handler;
};

// Record number, smallest size, handler; kind in the comment.
constexpr TEntry Table[] = {
    {emr::PolyBezier, 28, &PolyBezier32},                 // drawing
    {emr::Polygon, 28, &Polygon32},                       // drawing
    {emr::Polyline, 28, &Polyline32},                     // drawing
    {emr::PolyBezierTo, 28, &PolyBezierTo32},             // drawing
    {emr::PolylineTo, 28, &PolylineTo32},                 // drawing
    {emr::PolyPolyline, 32, &PolyPolyline32},             // drawing
    {emr::PolyPolygon, 32, &PolyPolygon32},               // drawing
    {emr::SetWindowExtEx, 16, &SetWindowExtEx},           // state
    {emr::SetWindowOrgEx, 16, &SetWindowOrgEx},           // state
    {emr::SetViewportExtEx, 16, &SetViewportExtEx},       // state
    {emr::SetViewportOrgEx, 16, &SetViewportOrgEx},       // state
    {emr::SetPixelV, 20, &SetPixelV},                     // drawing
    {emr::SetMapMode, 12, &SetMapMode},                   // state
    {emr::SetBkMode, 12, &SetBkMode},                     // state
    {emr::SetPolyFillMode, 12, &SetPolyFillMode},         // state
    {emr::SetRop2, 12, &SetRop2},                         // state
    {emr::SetTextAlign, 12, &SetTextAlign},               // state
    {emr::SetTextColor, 12, &SetTextColor},               // state
    {emr::SetBkColor, 12, &SetBkColor},                   // state
    {emr::OffsetClipRgn, 16, &OffsetClipRgn},             // clipping
    {emr::MoveToEx, 16, &MoveToEx},                       // drawing
    {emr::ExcludeClipRect, 24, &ExcludeClipRect},         // clipping
    {emr::IntersectClipRect, 24, &IntersectClipRect},     // clipping
    {emr::ScaleViewportExtEx, 24, &ScaleViewportExtEx},   // state
    {emr::ScaleWindowExtEx, 24, &ScaleWindowExtEx},       // state
    {emr::SaveDC, 8, &SaveDC},                            // state
    {emr::RestoreDC, 12, &RestoreDC},                     // state
    {emr::SetWorldTransform, 32, &SetWorldTransform},     // state
    {emr::ModifyWorldTransform, 36, &ModifyWorldTransform},  // state
    {emr::SelectObject, 12, &SelectObject},               // objects
    {emr::CreatePen, 28, &CreatePen},                     // objects
    {emr::CreateBrushIndirect, 24, &CreateBrushIndirect},  // objects
    {emr::DeleteObject, 12, &DeleteObject},               // objects
    {emr::AngleArc, 28, &AngleArc},                       // drawing
    {emr::Ellipse, 24, &Ellipse},                         // drawing
    {emr::Rectangle, 24, &Rectangle},                     // drawing
    {emr::RoundRect, 32, &RoundRect},                     // drawing
    {emr::Arc, 40, &Arc},                                 // drawing
    {emr::Chord, 40, &Chord},                             // drawing
    {emr::Pie, 40, &Pie},                                 // drawing
    {emr::SelectPalette, 12, &SelectPalette},             // objects
    {emr::CreatePalette, 16, &CreatePalette},             // objects
    {emr::SetPaletteEntries, 20, &SetPaletteEntries},     // objects
    {emr::ResizePalette, 16, &ResizePalette},             // objects
    {emr::LineTo, 16, &LineTo},                           // drawing
    {emr::ArcTo, 40, &ArcTo},                             // drawing
    {emr::PolyDraw, 28, &PolyDraw32},                     // drawing
    {emr::SetArcDirection, 12, &SetArcDirection},         // state
    {emr::BeginPath, 8, &BeginPath},                      // paths
    {emr::EndPath, 8, &EndPath},                          // paths
    {emr::CloseFigure, 8, &CloseFigure},                  // paths
    {emr::FillPath, 8, &FillPath},                        // paths
    {emr::StrokeAndFillPath, 8, &StrokeAndFillPath},      // paths
    {emr::StrokePath, 8, &StrokePath},                    // paths
    {emr::SelectClipPath, 12, &SelectClipPath},           // clipping
    {emr::AbortPath, 8, &AbortPath},                      // paths
    {emr::FillRgn, 32, &FillRgn},                         // drawing
    {emr::PaintRgn, 28, &PaintRgn},                       // drawing
    {emr::FrameRgn, 40, &FrameRgn},                       // drawing
    {emr::InvertRgn, 28, &InvertRgn},                     // drawing
    {emr::GradientFill, 36, &GradientFill},               // drawing
    {emr::ExtSelectClipRgn, 16, &ExtSelectClipRgn},       // clipping
    {emr::BitBlt, 100, &BitBlt},                          // bitmaps
    {emr::StretchBlt, 108, &StretchBlt},                  // bitmaps
    {emr::SetDIBitsToDevice, 76, &SetDIBitsToDevice},     // bitmaps
    {emr::StretchDIBits, 80, &StretchDIBits},             // bitmaps
    {emr::ExtCreateFontIndirectW, 104, &ExtCreateFontIndirectW},  // objects
    {emr::ExtTextOutA, 76, &ExtTextOutA},                 // drawing
    {emr::ExtTextOutW, 76, &ExtTextOutW},                 // drawing
    {emr::PolyTextOutA, 40, &PolyTextOutA},               // drawing
    {emr::PolyTextOutW, 40, &PolyTextOutW},               // drawing
    {emr::PolyBezier16, 28, &PolyBezier16},               // drawing
    {emr::Polygon16, 28, &Polygon16},                     // drawing
    {emr::Polyline16, 28, &Polyline16},                   // drawing
    {emr::PolyBezierTo16, 28, &PolyBezierTo16},           // drawing
    {emr::PolylineTo16, 28, &PolylineTo16},               // drawing
    {emr::PolyPolyline16, 32, &PolyPolyline16},           // drawing
    {emr::PolyPolygon16, 32, &PolyPolygon16},             // drawing
    {emr::PolyDraw16, 28, &PolyDraw16},                   // drawing
    {emr::CreateMonoBrush, 32, &CreateDibPatternBrush},   // objects
    {emr::CreateDIBPatternBrushPt, 32, &CreateDibPatternBrush},  // objects
    {emr::ExtCreatePen, 52, &ExtCreatePen},               // objects
    {emr::CreateColorSpace, 12, &CreatePlaceholder},      // objects
    {emr::AlphaBlend, 108, &AlphaBlend},                  // bitmaps
    {emr::TransparentBlt, 108, &TransparentBlt},          // bitmaps
    {emr::CreateColorSpaceW, 12, &CreatePlaceholder},     // objects
};

const TEntry* Find(std::uint32_t type) {
  static const auto index = [] {
    std::array<const TEntry*, emr::Last + 1> byType{};
    for (const TEntry& e : Table) byType[e.Type] = &e;
    return byType;
  }();
  return type < index.size() ? index[type] : nullptr;
}

// The header's reference device: pixels per millimetre (96 dpi when it gives none).
QSizeF ReferencePixelsPerMm(const TRecord& header) {
  const double devX = header.I32(72), devY = header.I32(76), mmX = header.I32(80), mmY = header.I32(84);
  const double fallback = 96 / 25.4;
  double px = devX > 0 && mmX > 0 ? devX / mmX : fallback;
  double py = devY > 0 && mmY > 0 ? devY / mmY : fallback;
  if (!std::isfinite(px) || px > 1e6) px = fallback;
  if (!std::isfinite(py) || py > 1e6) py = fallback;
  return QSizeF(px, py);
}

}  // namespace

void PlayEnhancedRecords(QPainter& painter, const TMetafileData& metafile, const QRectF& target) {
  const std::vector<std::uint8_t>& bytes = metafile.Bytes();
  const std::size_t total = std::min(metafile.RecordBytes(), bytes.size());
  if (total < emr::MinimumHeaderRecord) return;
  const TRecord header(bytes.data(), std::min<std::size_t>(total, TByteReader::Load<std::uint32_t>(bytes.data() + 4)));

  // The frame (0.01 mm) in the reference device's pixels; without one, the bounds.
  const QSizeF perMm = ReferencePixelsPerMm(header);
  const QRectF frameMm(QPointF(header.I32(24), header.I32(28)), QPointF(header.I32(32), header.I32(36)));
  QRectF frame(frameMm.left() / 100 * perMm.width(), frameMm.top() / 100 * perMm.height(),
               frameMm.width() / 100 * perMm.width(), frameMm.height() / 100 * perMm.height());
  if (!(frame.width() > 0 && frame.height() > 0)) {
    const QRectF bounds(QPointF(header.I32(8), header.I32(12)), QPointF(header.I32(16) + 1.0, header.I32(20) + 1.0));
    frame = bounds;
  }
  if (!(frame.width() > 0 && frame.height() > 0)) return;
  const QTransform toTarget = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                              QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height()) *
                              QTransform::fromTranslate(target.left(), target.top());
  if (!TPlaybackState::Usable(toTarget)) return;

  // Slot 0 stands for the metafile itself; the header says how many there are.
  TPlaybackState state(painter, target, toTarget, perMm, std::max<std::size_t>(header.U16(56), 1));
  // The metafile's own palette is selected for the drawing.
  if (!metafile.Palette().empty()) state.Dc.Palette = std::make_shared<TLogPalette>(TLogPalette{metafile.Palette()});
  std::size_t pos = 0;
  while (total - pos >= 8) {
    const std::uint32_t type = TByteReader::Load<std::uint32_t>(bytes.data() + pos);
    const std::uint32_t size = TByteReader::Load<std::uint32_t>(bytes.data() + pos + 4);
    if (size < 8 || size % 4 != 0 || size > total - pos) break;
    if (type == emr::Eof) break;
    if (const TEntry* entry = Find(type); entry && size >= entry->MinSize)
      entry->Handler(state, TRecord(bytes.data() + pos, size));
    pos += size;
  }
}

}  // namespace vcl::mf
