// Plays Windows metafile records the way the conversion into an enhanced
// metafile in the anisotropic mapping mode lays them out: the window the
// records set (or the placeable bounding box until they set one) fills the
// target. Handlers are grouped by kind; the table lists every record that is
// acted on with the smallest size its fixed fields need. A record is found by
// the low byte of its function number, as the format defines.
#include <array>
#include <cmath>

#include "platform/metafile/MetafileData.h"
#include "platform/metafile/PaletteRecords.h"
#include "platform/metafile/RecordView.h"
#include "platform/qt/metafile/DibImage.h"
#include "platform/qt/metafile/Drawing.h"
#include "platform/qt/metafile/Players.h"

namespace vcl::mf {

namespace {

using TRecord = TRecordView;
using THandler = void (*)(TPlaybackState&, const TRecord&);

constexpr std::size_t P = meta::RecordHeaderBytes;  // parameters begin after size and function

// ---- reading helpers ------------------------------------------------------

// Points are stored y first in the fixed records: (y, x).
QPointF YX(const TRecord& r, std::size_t at) { return QPointF(r.I16(at + 2), r.I16(at)); }
// Boxes are stored bottom, right, top, left.
QRectF BottomRightTopLeft(const TRecord& r, std::size_t at) {
  return QRectF(QPointF(r.I16(at + 6), r.I16(at + 4)), QPointF(r.I16(at + 2), r.I16(at)));
}

std::vector<QPointF> Points(const TRecord& r, std::size_t at, std::uint64_t count) {
  std::vector<QPointF> points;
  if (!r.HasArray(at, count, 4)) return points;
  points.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < count; ++i) points.emplace_back(r.I16(at + 4 * i), r.I16(at + 4 * i + 2));
  return points;
}

Qt::FillRule Rule(const TPlaybackState& s) {
  return s.Dc.PolyFillMode == gdi::FillWinding ? Qt::WindingFill : Qt::OddEvenFill;
}

// ---- drawing ---------------------------------------------------------------

void LineTo(TPlaybackState& s, const TRecord& r) {
  QPainterPath tail(s.Dc.Position);
  tail.lineTo(YX(r, P));
  ContinueFigure(s, tail);
}
void MoveTo(TPlaybackState& s, const TRecord& r) {
  s.Dc.Position = YX(r, P);
  s.FigureOpen = false;
}

void Rectangle(TPlaybackState& s, const TRecord& r) {
  QPainterPath path;
  path.addRect(BottomRightTopLeft(r, P).normalized());
  DrawFigure(s, path, TFigureKind::Closed);
}
void Ellipse(TPlaybackState& s, const TRecord& r) {
  DrawFigure(s, EllipsePath(BottomRightTopLeft(r, P)), TFigureKind::Closed);
}
// Corner height, corner width, then the box.
void RoundRect(TPlaybackState& s, const TRecord& r) {
  DrawFigure(s, RoundRectPath(BottomRightTopLeft(r, P + 4), r.I16(P + 2), r.I16(P)), TFigureKind::Closed);
}
// End point, start point (each y, x), then the box.
void ArcRecord(TPlaybackState& s, const TRecord& r, TArcKind kind) {
  QPainterPath path = ArcPath(s, BottomRightTopLeft(r, P + 8), YX(r, P + 4), YX(r, P), kind);
  DrawFigure(s, path, kind == TArcKind::Arc ? TFigureKind::Open : TFigureKind::Closed);
}
void Arc(TPlaybackState& s, const TRecord& r) { ArcRecord(s, r, TArcKind::Arc); }
void Chord(TPlaybackState& s, const TRecord& r) { ArcRecord(s, r, TArcKind::Chord); }
void Pie(TPlaybackState& s, const TRecord& r) { ArcRecord(s, r, TArcKind::Pie); }

void Polygon(TPlaybackState& s, const TRecord& r) {
  DrawFigure(s, PolyPath(Points(r, P + 2, r.U16(P)), TFigureKind::Closed, Rule(s)), TFigureKind::Closed);
}
void Polyline(TPlaybackState& s, const TRecord& r) {
  DrawFigure(s, PolyPath(Points(r, P + 2, r.U16(P)), TFigureKind::Open, Rule(s)), TFigureKind::Open);
}
// Polygon count, the point count of each, then all points.
void PolyPolygon(TPlaybackState& s, const TRecord& r) {
  const std::size_t polys = r.U16(P);
  if (!r.HasArray(P + 2, polys, 2)) return;
  std::size_t at = P + 2 + 2 * polys;
  QPainterPath path;
  path.setFillRule(Rule(s));
  for (std::size_t i = 0; i < polys; ++i) {
    const std::size_t n = r.U16(P + 2 + 2 * i);
    std::vector<QPointF> points = Points(r, at, n);
    if (points.size() != n) break;
    if (n > 0) path.addPath(PolyPath(points, TFigureKind::Closed, Rule(s)));
    at += 4 * n;
  }
  DrawFigure(s, path, TFigureKind::Closed);
}

// Colour, then y, x.
void SetPixelRecord(TPlaybackState& s, const TRecord& r) { SetPixel(s, YX(r, P + 4), r.U32(P)); }

QString AnsiText(const TRecord& r, std::size_t at, std::size_t length) {
  return QString::fromLatin1(reinterpret_cast<const char*>(r.Data() + at), static_cast<qsizetype>(length));
}

// Length, the string padded to an even length, then y, x.
void TextOut(TPlaybackState& s, const TRecord& r) {
  const std::size_t length = r.U16(P);
  const std::size_t padded = (length + 1) & ~std::size_t{1};
  if (!r.Has(P + 2, padded + 4)) return;
  TTextRun run;
  run.Text = AnsiText(r, P + 2, length);
  run.Reference = YX(r, P + 2 + padded);
  DrawTextRun(s, run);
}

// y, x, length, options, [rectangle], string padded to even, [advances].
void ExtTextOut(TPlaybackState& s, const TRecord& r) {
  TTextRun run;
  run.Reference = YX(r, P);
  const std::size_t length = r.U16(P + 4);
  run.Options = r.U16(P + 6);
  std::size_t at = P + 8;
  if (run.Options & (gdi::TextOpaque | gdi::TextClipped)) {
    if (!r.Has(at, 8)) return;
    run.Rect = QRectF(QPointF(r.I16(at), r.I16(at + 2)), QPointF(r.I16(at + 4), r.I16(at + 6)));
    at += 8;
  }
  if (!r.Has(at, length)) return;
  run.Text = AnsiText(r, at, length);
  at += (length + 1) & ~std::size_t{1};
  if (r.HasArray(at, length, 2))
    for (std::size_t i = 0; i < length; ++i) run.Advances.push_back(r.I16(at + 2 * i));
  DrawTextRun(s, run);
}

// ---- objects ---------------------------------------------------------------

void SelectObject(TPlaybackState& s, const TRecord& r) { s.SelectObject(r.U16(P), false); }
void DeleteObject(TPlaybackState& s, const TRecord& r) { s.DeleteObject(r.U16(P)); }

// Style, width (x; y unused), colour.
void CreatePenIndirect(TPlaybackState& s, const TRecord& r) {
  TPen pen;
  pen.Style = r.U16(P);
  pen.Width = r.I16(P + 2);
  pen.Color = r.U32(P + 6);
  s.CreateObjectInFreeSlot(pen);
}

// Style, colour, hatch.
void CreateBrushIndirect(TPlaybackState& s, const TRecord& r) {
  TBrush brush;
  brush.Style = r.U16(P);
  brush.Color = r.U32(P + 2);
  brush.Hatch = r.U16(P + 6);
  if (brush.Style == gdi::BrushPattern || brush.Style == gdi::BrushDibPattern) brush.Style = gdi::BrushSolid;
  s.CreateObjectInFreeSlot(brush);
}

// The 16-bit logical font: height, width, escapement, orientation, weight,
// italic, underline, strike-out, character set, three precision bytes, pitch,
// face name (up to 32 bytes, ended by a zero).
void CreateFontIndirect(TPlaybackState& s, const TRecord& r) {
  TFont font;
  font.Height = r.I16(P);
  font.Width = r.I16(P + 2);
  font.Escapement = r.I16(P + 4);
  font.Weight = r.I16(P + 8);
  font.Italic = r.U8(P + 10) != 0;
  font.Underline = r.U8(P + 11) != 0;
  font.StrikeOut = r.U8(P + 12) != 0;
  QByteArray face;
  for (std::size_t i = 0; i < 32 && r.Has(P + 18 + i, 1); ++i) {
    const char c = static_cast<char>(r.U8(P + 18 + i));
    if (c == 0) break;
    face.append(c);
  }
  font.Face = QString::fromLatin1(face);
  s.CreateObjectInFreeSlot(font);
}

// Style, colour usage, then a packed bitmap.
void DibCreatePatternBrush(TPlaybackState& s, const TRecord& r) {
  TBrush brush;
  brush.Style = gdi::BrushDibPatternPt;
  brush.Color = 0x808080;
  // A colour table of palette indices takes the palette selected now.
  auto image = DecodePackedPatternDib(r.Data() + P + 4, r.Size() - (P + 4), RecordDibRules(r.U16(P + 2), s.Palette()));
  if (image) brush.Pattern = std::make_shared<const QImage>(std::move(*image));
  s.CreateObjectInFreeSlot(brush);
}

// Regions and old-style pattern brushes hold a slot.
void CreatePlaceholder(TPlaybackState& s, const TRecord&) { s.CreateObjectInFreeSlot(TPlaceholder{}); }

// A logical palette: version, entry count, entries. One that cannot be read
// still holds its slot, so that later objects land where the file expects.
void CreatePalette(TPlaybackState& s, const TRecord& r) {
  auto palette = ReadLogPalette(r, P);
  s.CreateObjectInFreeSlot(palette ? TGdiObject(TPalette{std::move(palette)}) : TGdiObject(TPlaceholder{}));
}

// RealizePalette records change nothing: selecting the palette already made
// its entries the ones indices look up, which is all realising does on a
// true-colour surface.
void SelectPalette(TPlaybackState& s, const TRecord& r) { s.SelectPalette(r.U16(P), false); }

// First entry, entry count, entries: set in the selected palette (never in the default one).
void SetPalEntries(TPlaybackState& s, const TRecord& r) {
  if (s.Dc.Palette) vcl::SetPaletteEntries(*s.Dc.Palette, r.U16(P), r, P + 4, r.U16(P + 2));
}

// Entry count, for the selected palette.
void ResizePalette(TPlaybackState& s, const TRecord& r) {
  if (s.Dc.Palette) vcl::ResizePalette(*s.Dc.Palette, r.U16(P));
}

// ---- state -----------------------------------------------------------------

void SetBkColor(TPlaybackState& s, const TRecord& r) { s.Dc.BkColor = r.U32(P); }
void SetTextColor(TPlaybackState& s, const TRecord& r) { s.Dc.TextColor = r.U32(P); }
void SetBkMode(TPlaybackState& s, const TRecord& r) {
  const int mode = r.U16(P);
  if (mode == gdi::BkTransparent || mode == gdi::BkOpaque) s.Dc.BkMode = mode;
}
void SetPolyFillMode(TPlaybackState& s, const TRecord& r) {
  const int mode = r.U16(P);
  if (mode == gdi::FillAlternate || mode == gdi::FillWinding) s.Dc.PolyFillMode = mode;
}
void SetRop2(TPlaybackState& s, const TRecord& r) {
  const int rop = r.U16(P);
  if (rop >= 1 && rop <= 16) s.Dc.Rop2 = rop;
}
void SetTextAlign(TPlaybackState& s, const TRecord& r) { s.Dc.TextAlign = r.U16(P); }
void SetWindowOrg(TPlaybackState& s, const TRecord& r) { s.Dc.WindowOrg = YX(r, P); }
void SetWindowExt(TPlaybackState& s, const TRecord& r) {
  const QPointF extent = YX(r, P);
  if (extent.x() != 0 && extent.y() != 0) s.Dc.WindowExt = extent;
}
void OffsetWindowOrg(TPlaybackState& s, const TRecord& r) { s.Dc.WindowOrg += YX(r, P); }
// y denominator, y numerator, x denominator, x numerator.
void ScaleWindowExt(TPlaybackState& s, const TRecord& r) {
  const double yd = r.I16(P), yn = r.I16(P + 2), xd = r.I16(P + 4), xn = r.I16(P + 6);
  if (xd == 0 || yd == 0) return;
  const QPointF scaled(std::trunc(s.Dc.WindowExt.x() * xn / xd), std::trunc(s.Dc.WindowExt.y() * yn / yd));
  if (scaled.x() != 0 && scaled.y() != 0) s.Dc.WindowExt = scaled;
}
void SaveDC(TPlaybackState& s, const TRecord&) { s.SaveDC(); }
void RestoreDC(TPlaybackState& s, const TRecord& r) { s.RestoreDC(r.I16(P)); }

// ---- clipping --------------------------------------------------------------

void ExcludeClipRect(TPlaybackState& s, const TRecord& r) { ExcludeClipRect(s, BottomRightTopLeft(r, P)); }
void IntersectClipRect(TPlaybackState& s, const TRecord& r) { IntersectClipRect(s, BottomRightTopLeft(r, P)); }
void OffsetClipRgn(TPlaybackState& s, const TRecord& r) { OffsetClip(s, YX(r, P)); }
// Regions are kept as placeholders, so selecting one lifts the clip.
void SelectClipRegion(TPlaybackState& s, const TRecord&) { s.SetClip(std::nullopt); }

// ---- bitmaps ---------------------------------------------------------------

// The part under `source` of the packed bitmap at `at`; `usage` says what its
// colour table holds. Source rectangles of StretchDIB and SetDIBToDev count
// from the bottom-left corner of a bottom-up bitmap.
std::optional<TDibPart> PackedBitmap(const TPlaybackState& s, const TRecord& r, std::size_t at, const QRectF& source,
                                     TSourceOrigin origin = TSourceOrigin::TopLeft,
                                     std::uint32_t usage = gdi::DibRgbColors) {
  if (!r.Has(at, 0) || at >= r.Size()) return std::nullopt;
  return DecodePackedDib(r.Data() + at, r.Size() - at, RecordDibRules(usage, s.Palette()), source, origin);
}

// A record without its bitmap has exactly (function >> 8) + 3 words.
bool HasBitmap(const TRecord& r) {
  return r.Size() / 2 != static_cast<std::size_t>(r.U16(4) >> 8) + 3;
}

// Raster operation, height, width, y, x.
void PatBlt(TPlaybackState& s, const TRecord& r) {
  PatternBlt(s, QRectF(r.I16(P + 10), r.I16(P + 8), r.I16(P + 6), r.I16(P + 4)), r.U32(P));
}

// Raster operation, [reserved], source y, x, height, width, destination y, x, [bitmap].
void DibBitBlt(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t rop = r.U32(P);
  const bool bitmap = HasBitmap(r);
  const std::size_t at = P + (bitmap ? 4 : 6);
  const QRectF dest(r.I16(at + 10), r.I16(at + 8), r.I16(at + 6), r.I16(at + 4));
  if (!bitmap) {
    PatternBlt(s, dest, rop);
    return;
  }
  if (auto part = PackedBitmap(s, r, at + 12, QRectF(r.I16(at + 2), r.I16(at), dest.width(), dest.height())))
    DrawImage(s, part->Image, part->Source, dest, rop);
}

// Raster operation, [reserved], source height, width, y, x, destination
// height, width, y, x, [bitmap].
void DibStretchBlt(TPlaybackState& s, const TRecord& r) {
  const std::uint32_t rop = r.U32(P);
  const bool bitmap = HasBitmap(r);
  const std::size_t at = P + (bitmap ? 4 : 6);
  const QRectF dest(r.I16(at + 14), r.I16(at + 12), r.I16(at + 10), r.I16(at + 8));
  if (!bitmap) {
    PatternBlt(s, dest, rop);
    return;
  }
  if (auto part = PackedBitmap(s, r, at + 16, QRectF(r.I16(at + 6), r.I16(at + 4), r.I16(at + 2), r.I16(at))))
    DrawImage(s, part->Image, part->Source, dest, rop);
}

// Raster operation, colour usage, source height, width, y, x, destination
// height, width, y, x, bitmap.
void StretchDib(TPlaybackState& s, const TRecord& r) {
  const QRectF source(r.I16(P + 12), r.I16(P + 10), r.I16(P + 8), r.I16(P + 6));
  const QRectF dest(r.I16(P + 20), r.I16(P + 18), r.I16(P + 16), r.I16(P + 14));
  if (auto part = PackedBitmap(s, r, P + 22, source, TSourceOrigin::BottomLeftOfBottomUp, r.U16(P + 4)))
    DrawImage(s, part->Image, part->Source, dest, r.U32(P));
}

// Colour usage, scan count, first scan, source y, x, height, width, destination y, x, bitmap.
void SetDIBToDev(TPlaybackState& s, const TRecord& r) {
  const QRectF source(r.I16(P + 8), r.I16(P + 6), r.I16(P + 12), r.I16(P + 10));
  const QRectF dest(r.I16(P + 16), r.I16(P + 14), source.width(), source.height());
  if (auto part = PackedBitmap(s, r, P + 18, source, TSourceOrigin::BottomLeftOfBottomUp, r.U16(P)))
    DrawImage(s, part->Image, part->Source, dest, gdi::RopSrcCopy);
}

// ---- the table -------------------------------------------------------------

struct TEntry {
  std::uint16_t Function;
  std::uint32_t MinSize;  // bytes, with the 6-byte size and function
  THandler Handler;
};

constexpr TEntry Table[] = {
    {meta::SaveDC, 6, &SaveDC},                            // state
    {meta::SetPalEntries, 10, &SetPalEntries},             // objects
    {meta::CreatePalette, 6, &CreatePalette},              // objects
    {meta::SetBkMode, 8, &SetBkMode},                      // state
    {meta::SetRop2, 8, &SetRop2},                          // state
    {meta::SetPolyFillMode, 8, &SetPolyFillMode},          // state
    {meta::RestoreDC, 8, &RestoreDC},                      // state
    {meta::SelectClipRegion, 8, &SelectClipRegion},        // clipping
    {meta::SelectObject, 8, &SelectObject},                // objects
    {meta::SetTextAlign, 8, &SetTextAlign},                // state
    {meta::ResizePalette, 8, &ResizePalette},              // objects
    {meta::DibCreatePatternBrush, 10, &DibCreatePatternBrush},  // objects
    {meta::DeleteObject, 8, &DeleteObject},                // objects
    {meta::CreatePatternBrush, 6, &CreatePlaceholder},     // objects
    {meta::SetBkColor, 10, &SetBkColor},                   // state
    {meta::SetTextColor, 10, &SetTextColor},               // state
    {meta::SetWindowOrg, 10, &SetWindowOrg},               // state
    {meta::SetWindowExt, 10, &SetWindowExt},               // state
    {meta::OffsetWindowOrg, 10, &OffsetWindowOrg},         // state
    {meta::LineTo, 10, &LineTo},                           // drawing
    {meta::MoveTo, 10, &MoveTo},                           // drawing
    {meta::OffsetClipRgn, 10, &OffsetClipRgn},             // clipping
    {meta::SelectPalette, 8, &SelectPalette},              // objects
    {meta::CreatePenIndirect, 16, &CreatePenIndirect},     // objects
    {meta::CreateFontIndirect, 24, &CreateFontIndirect},   // objects
    {meta::CreateBrushIndirect, 14, &CreateBrushIndirect},  // objects
    {meta::Polygon, 8, &Polygon},                          // drawing
    {meta::Polyline, 8, &Polyline},                        // drawing
    {meta::ScaleWindowExt, 14, &ScaleWindowExt},           // state
    {meta::ExcludeClipRect, 14, &ExcludeClipRect},         // clipping
    {meta::IntersectClipRect, 14, &IntersectClipRect},     // clipping
    {meta::Ellipse, 14, &Ellipse},                         // drawing
    {meta::Rectangle, 14, &Rectangle},                     // drawing
    {meta::SetPixel, 14, &SetPixelRecord},                 // drawing
    {meta::TextOut, 12, &TextOut},                         // drawing
    {meta::PolyPolygon, 8, &PolyPolygon},                  // drawing
    {meta::RoundRect, 18, &RoundRect},                     // drawing
    {meta::PatBlt, 18, &PatBlt},                           // bitmaps
    {meta::CreateRegion, 6, &CreatePlaceholder},           // objects
    {meta::Arc, 22, &Arc},                                 // drawing
    {meta::Pie, 22, &Pie},                                 // drawing
    {meta::Chord, 22, &Chord},                             // drawing
    {meta::DibBitBlt, 24, &DibBitBlt},                     // bitmaps
    {meta::ExtTextOut, 14, &ExtTextOut},                   // drawing
    {meta::DibStretchBlt, 28, &DibStretchBlt},             // bitmaps
    {meta::SetDIBToDev, 24, &SetDIBToDev},                 // bitmaps
    {meta::StretchDib, 28, &StretchDib},                   // bitmaps
};

const TEntry* Find(std::uint16_t function) {
  static const auto index = [] {
    std::array<const TEntry*, 256> byLowByte{};
    for (const TEntry& e : Table) byLowByte[e.Function & 0xFF] = &e;
    return byLowByte;
  }();
  return index[function & 0xFF];
}

}  // namespace

