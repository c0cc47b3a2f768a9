// Plays enhanced metafile records. Handlers are grouped by kind (drawing,
// objects, state, clipping, paths, bitmaps) and take each record as the struct
// metafile/EmfRecords.h reads it; the table at the end lists every record that
// is acted on, in record-number order. The shared walk checks each record's
// envelope, the row checks the struct's smallest size, and only then does the
// handler see the record's fields; records not in the table are skipped.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/metafile/EmfRecords.h"
#include "platform/metafile/MetafileData.h"
#include "platform/metafile/PaletteRecords.h"
#include "platform/metafile/RecordWalk.h"
#include "platform/metafile/qt/CommonHandlers.h"
#include "platform/metafile/qt/DibImage.h"
#include "platform/metafile/qt/Drawing.h"
#include "platform/metafile/qt/Gradient.h"
#include "platform/metafile/qt/MaskedTransfer.h"
#include "platform/metafile/qt/Players.h"
#include "platform/metafile/qt/RecordDispatch.h"
#include "platform/metafile/qt/RecordValues.h"

namespace vcl::mf {

namespace {

// ---- record values as Qt's ---------------------------------------------------

std::vector<QRectF> Boxes(const emr::TRegionRects& rects) {
  std::vector<QRectF> boxes;
  boxes.reserve(rects.size());
  for (const TRectL& r : rects) boxes.push_back(BoxOf(r));
  return boxes;
}
// An object index, or a stock object with the top bit set.
void SplitIndex(std::uint32_t index, std::uint32_t* slot, bool* stock) {
  *slot = index & ~gdi::StockObjectFlag;
  *stock = (index & gdi::StockObjectFlag) != 0;
}
std::optional<TBrush> BrushNamed(const TPlaybackState& s, std::uint32_t index) {
  std::uint32_t slot = 0;
  bool stock = false;
  SplitIndex(index, &slot, &stock);
  return s.BrushObject(slot, stock);
}

QPainterPath PolyPolyPath(const emr::TPolyPoly& r, TFigureKind kind, Qt::FillRule rule) {
  QPainterPath path;
  path.setFillRule(rule);
  const std::vector<QPointF> points = PointsOf(r.Points);
  std::size_t next = 0;
  for (std::size_t i = 0; i < r.PolygonCounts.Count(); ++i) {
    const std::size_t n = r.PolygonCounts[i];
    if (n > points.size() - next) break;
    if (n == 0) continue;
    path.addPath(PolyPath(std::vector<QPointF>(points.begin() + next, points.begin() + next + n), kind, rule));
    next += n;
  }
  return path;
}

// ---- drawing ---------------------------------------------------------------

void PolyBezier(TPlaybackState& s, const emr::TPoly& r) {
  DrawFigure(s, BezierPath(PointsOf(r.Points)), TFigureKind::Open);
}
void PolyBezierTo(TPlaybackState& s, const emr::TPoly& r) {
  std::vector<QPointF> points = PointsOf(r.Points);
  if (points.empty()) return;
  points.insert(points.begin(), s.Dc.Position);
  ContinueFigure(s, BezierPath(points));
}
void PolylineTo(TPlaybackState& s, const emr::TPoly& r) {
  std::vector<QPointF> points = PointsOf(r.Points);
  if (points.empty()) return;
  points.insert(points.begin(), s.Dc.Position);
  ContinueFigure(s, PolyPath(points, TFigureKind::Open, Qt::OddEvenFill));
}
void PolyPolyline(TPlaybackState& s, const emr::TPolyPoly& r) {
  DrawFigure(s, PolyPolyPath(r, TFigureKind::Open, s.PolyFillRule()), TFigureKind::Open);
}
void PolyPolygon(TPlaybackState& s, const emr::TPolyPoly& r) {
  DrawFigure(s, PolyPolyPath(r, TFigureKind::Closed, s.PolyFillRule()), TFigureKind::Closed);
}
void PolyDraw(TPlaybackState& s, const emr::TPolyDraw& r) {
  if (!r.Path) return;
  const std::vector<QPointF> points = PointsOf(r.Path->Points);
  QPainterPath tail(s.Dc.Position);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::uint8_t type = r.Path->Types[i];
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

void SetPixelV(TPlaybackState& s, const emr::TSetPixelV& r) { SetPixel(s, PointOf(r.Point), r.Color); }


// A line from the current position to the arc's start, then the arc.
void ContinueWithArc(TPlaybackState& s, const QPainterPath& arc) {
  if (arc.elementCount() == 0) return;  // Qt makes no arc of a box it cannot use
  QPainterPath tail(s.Dc.Position);
  tail.lineTo(QPointF(arc.elementAt(0).x, arc.elementAt(0).y));
  tail.connectPath(arc);
  ContinueFigure(s, tail);
}
void ArcTo(TPlaybackState& s, const emr::TArc& r) {
  ContinueWithArc(s, ArcPath(s, BoxOf(r.Box), PointOf(r.Start), PointOf(r.End), TArcKind::Arc));
}

void AngleArc(TPlaybackState& s, const emr::TAngleArc& r) {
  const QPointF center = PointOf(r.Center);
  const double radius = r.Radius;
  const double start = r.StartAngle, sweep = r.SweepAngle;
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
  QPainterPath arc;
  arc.arcMoveTo(box, start);
  arc.arcTo(box, start, std::clamp<double>(sweep, -360.0, 360.0));
  ContinueWithArc(s, arc);
}

// Text recorded in the advanced graphics mode takes the whole mapping; any
// other mode counts as the compatible one.
TGlyphMapping GlyphsOf(std::uint32_t graphicsMode) {
  return graphicsMode == gdi::GraphicsAdvanced ? TGlyphMapping::Whole : TGlyphMapping::Upright;
}

// Text at `reference`; the rectangle counts only where the options ask for
// an opaque or a clipping one, as it does for the system.
void DrawText(TPlaybackState& s, std::uint32_t graphicsMode, TPointL reference, std::uint32_t options,
              const TRectL* rect, const std::u16string& text, const std::vector<std::int32_t>& advances) {
  if (options & gdi::TextGlyphIndex) return;  // glyph numbers of a font we do not have
  TTextRun run;
  run.Reference = PointOf(reference);
  run.Options = options;
  if (rect && (options & (gdi::TextOpaque | gdi::TextClipped))) run.Rect = BoxOf(*rect);
  run.Text = QString::fromStdU16String(text);
  run.Advances.assign(advances.begin(), advances.end());
  run.Glyphs = GlyphsOf(graphicsMode);
  DrawTextRun(s, run);
}
void DrawTextBlock(TPlaybackState& s, std::uint32_t graphicsMode, const emr::TTextBlock& b) {
  if (b.Text) DrawText(s, graphicsMode, b.Reference, b.Options, &b.Rect, *b.Text, b.Advances);
}
void ExtTextOut(TPlaybackState& s, const emr::TExtTextOut& r) { DrawTextBlock(s, r.GraphicsMode, r.Block); }
// The font's own advances; without a rectangle in the record there is none to
// clip to or fill.
void SmallTextOut(TPlaybackState& s, const emr::TSmallTextOut& r) {
  if (r.Text) DrawText(s, r.GraphicsMode, r.Reference, r.Options, r.Rect ? &*r.Rect : nullptr, *r.Text, {});
}
// The blocks are drawn in turn.
void PolyTextOut(TPlaybackState& s, const emr::TPolyTextOut& r) {
  if (r.Blocks)
    for (const emr::TTextBlock& block : *r.Blocks) DrawTextBlock(s, r.GraphicsMode, block);
}

// The regions these records draw are given in logical units, mapped as any
// figure is; only the clip region (ExtSelectClipRgn) is in device units.
QRegion LogicalRegion(const TPlaybackState& s, const emr::TRegionRects& rects) {
  return RegionFromRects(s, Boxes(rects), s.LogicalToTarget()) & s.ClipOrTarget();
}
void PaintRegion(TPlaybackState& s, const emr::TRegionRects& rects, const std::optional<TBrush>& brush) {
  if (brush) FillRegion(s, LogicalRegion(s, rects), *brush);
}
void FillRgn(TPlaybackState& s, const emr::TFillRgn& r) { PaintRegion(s, r.Rects, BrushNamed(s, r.Brush)); }
void PaintRgn(TPlaybackState& s, const emr::TRegionRecord& r) { PaintRegion(s, r.Rects, s.Dc.Brush); }
void FrameRgn(TPlaybackState& s, const emr::TFrameRgn& r) {
  const auto brush = BrushNamed(s, r.Brush);
  if (!brush) return;
  FrameRegion(s, Boxes(r.Rects), *brush, QSizeF(r.Stroke.X, r.Stroke.Y));
}
void InvertRgn(TPlaybackState& s, const emr::TRegionRecord& r) { InvertRegion(s, LogicalRegion(s, r.Rects)); }

// Alpha is not used.
void GradientFill(TPlaybackState& s, const emr::TGradientFill& r) {
  if (!r.Vertices || !r.Indices) return;
  std::vector<TGradientVertex> vertices;
  vertices.reserve(r.Vertices->size());
  for (const emr::TTriVertex& v : *r.Vertices)
    vertices.push_back({PointOf(v.Point), QColor(v.Red >> 8, v.Green >> 8, v.Blue >> 8)});
  const TValues<std::uint32_t>& indices = *r.Indices;
  if (r.Mode == gdi::GradientTriangle) {
    std::vector<std::array<std::uint32_t, 3>> triangles(r.ItemCount);
    for (std::size_t i = 0; i < triangles.size(); ++i)
      triangles[i] = {indices[3 * i], indices[3 * i + 1], indices[3 * i + 2]};
    GradientTriangles(s, vertices, triangles);
  } else {
    std::vector<std::array<std::uint32_t, 2>> rects(r.ItemCount);
    for (std::size_t i = 0; i < rects.size(); ++i) rects[i] = {indices[2 * i], indices[2 * i + 1]};
    GradientRects(s, vertices, rects, r.Mode == gdi::GradientRectV);
  }
}

// ---- objects ---------------------------------------------------------------

void SelectObject(TPlaybackState& s, const emr::TIndexRecord& r) {
  std::uint32_t slot = 0;
  bool stock = false;
  SplitIndex(r.Index, &slot, &stock);
  s.SelectObject(slot, stock);
}

void DeleteObject(TPlaybackState& s, const emr::TIndexRecord& r) { s.DeleteObject(r.Index); }

void CreatePen(TPlaybackState& s, const emr::TCreatePen& r) { s.CreateObject(r.Index, common::PenOf(r)); }

void CreateBrushIndirect(TPlaybackState& s, const emr::TCreateBrushIndirect& r) {
  s.CreateObject(r.Index, common::BrushOf(r));
}

void ExtCreatePen(TPlaybackState& s, const emr::TExtCreatePen& r) {
  TPen pen = common::PenOf(r);
  pen.Extended = true;
  if (r.BrushStyle == gdi::BrushNull) pen.Style = (pen.Style & ~gdi::PenStyleMask) | gdi::PenNull;
  if ((pen.Style & gdi::PenStyleMask) == gdi::PenUserStyle)
    pen.UserStyle.assign(r.StyleEntries.begin(), r.StyleEntries.end());
  s.CreateObject(r.Index, pen);
}

void ExtCreateFontIndirectW(TPlaybackState& s, const emr::TExtCreateFontIndirectW& r) {
  s.CreateObject(r.Index, common::FontOf(r));
}

// The brush of a record's pattern bitmap; a bitmap of one bit makes a
// monochrome brush (DecodePatternDib).
TBrush PatternBrush(const TPlaybackState& s, const emr::TRecordBitmap& b) {
  TBrush brush;
  brush.Style = gdi::BrushDibPatternPt;
  brush.Color = 0x808080;  // what shows when the pattern cannot be read
  if (b.Info && b.Bits) {
    // A colour table of palette indices takes the palette selected now.
    if (auto pattern = DecodePatternDib(b.Info->Data(), b.InfoSize, b.Bits->Data(), b.BitsSize,
                                        RecordDibRules(b.Usage, s.Palette()))) {
      brush.Pattern = std::make_shared<const QImage>(std::move(pattern->Image));
      brush.Monochrome = pattern->Monochrome;
    }
  }
  return brush;
}

void CreateDibPatternBrush(TPlaybackState& s, const emr::TCreateDibPatternBrush& r) {
  s.CreateObject(r.Index, PatternBrush(s, r.Bitmap));
}

// A monochrome brush made of a deeper bitmap paints the text colour alone,
// whatever the bitmap holds (as libUEMF's author saw the system do with
// 32-bit ones): every pixel is a 0.
void CreateMonoBrush(TPlaybackState& s, const emr::TCreateDibPatternBrush& r) {
  TBrush brush = PatternBrush(s, r.Bitmap);
  if (brush.Pattern && !brush.Monochrome) {
    QImage zeros(1, 1, QImage::Format_Mono);
    zeros.setColorTable({qRgb(0, 0, 0), qRgb(0xFF, 0xFF, 0xFF)});
    zeros.fill(0);
    brush.Pattern = std::make_shared<const QImage>(std::move(zeros));
    brush.Monochrome = true;
  }
  s.CreateObject(r.Index, brush);
}

void CreatePlaceholder(TPlaybackState& s, const emr::TIndexRecord& r) { s.CreateObject(r.Index, TPlaceholder{}); }

void CreatePalette(TPlaybackState& s, const emr::TCreatePalette& r) {
  s.CreateObject(r.Index, r.Palette ? TGdiObject(TPalette{r.Palette}) : TGdiObject(TPlaceholder{}));
}

// RealizePalette records change nothing: selecting the palette already made
// its entries the ones indices look up, which is all realising does on a
// true-colour surface.
void SelectPalette(TPlaybackState& s, const emr::TIndexRecord& r) {
  std::uint32_t slot = 0;
  bool stock = false;
  SplitIndex(r.Index, &slot, &stock);
  s.SelectPalette(slot, stock);
}

void SetPaletteEntries(TPlaybackState& s, const emr::TSetPaletteEntries& r) {
  if (TLogPalette* palette = s.PaletteObject(r.Index)) vcl::SetPaletteEntries(*palette, r.First, r.Entries, 0, r.Count);
}

void ResizePalette(TPlaybackState& s, const emr::TResizePalette& r) {
  if (TLogPalette* palette = s.PaletteObject(r.Index)) vcl::ResizePalette(*palette, r.Count);
}

// ---- state -----------------------------------------------------------------

// The header was read before playback began.
void Header(TPlaybackState&, const emr::THeader&) {}

void SetViewportExtEx(TPlaybackState& s, const emr::TPointRecord& r) {
  if (r.Point.X != 0 && r.Point.Y != 0) s.Dc.ViewportExt = PointOf(r.Point);
}
void SetViewportOrgEx(TPlaybackState& s, const emr::TPointRecord& r) { s.Dc.ViewportOrg = PointOf(r.Point); }
void SetBrushOrgEx(TPlaybackState& s, const emr::TPointRecord& r) { s.Dc.BrushOrigin = PointOf(r.Point); }

void ScaleExtent(QPointF& extent, const emr::TScaleExtent& r) {
  const double xn = r.XNum, xd = r.XDenom, yn = r.YNum, yd = r.YDenom;
  if (xd == 0 || yd == 0) return;
  const QPointF scaled(std::trunc(extent.x() * xn / xd), std::trunc(extent.y() * yn / yd));
  if (scaled.x() != 0 && scaled.y() != 0) extent = scaled;
}
void ScaleViewportExtEx(TPlaybackState& s, const emr::TScaleExtent& r) { ScaleExtent(s.Dc.ViewportExt, r); }
void ScaleWindowExtEx(TPlaybackState& s, const emr::TScaleExtent& r) { ScaleExtent(s.Dc.WindowExt, r); }

void SetMapMode(TPlaybackState& s, const emr::TValueRecord& r) {
  if (r.Value >= gdi::MapText && r.Value <= gdi::MapAnisotropic) s.Dc.MapMode = static_cast<int>(r.Value);
}
void RestoreDC(TPlaybackState& s, const emr::TValueRecord& r) { s.RestoreDC(static_cast<std::int32_t>(r.Value)); }

QTransform Transform(const emr::TXForm& x) { return QTransform(x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy); }
void SetWorldTransform(TPlaybackState& s, const emr::TSetWorldTransform& r) { s.Dc.World = Transform(r.Transform); }
void ModifyWorldTransform(TPlaybackState& s, const emr::TModifyWorldTransform& r) {
  const QTransform x = Transform(r.Transform);
  switch (r.Mode) {
    case gdi::WorldIdentity: s.Dc.World = QTransform(); break;
    case gdi::WorldLeftMultiply: s.Dc.World = x * s.Dc.World; break;
    case gdi::WorldRightMultiply: s.Dc.World = s.Dc.World * x; break;
    case gdi::WorldSet: s.Dc.World = x; break;
    default: break;
  }
}
void SetArcDirection(TPlaybackState& s, const emr::TValueRecord& r) {
  if (r.Value == gdi::ArcCounterClockwise || r.Value == gdi::ArcClockwise)
    s.Dc.ArcDirection = static_cast<int>(r.Value);
}

// The record says an integer; the system writes the float its call takes.
// The bits of any float from 1 up lie far above an integer limit anyone
// sets, so those are read as a float. A limit below 1 is refused.
void SetMiterLimit(TPlaybackState& s, const emr::TValueRecord& r) {
  float asFloat = 0;
  std::memcpy(&asFloat, &r.Value, sizeof asFloat);
  const double limit = r.Value >= 0x3F800000u && r.Value < 0x7F800000u ? asFloat : static_cast<double>(r.Value);
  if (limit >= 1) s.Dc.MiterLimit = limit;
}

// ---- clipping --------------------------------------------------------------

void SelectClipPath(TPlaybackState& s, const emr::TValueRecord& r) { SelectClipPath(s, static_cast<int>(r.Value)); }
void SetMetaRgn(TPlaybackState& s, const emr::TEmptyRecord&) { s.SetMetaRegion(); }

void ExtSelectClipRgn(TPlaybackState& s, const emr::TExtSelectClipRgn& r) {
  const int mode = static_cast<int>(r.Mode);
  if (mode == gdi::RegionCopy && r.DataSize == 0) {
    s.SetClip(std::nullopt);
    return;
  }
  CombineClip(s, RegionFromRects(s, Boxes(r.Rects), s.ToTarget()), mode);
}

// ---- paths -----------------------------------------------------------------

void BeginPath(TPlaybackState& s, const emr::TEmptyRecord&) {
  s.PathOpen = true;
  s.FigureOpen = false;
  s.Path = QPainterPath();
}
void EndPath(TPlaybackState& s, const emr::TEmptyRecord&) { s.PathOpen = false; }
void CloseFigure(TPlaybackState& s, const emr::TEmptyRecord&) { CloseFigure(s); }
void FillPath(TPlaybackState& s, const emr::TEmptyRecord&) { UsePath(s, TPathUse::Fill); }
void StrokeAndFillPath(TPlaybackState& s, const emr::TEmptyRecord&) { UsePath(s, TPathUse::StrokeAndFill); }
void StrokePath(TPlaybackState& s, const emr::TEmptyRecord&) { UsePath(s, TPathUse::Stroke); }
void FlattenPath(TPlaybackState& s, const emr::TEmptyRecord&) { FlattenPath(s); }
void WidenPath(TPlaybackState& s, const emr::TEmptyRecord&) { WidenPath(s); }
void AbortPath(TPlaybackState& s, const emr::TEmptyRecord&) {
  s.PathOpen = false;
  s.Path = QPainterPath();
}

// ---- bitmaps ---------------------------------------------------------------

// The part of the record's bitmap under `source`. Source rectangles of
// StretchDIBits and SetDIBitsToDevice count from the bottom-left corner of a
// bottom-up bitmap.
std::optional<TDibPart> RecordBitmap(const TPlaybackState& s, const emr::TRecordBitmap& b, const QRectF& source,
                                     TSourceOrigin origin = TSourceOrigin::TopLeft,
                                     TDibAlpha alpha = TDibAlpha::Ignore, TDibRows rows = {}) {
  if (b.InfoSize == 0 || !b.Info || !b.Bits) return std::nullopt;
  return DecodeDib(b.Info->Data(), b.InfoSize, b.Bits->Data(), b.BitsSize, RecordDibRules(b.Usage, s.Palette()),
                   source, origin, alpha, rows);
}

QRectF DestOf(const emr::TBitBlt& r) { return QRectF(r.Dest.X, r.Dest.Y, r.DestSize.X, r.DestSize.Y); }
QRectF SourceOf(const emr::TStretchBlt& r) { return QRectF(r.Source.X, r.Source.Y, r.SourceSize.X, r.SourceSize.Y); }

// Without a bitmap the transfer paints with the brush, black, white or inversion.
void Transfer(TPlaybackState& s, const emr::TBitBlt& r, const QRectF& source) {
  const QRectF dest = DestOf(r);
  if (r.Bitmap.InfoSize == 0) {
    PatternBlt(s, dest, r.RasterOperation);
    return;
  }
  if (auto part = RecordBitmap(s, r.Bitmap, source)) DrawImage(s, part->Image, part->Source, dest, r.RasterOperation);
}
void BitBlt(TPlaybackState& s, const emr::TBitBlt& r) {
  Transfer(s, r, QRectF(r.Source.X, r.Source.Y, r.DestSize.X, r.DestSize.Y));
}
void StretchBlt(TPlaybackState& s, const emr::TStretchBlt& r) { Transfer(s, r, SourceOf(r)); }

void SetDIBitsToDevice(TPlaybackState& s, const emr::TSetDIBitsToDevice& r) {
  const TDibRows rows{r.StartScan, r.ScanCount};
  const QRectF source(r.Source.X, r.Source.Y, r.SourceSize.X, r.SourceSize.Y);
  const QRectF dest(r.Dest.X, r.Dest.Y, source.width(), source.height());
  if (auto part = RecordBitmap(s, r.Bitmap, source, TSourceOrigin::BottomLeftOfBottomUp, TDibAlpha::Ignore, rows))
    DrawImage(s, part->Image, part->Source, dest, gdi::RopSrcCopy);
}

void StretchDIBits(TPlaybackState& s, const emr::TStretchDIBits& r) {
  const QRectF dest(r.Dest.X, r.Dest.Y, r.DestSize.X, r.DestSize.Y);
  if (r.Bitmap.InfoSize == 0) {
    PatternBlt(s, dest, r.RasterOperation);
    return;
  }
  const QRectF source(r.Source.X, r.Source.Y, r.SourceSize.X, r.SourceSize.Y);
  if (auto part = RecordBitmap(s, r.Bitmap, source, TSourceOrigin::BottomLeftOfBottomUp))
    DrawImage(s, part->Image, part->Source, dest, r.RasterOperation);
}

// The brush colour the pattern operations of a masked transfer paint.
QRgb BrushColor(const TPlaybackState& s) { return s.ColorRef(s.Dc.Brush.Color).rgb(); }

// The mask under the source part `shown` of a transfer: the mask pixel at
// `maskAt` meets the source rectangle's top-left pixel, which lies at
// `shown.Source.topLeft()` in the part's image. None without a mask, or when
// the mask cannot be read (then the transfer goes as one without).
std::optional<QImage> MaskFor(const TPlaybackState& s, const emr::TRecordBitmap& mask, TPointL maskAt,
                              const TDibPart& shown) {
  if (mask.InfoSize == 0 || !mask.Info || !mask.Bits) return std::nullopt;
  const QRectF requested(maskAt.X - shown.Source.left(), maskAt.Y - shown.Source.top(), shown.Image.width(),
                         shown.Image.height());
  auto part = DecodeMaskDib(mask.Info->Data(), mask.InfoSize, mask.Bits->Data(), mask.BitsSize,
                            RecordDibRules(mask.Usage, s.Palette()), requested);
  if (!part) return std::nullopt;
  return AlignedMask(*part, shown.Image.size());
}

// The foreground operation where the mask is 1, the background one where it
// is 0. Without a mask it is BitBlt with the foreground operation; without a
// source bitmap, as BitBlt without one.
void MaskBlt(TPlaybackState& s, const emr::TMaskBlt& r) {
  const std::uint32_t foreground = r.RasterOperation & 0x00FFFFFFu;
  const QRectF dest = DestOf(r);
  if (r.Bitmap.InfoSize == 0) {
    PatternBlt(s, dest, foreground);
    return;
  }
  auto part = RecordBitmap(s, r.Bitmap, QRectF(r.Source.X, r.Source.Y, r.DestSize.X, r.DestSize.Y));
  if (!part) return;
  const std::optional<QImage> mask = MaskFor(s, r.Mask, r.MaskAt, *part);
  if (!mask) {
    DrawImage(s, part->Image, part->Source, dest, foreground);
    return;
  }
  for (const TMaskedPass& pass : MaskedPasses(part->Image, *mask, r.RasterOperation, BrushColor(s)))
    DrawImage(s, pass.Image, part->Source, dest, pass.Rop);
}

// The source rectangle onto the parallelogram of the three corners, copied
// where the mask is 1 (everywhere without one).
void PlgBlt(TPlaybackState& s, const emr::TPlgBlt& r) {
  auto part = RecordBitmap(s, r.Bitmap, QRectF(r.Source.X, r.Source.Y, r.SourceSize.X, r.SourceSize.Y));
  if (!part) return;
  const QPointF a = PointOf(r.Corners[0]), b = PointOf(r.Corners[1]), c = PointOf(r.Corners[2]);
  const QTransform onto(b.x() - a.x(), b.y() - a.y(), c.x() - a.x(), c.y() - a.y(), a.x(), a.y());
  QImage shown = part->Image;
  if (const std::optional<QImage> mask = MaskFor(s, r.Mask, r.MaskAt, *part)) {
    // Copy where the mask is 1, the destination kept where it is 0.
    constexpr std::uint32_t CopyThroughMask = std::uint32_t{gdi::RopIndex(gdi::RopDstCopy)} << 24 | gdi::RopSrcCopy;
    std::vector<TMaskedPass> passes = MaskedPasses(part->Image, *mask, CopyThroughMask, 0);
    if (passes.empty()) return;
    shown = std::move(passes.front().Image);
  }
  DrawImageOnto(s, shown, part->Source, onto, gdi::RopSrcCopy);
}

// Source over destination, as the system blends: each pixel weighted by the
// constant alpha, and with BlendSourceAlpha by its own premultiplied alpha
// too, so that the destination keeps (1 - alpha x constant) of itself. The
// system refuses any other operation, and per-pixel alpha of a bitmap that is
// not 32-bit; then nothing is drawn.
void AlphaBlend(TPlaybackState& s, const emr::TAlphaBlend& r) {
  if (r.Operation != gdi::BlendSourceOver) return;
  const bool perPixel = (r.AlphaFormat & gdi::BlendSourceAlpha) != 0;
  const TDibAlpha alpha = perPixel ? TDibAlpha::Premultiplied : TDibAlpha::Ignore;
  if (auto part = RecordBitmap(s, r.Bitmap, SourceOf(r), TSourceOrigin::TopLeft, alpha))
    DrawImage(s, part->Image, part->Source, DestOf(r), gdi::RopSrcCopy, r.ConstantAlpha / 255.0);
}

// The colour that stays transparent stands where the raster operation does.
void TransparentBlt(TPlaybackState& s, const emr::TStretchBlt& r) {
  auto part = RecordBitmap(s, r.Bitmap, SourceOf(r));
  if (!part) return;
  const QRgb key = s.ColorRef(r.RasterOperation).rgb();
  QImage keyed = part->Image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((row[x] | 0xFF000000u) == (key | 0xFF000000u)) row[x] = 0;
  }
  DrawImage(s, keyed, part->Source, DestOf(r), gdi::RopSrcCopy);
}

// ---- the table -------------------------------------------------------------

// Record number, struct and handler; kind in the comment.
constexpr TDispatchRow Table[] = {
    Row<emr::THeader, &Header>(emr::Header),  // state
    Row<emr::TPoly, &PolyBezier>(emr::PolyBezier),  // drawing
    Row<emr::TPoly, &common::Polygon<emr::TPoly>>(emr::Polygon),  // drawing
    Row<emr::TPoly, &common::Polyline<emr::TPoly>>(emr::Polyline),  // drawing
    Row<emr::TPoly, &PolyBezierTo>(emr::PolyBezierTo),  // drawing
    Row<emr::TPoly, &PolylineTo>(emr::PolylineTo),  // drawing
    Row<emr::TPolyPoly, &PolyPolyline>(emr::PolyPolyline),  // drawing
    Row<emr::TPolyPoly, &PolyPolygon>(emr::PolyPolygon),  // drawing
    Row<emr::TPointRecord, &common::SetWindowExt<emr::TPointRecord>>(emr::SetWindowExtEx),  // state
    Row<emr::TPointRecord, &common::SetWindowOrg<emr::TPointRecord>>(emr::SetWindowOrgEx),  // state
    Row<emr::TPointRecord, &SetViewportExtEx>(emr::SetViewportExtEx),  // state
    Row<emr::TPointRecord, &SetViewportOrgEx>(emr::SetViewportOrgEx),  // state
    Row<emr::TPointRecord, &SetBrushOrgEx>(emr::SetBrushOrgEx),  // state
    Row<emr::TSetPixelV, &SetPixelV>(emr::SetPixelV),  // drawing
    Row<emr::TValueRecord, &SetMapMode>(emr::SetMapMode),  // state
    Row<emr::TValueRecord, &common::SetBkMode<emr::TValueRecord>>(emr::SetBkMode),  // state
    Row<emr::TValueRecord, &common::SetPolyFillMode<emr::TValueRecord>>(emr::SetPolyFillMode),  // state
    Row<emr::TValueRecord, &common::SetRop2<emr::TValueRecord>>(emr::SetRop2),  // state
    Row<emr::TValueRecord, &common::SetStretchBltMode<emr::TValueRecord>>(emr::SetStretchBltMode),  // state
    Row<emr::TValueRecord, &common::SetTextAlign<emr::TValueRecord>>(emr::SetTextAlign),  // state
    Row<emr::TColorRecord, &common::SetTextColor<emr::TColorRecord>>(emr::SetTextColor),  // state
    Row<emr::TColorRecord, &common::SetBkColor<emr::TColorRecord>>(emr::SetBkColor),  // state
    Row<emr::TPointRecord, &common::OffsetClipRgn<emr::TPointRecord>>(emr::OffsetClipRgn),  // clipping
    Row<emr::TPointRecord, &common::MoveTo<emr::TPointRecord>>(emr::MoveToEx),  // drawing
    Row<emr::TEmptyRecord, &SetMetaRgn>(emr::SetMetaRgn),  // clipping
    Row<emr::TBoxRecord, &common::ExcludeClipRect<emr::TBoxRecord>>(emr::ExcludeClipRect),  // clipping
    Row<emr::TBoxRecord, &common::IntersectClipRect<emr::TBoxRecord>>(emr::IntersectClipRect),  // clipping
    Row<emr::TScaleExtent, &ScaleViewportExtEx>(emr::ScaleViewportExtEx),  // state
    Row<emr::TScaleExtent, &ScaleWindowExtEx>(emr::ScaleWindowExtEx),  // state
    Row<emr::TEmptyRecord, &common::SaveDC<emr::TEmptyRecord>>(emr::SaveDC),  // state
    Row<emr::TValueRecord, &RestoreDC>(emr::RestoreDC),  // state
    Row<emr::TSetWorldTransform, &SetWorldTransform>(emr::SetWorldTransform),  // state
    Row<emr::TModifyWorldTransform, &ModifyWorldTransform>(emr::ModifyWorldTransform),  // state
    Row<emr::TIndexRecord, &SelectObject>(emr::SelectObject),  // objects
    Row<emr::TCreatePen, &CreatePen>(emr::CreatePen),  // objects
    Row<emr::TCreateBrushIndirect, &CreateBrushIndirect>(emr::CreateBrushIndirect),  // objects
    Row<emr::TIndexRecord, &DeleteObject>(emr::DeleteObject),  // objects
    Row<emr::TAngleArc, &AngleArc>(emr::AngleArc),  // drawing
    Row<emr::TBoxRecord, &common::Ellipse<emr::TBoxRecord>>(emr::Ellipse),  // drawing
    Row<emr::TBoxRecord, &common::Rectangle<emr::TBoxRecord>>(emr::Rectangle),  // drawing
    Row<emr::TRoundRect, &common::RoundRect<emr::TRoundRect>>(emr::RoundRect),  // drawing
    Row<emr::TArc, &common::ArcFigure<TArcKind::Arc, emr::TArc>>(emr::Arc),  // drawing
    Row<emr::TArc, &common::ArcFigure<TArcKind::Chord, emr::TArc>>(emr::Chord),  // drawing
    Row<emr::TArc, &common::ArcFigure<TArcKind::Pie, emr::TArc>>(emr::Pie),  // drawing
    Row<emr::TIndexRecord, &SelectPalette>(emr::SelectPalette),  // objects
    Row<emr::TCreatePalette, &CreatePalette>(emr::CreatePalette),  // objects
    Row<emr::TSetPaletteEntries, &SetPaletteEntries>(emr::SetPaletteEntries),  // objects
    Row<emr::TResizePalette, &ResizePalette>(emr::ResizePalette),  // objects
    Row<emr::TPointRecord, &common::LineTo<emr::TPointRecord>>(emr::LineTo),  // drawing
    Row<emr::TArc, &ArcTo>(emr::ArcTo),  // drawing
    Row<emr::TPolyDraw, &PolyDraw>(emr::PolyDraw),  // drawing
    Row<emr::TValueRecord, &SetArcDirection>(emr::SetArcDirection),  // state
    Row<emr::TValueRecord, &SetMiterLimit>(emr::SetMiterLimit),  // state
    Row<emr::TEmptyRecord, &BeginPath>(emr::BeginPath),  // paths
    Row<emr::TEmptyRecord, &EndPath>(emr::EndPath),  // paths
    Row<emr::TEmptyRecord, &CloseFigure>(emr::CloseFigure),  // paths
    Row<emr::TEmptyRecord, &FillPath>(emr::FillPath),  // paths
    Row<emr::TEmptyRecord, &StrokeAndFillPath>(emr::StrokeAndFillPath),  // paths
    Row<emr::TEmptyRecord, &StrokePath>(emr::StrokePath),  // paths
    Row<emr::TEmptyRecord, &FlattenPath>(emr::FlattenPath),  // paths
    Row<emr::TEmptyRecord, &WidenPath>(emr::WidenPath),  // paths
    Row<emr::TValueRecord, &SelectClipPath>(emr::SelectClipPath),  // clipping
    Row<emr::TEmptyRecord, &AbortPath>(emr::AbortPath),  // paths
    Row<emr::TFillRgn, &FillRgn>(emr::FillRgn),  // drawing
    Row<emr::TRegionRecord, &PaintRgn>(emr::PaintRgn),  // drawing
    Row<emr::TFrameRgn, &FrameRgn>(emr::FrameRgn),  // drawing
    Row<emr::TRegionRecord, &InvertRgn>(emr::InvertRgn),  // drawing
    Row<emr::TGradientFill, &GradientFill>(emr::GradientFill),  // drawing
    Row<emr::TExtSelectClipRgn, &ExtSelectClipRgn>(emr::ExtSelectClipRgn),  // clipping
    Row<emr::TBitBlt, &BitBlt>(emr::BitBlt),  // bitmaps
    Row<emr::TStretchBlt, &StretchBlt>(emr::StretchBlt),  // bitmaps
    Row<emr::TMaskBlt, &MaskBlt>(emr::MaskBlt),  // bitmaps
    Row<emr::TPlgBlt, &PlgBlt>(emr::PlgBlt),  // bitmaps
    Row<emr::TSetDIBitsToDevice, &SetDIBitsToDevice>(emr::SetDIBitsToDevice),  // bitmaps
    Row<emr::TStretchDIBits, &StretchDIBits>(emr::StretchDIBits),  // bitmaps
    Row<emr::TExtCreateFontIndirectW, &ExtCreateFontIndirectW>(emr::ExtCreateFontIndirectW),  // objects
    Row<emr::TExtTextOut, &ExtTextOut>(emr::ExtTextOutA),  // drawing
    Row<emr::TExtTextOut, &ExtTextOut>(emr::ExtTextOutW),  // drawing
    Row<emr::TPolyTextOut, &PolyTextOut>(emr::PolyTextOutA),  // drawing
    Row<emr::TPolyTextOut, &PolyTextOut>(emr::PolyTextOutW),  // drawing
    Row<emr::TPoly, &PolyBezier>(emr::PolyBezier16),  // drawing
    Row<emr::TPoly, &common::Polygon<emr::TPoly>>(emr::Polygon16),  // drawing
    Row<emr::TPoly, &common::Polyline<emr::TPoly>>(emr::Polyline16),  // drawing
    Row<emr::TPoly, &PolyBezierTo>(emr::PolyBezierTo16),  // drawing
    Row<emr::TPoly, &PolylineTo>(emr::PolylineTo16),  // drawing
    Row<emr::TPolyPoly, &PolyPolyline>(emr::PolyPolyline16),  // drawing
    Row<emr::TPolyPoly, &PolyPolygon>(emr::PolyPolygon16),  // drawing
    Row<emr::TPolyDraw, &PolyDraw>(emr::PolyDraw16),  // drawing
    Row<emr::TCreateDibPatternBrush, &CreateMonoBrush>(emr::CreateMonoBrush),  // objects
    Row<emr::TCreateDibPatternBrush, &CreateDibPatternBrush>(emr::CreateDIBPatternBrushPt),  // objects
    Row<emr::TExtCreatePen, &ExtCreatePen>(emr::ExtCreatePen),  // objects
    Row<emr::TIndexRecord, &CreatePlaceholder>(emr::CreateColorSpace),  // objects
    Row<emr::TSmallTextOut, &SmallTextOut>(emr::SmallTextOut),  // drawing
    Row<emr::TAlphaBlend, &AlphaBlend>(emr::AlphaBlend),  // bitmaps
    Row<emr::TStretchBlt, &TransparentBlt>(emr::TransparentBlt),  // bitmaps
    Row<emr::TSetTextJustification, &common::SetTextJustification<emr::TSetTextJustification>>(
        emr::SetTextJustification),  // state
    Row<emr::TIndexRecord, &CreatePlaceholder>(emr::CreateColorSpaceW),  // objects
};

const TDispatchIndex<emr::Last + 1> Rows(Table, [](std::uint32_t type) { return type; });

// The header's reference device: pixels per millimetre (96 dpi when it gives none).
QSizeF ReferencePixelsPerMm(const emr::THeader& header) {
  const double devX = header.DevicePixels.X, devY = header.DevicePixels.Y;
  const double mmX = header.DeviceMillimetres.X, mmY = header.DeviceMillimetres.Y;
  const double fallback = 96 / 25.4;
  double px = devX > 0 && mmX > 0 ? devX / mmX : fallback;
  double py = devY > 0 && mmY > 0 ? devY / mmY : fallback;
  if (!std::isfinite(px) || px > 1e6) px = fallback;
  if (!std::isfinite(py) || py > 1e6) py = fallback;
  return QSizeF(px, py);
}

}  // namespace

void PlayEnhancedRecords(QPainter& painter, const TMetafileData& metafile, const QRectF& target, TRecordTrace* trace) {
  const std::vector<std::uint8_t>& bytes = metafile.Bytes();
  const std::size_t total = std::min(metafile.RecordBytes(), bytes.size());
  const auto headerRecord = TFixedRecord<emr::THeader::MinSize>::Of(TRecordView(bytes.data(), total));
  if (!headerRecord) return;
  const emr::THeader header = emr::THeader::Read(*headerRecord);

  // The frame (0.01 mm) in the reference device's pixels; without one, the bounds.
  const QSizeF perMm = ReferencePixelsPerMm(header);
  const TRect frameMm = metafile.Frame();
  const QRectF frameBox(QPointF(frameMm.Left, frameMm.Top), QPointF(frameMm.Right, frameMm.Bottom));
  QRectF frame(frameBox.left() / 100 * perMm.width(), frameBox.top() / 100 * perMm.height(),
               frameBox.width() / 100 * perMm.width(), frameBox.height() / 100 * perMm.height());
  if (!(frame.width() > 0 && frame.height() > 0)) {
    const TRectL& b = header.Bounds;
    frame = QRectF(QPointF(b.Left, b.Top), QPointF(b.Right + 1.0, b.Bottom + 1.0));
  }
  if (!(frame.width() > 0 && frame.height() > 0)) return;
  const QTransform toTarget = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                              QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height()) *
                              QTransform::fromTranslate(target.left(), target.top());
  if (!TPlaybackState::Usable(toTarget)) return;

  // Slot 0 stands for the metafile itself; the header says how many there are.
  TPlaybackState state(painter, target, toTarget, perMm, std::max<std::size_t>(header.Handles, 1));
  // The metafile's own palette is selected for the drawing.
  if (!metafile.Palette().empty()) state.Dc.Palette = std::make_shared<TLogPalette>(TLogPalette{metafile.Palette()});
  WalkEnhancedRecords(bytes.data(), total, trace, [&](std::uint32_t type, const TRecordView& record) {
    Rows.Play(type, state, record, trace);
  });
}

}  // namespace vcl::mf
