#pragma once
// Handlers both players share: records of the two formats that mean the same
// carry their fields under the same names (Point, Box, Corner, Points, Value,
// Color, and the object fields), so one handler serves a struct of either.
#include "platform/metafile/qt/Drawing.h"
#include "platform/metafile/qt/PlaybackState.h"
#include "platform/metafile/qt/RecordValues.h"

namespace vcl::mf::common {

// ---- drawing -----------------------------------------------------------------

template <typename R> void MoveTo(TPlaybackState& s, const R& r) { mf::MoveTo(s, PointOf(r.Point)); }
template <typename R> void LineTo(TPlaybackState& s, const R& r) { mf::LineTo(s, PointOf(r.Point)); }
template <typename R> void Rectangle(TPlaybackState& s, const R& r) { DrawRectangle(s, BoxOf(r.Box)); }
template <typename R> void Ellipse(TPlaybackState& s, const R& r) {
  DrawFigure(s, EllipsePath(BoxOf(r.Box)), TFigureKind::Closed);
}
template <typename R> void RoundRect(TPlaybackState& s, const R& r) {
  DrawFigure(s, RoundRectPath(BoxOf(r.Box), r.Corner.X, r.Corner.Y), TFigureKind::Closed);
}
// Arc, Chord and Pie: the box, the radial through the start, the one through the end.
template <TArcKind Kind, typename R> void ArcFigure(TPlaybackState& s, const R& r) {
  DrawFigure(s, ArcPath(s, BoxOf(r.Box), PointOf(r.Start), PointOf(r.End), Kind),
             Kind == TArcKind::Arc ? TFigureKind::Open : TFigureKind::Closed);
}
template <typename R> void Polygon(TPlaybackState& s, const R& r) {
  DrawFigure(s, PolyPath(PointsOf(r.Points), TFigureKind::Closed, s.PolyFillRule()), TFigureKind::Closed);
}
template <typename R> void Polyline(TPlaybackState& s, const R& r) {
  DrawFigure(s, PolyPath(PointsOf(r.Points), TFigureKind::Open, s.PolyFillRule()), TFigureKind::Open);
}

// ---- objects -----------------------------------------------------------------

template <typename R> TPen PenOf(const R& r) {
  TPen pen;
  pen.Style = r.Style;
  pen.Width = r.Width;
  pen.Color = r.Color;
  return pen;
}
template <typename R> TBrush BrushOf(const R& r) {
  TBrush brush;
  brush.Style = r.Style;
  brush.Color = r.Color;
  brush.Hatch = r.Hatch;
  return brush;
}
template <typename R> TFont FontOf(const R& r) {
  TFont font;
  font.Height = r.Height;
  font.Width = r.Width;
  font.Escapement = r.Escapement;
  font.Weight = r.Weight;
  font.Italic = r.Italic;
  font.Underline = r.Underline;
  font.StrikeOut = r.StrikeOut;
  font.Face = QString::fromStdU16String(r.Face);
  return font;
}

// ---- state -------------------------------------------------------------------

template <typename R> void SaveDC(TPlaybackState& s, const R&) { s.SaveDC(); }
template <typename R> void SetWindowOrg(TPlaybackState& s, const R& r) { s.Dc.WindowOrg = PointOf(r.Point); }
// An extent with a zero side is ignored.
template <typename R> void SetWindowExt(TPlaybackState& s, const R& r) {
  if (r.Point.X != 0 && r.Point.Y != 0) s.Dc.WindowExt = PointOf(r.Point);
}
template <typename R> void SetBkMode(TPlaybackState& s, const R& r) {
  if (r.Value == gdi::BkTransparent || r.Value == gdi::BkOpaque) s.Dc.BkMode = static_cast<int>(r.Value);
}
template <typename R> void SetPolyFillMode(TPlaybackState& s, const R& r) {
  if (r.Value == gdi::FillAlternate || r.Value == gdi::FillWinding) s.Dc.PolyFillMode = static_cast<int>(r.Value);
}
template <typename R> void SetRop2(TPlaybackState& s, const R& r) {
  if (r.Value >= 1 && r.Value <= 16) s.Dc.Rop2 = static_cast<int>(r.Value);
}
template <typename R> void SetStretchBltMode(TPlaybackState& s, const R& r) {
  if (r.Value >= gdi::StretchAndScans && r.Value <= gdi::StretchHalftone) s.Dc.StretchMode = static_cast<int>(r.Value);
}
template <typename R> void SetTextAlign(TPlaybackState& s, const R& r) { s.Dc.TextAlign = r.Value; }
template <typename R> void SetTextColor(TPlaybackState& s, const R& r) { s.Dc.TextColor = r.Color; }
// Extra space for the spaces of the text drawn after it (DrawTextRun); a
// count of 0 ends it.
template <typename R> void SetTextJustification(TPlaybackState& s, const R& r) {
  s.Dc.BreakExtra = r.BreakExtra;
  s.Dc.BreakCount = r.BreakCount;
}
template <typename R> void SetBkColor(TPlaybackState& s, const R& r) { s.Dc.BkColor = r.Color; }

// ---- clipping ----------------------------------------------------------------

template <typename R> void ExcludeClipRect(TPlaybackState& s, const R& r) { mf::ExcludeClipRect(s, BoxOf(r.Box)); }
template <typename R> void IntersectClipRect(TPlaybackState& s, const R& r) {
  mf::IntersectClipRect(s, BoxOf(r.Box));
}
template <typename R> void OffsetClipRgn(TPlaybackState& s, const R& r) { OffsetClip(s, PointOf(r.Point)); }

}  // namespace vcl::mf::common