void PlayWindowsRecords(QPainter& painter, const TMetafileData& metafile, const QRectF& target) {
  const std::vector<std::uint8_t>& bytes = metafile.Bytes();
  if (bytes.size() < meta::HeaderBytes) return;
  TPlaybackState state(painter, target, QTransform(), QSizeF(96 / 25.4, 96 / 25.4),
                       static_cast<std::size_t>(metafile.ObjectCount()));
  // The target is the viewport; the window starts as the default one.
  const TRect window = metafile.DefaultWindow();
  state.Dc.MapMode = gdi::MapAnisotropic;
  state.Dc.ViewportOrg = target.topLeft();
  state.Dc.ViewportExt = QPointF(target.width(), target.height());
  state.Dc.WindowOrg = QPointF(window.Left, window.Top);
  if (window.Right != window.Left && window.Bottom != window.Top)
    state.Dc.WindowExt = QPointF(static_cast<double>(window.Right) - window.Left,
                                 static_cast<double>(window.Bottom) - window.Top);
  else
    state.Dc.WindowExt = state.Dc.ViewportExt;

  std::size_t pos = meta::HeaderBytes;
  const std::size_t total = bytes.size();
  while (total - pos >= meta::RecordHeaderBytes) {
    const std::uint64_t size = std::uint64_t{TByteReader::Load<std::uint32_t>(bytes.data() + pos)} * 2;
    const std::uint16_t function = TByteReader::Load<std::uint16_t>(bytes.data() + pos + 4);
    if (size < meta::RecordHeaderBytes || size > total - pos) break;
    if (function == meta::Eof) break;
    if (const TEntry* entry = Find(function); entry && size >= entry->MinSize)
      entry->Handler(state, TRecord(bytes.data() + pos, static_cast<std::size_t>(size)));
    pos += static_cast<std::size_t>(size);
  }
}

}  // namespace vcl::mf
