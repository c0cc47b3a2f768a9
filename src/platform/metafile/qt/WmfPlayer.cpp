// Plays Windows metafile records the way the conversion into an enhanced
// metafile in the anisotropic mapping mode lays them out: the window the
// records set (or the placeable bounding box until they set one) fills the
// target. Handlers are grouped by kind and take each record as the struct
// metafile/WmfRecords.h reads it; the table lists every record that is acted
// on. A record is found by the low byte of its function number, as the format
// defines.
#include <array>
#include <cmath>

#include "platform/metafile/MetafileData.h"
#include "platform/metafile/PaletteRecords.h"
#include "platform/metafile/RecordWalk.h"
#include "platform/metafile/WmfRecords.h"
#include "platform/metafile/qt/CommonHandlers.h"
#include "platform/metafile/qt/DibImage.h"
#include "platform/metafile/qt/Drawing.h"
#include "platform/metafile/qt/Players.h"
#include "platform/metafile/qt/RecordDispatch.h"
#include "platform/metafile/qt/RecordValues.h"

namespace vcl::mf {

namespace {

// ---- record values as Qt's ---------------------------------------------------

QRectF Area(TPointL origin, TPointL size) { return QRectF(origin.X, origin.Y, size.X, size.Y); }

// ---- drawing ---------------------------------------------------------------

void PolyPolygon(TPlaybackState& s, const meta::TPolyPolygon& r) {
  if (!r.Polygons) return;
  QPainterPath path;
  path.setFillRule(s.PolyFillRule());
  for (const TPointList& points : *r.Polygons)
    if (!points.Empty()) path.addPath(PolyPath(PointsOf(points), TFigureKind::Closed, s.PolyFillRule()));
  DrawFigure(s, path, TFigureKind::Closed);
}

void SetPixelRecord(TPlaybackState& s, const meta::TSetPixel& r) { SetPixel(s, PointOf(r.Point), r.Color); }

void TextOut(TPlaybackState& s, const meta::TTextOut& r) {
  if (!r.Text) return;
  TTextRun run;
  run.Text = QString::fromStdU16String(*r.Text);
  run.Reference = PointOf(r.Reference);
  DrawTextRun(s, run);
}

void ExtTextOut(TPlaybackState& s, const meta::TExtTextOut& r) {
  if (!r.Text) return;
  TTextRun run;
  run.Reference = PointOf(r.Reference);
  run.Options = r.Options;
  if (r.Rect) run.Rect = BoxOf(*r.Rect);
  run.Text = QString::fromStdU16String(*r.Text);
  run.Advances.assign(r.Advances.begin(), r.Advances.end());
  DrawTextRun(s, run);
}

// ---- objects ---------------------------------------------------------------

void SelectObject(TPlaybackState& s, const meta::TWordRecord& r) { s.SelectObject(r.Value, false); }
void DeleteObject(TPlaybackState& s, const meta::TWordRecord& r) { s.DeleteObject(r.Value); }

void CreatePenIndirect(TPlaybackState& s, const meta::TCreatePenIndirect& r) {
  s.CreateObjectInFreeSlot(common::PenOf(r));
}

void CreateBrushIndirect(TPlaybackState& s, const meta::TCreateBrushIndirect& r) {
  TBrush brush = common::BrushOf(r);
  if (brush.Style == gdi::BrushPattern || brush.Style == gdi::BrushDibPattern) brush.Style = gdi::BrushSolid;
  s.CreateObjectInFreeSlot(brush);
}

void CreateFontIndirect(TPlaybackState& s, const meta::TCreateFontIndirect& r) {
  s.CreateObjectInFreeSlot(common::FontOf(r));
}

// A bitmap of one bit makes a monochrome brush (DecodePatternDib).
void DibCreatePatternBrush(TPlaybackState& s, const meta::TDibCreatePatternBrush& r) {
  TBrush brush;
  brush.Style = gdi::BrushDibPatternPt;
  brush.Color = 0x808080;
  // A colour table of palette indices takes the palette selected now.
  // A pattern style takes the table as colours, whatever the usage says.
  const std::uint32_t usage = r.Style == gdi::BrushPattern ? std::uint32_t{gdi::DibRgbColors} : r.Usage;
  if (auto pattern = DecodePackedPatternDib(r.Bitmap.Data(), r.Bitmap.Size(), RecordDibRules(usage, s.Palette()))) {
    brush.Pattern = std::make_shared<const QImage>(std::move(pattern->Image));
    brush.Monochrome = pattern->Monochrome;
  }
  s.CreateObjectInFreeSlot(brush);
}

// Regions hold a slot.
void CreatePlaceholder(TPlaybackState& s, const meta::TEmptyRecord&) { s.CreateObjectInFreeSlot(TPlaceholder{}); }

TDeviceBitmap DeviceBitmapOf(const meta::TBitmap16& b) {
  return TDeviceBitmap{b.Width, b.Height, b.RowBytes, b.Planes, b.BitsPixel, b.Rows.Data(), b.Rows.Size()};
}

// A pattern of a device-dependent bitmap; one of one bit is monochrome.
void CreatePatternBrush(TPlaybackState& s, const meta::TCreatePatternBrush& r) {
  TBrush brush;
  brush.Style = gdi::BrushPattern;
  brush.Color = 0x808080;  // what shows when the pattern cannot be read
  if (auto pattern = DecodeDevicePattern(DeviceBitmapOf(r.Bitmap), s.Palette())) {
    brush.Pattern = std::make_shared<const QImage>(std::move(pattern->Image));
    brush.Monochrome = pattern->Monochrome;
  }
  s.CreateObjectInFreeSlot(brush);
}

// A palette that cannot be read still holds its slot, so that later objects
// land where the file expects.
void CreatePalette(TPlaybackState& s, const meta::TCreatePalette& r) {
  s.CreateObjectInFreeSlot(r.Palette ? TGdiObject(TPalette{r.Palette}) : TGdiObject(TPlaceholder{}));
}

// RealizePalette records change nothing: selecting the palette already made
// its entries the ones indices look up, which is all realising does on a
// true-colour surface.
void SelectPalette(TPlaybackState& s, const meta::TWordRecord& r) { s.SelectPalette(r.Value, false); }

// Entries are set in the selected palette (never in the default one).
void SetPalEntries(TPlaybackState& s, const meta::TSetPalEntries& r) {
  if (s.Dc.Palette) vcl::SetPaletteEntries(*s.Dc.Palette, r.First, r.Entries, 0, r.Count);
}

// The entry count, for the selected palette.
void ResizePalette(TPlaybackState& s, const meta::TWordRecord& r) {
  if (s.Dc.Palette) vcl::ResizePalette(*s.Dc.Palette, r.Value);
}

// ---- state -----------------------------------------------------------------

void OffsetWindowOrg(TPlaybackState& s, const meta::TPointRecord& r) { s.Dc.WindowOrg += PointOf(r.Point); }
void ScaleWindowExt(TPlaybackState& s, const meta::TScaleWindowExt& r) {
  const double yd = r.YDenom, yn = r.YNum, xd = r.XDenom, xn = r.XNum;
  if (xd == 0 || yd == 0) return;
  const QPointF scaled(std::trunc(s.Dc.WindowExt.x() * xn / xd), std::trunc(s.Dc.WindowExt.y() * yn / yd));
  if (scaled.x() != 0 && scaled.y() != 0) s.Dc.WindowExt = scaled;
}
void RestoreDC(TPlaybackState& s, const meta::TWordRecord& r) { s.RestoreDC(static_cast<std::int16_t>(r.Value)); }
// Extra logical units after every character of text drawn with the font's own
// advances; signed, as the call that records it takes it.
void SetTextCharExtra(TPlaybackState& s, const meta::TWordRecord& r) {
  s.Dc.CharExtra = static_cast<std::int16_t>(r.Value);
}

// ---- clipping --------------------------------------------------------------

// Regions are kept as placeholders, so selecting one lifts the clip.
void SelectClipRegion(TPlaybackState& s, const meta::TWordRecord&) { s.SetClip(std::nullopt); }

// ---- bitmaps ---------------------------------------------------------------

// The part under `source` of a packed bitmap; `usage` says what its colour
// table holds. Source rectangles of StretchDib and SetDIBToDev count from the
// bottom-left corner of a bottom-up bitmap.
std::optional<TDibPart> PackedBitmap(const TPlaybackState& s, const TRecordView& bitmap, const QRectF& source,
                                     TSourceOrigin origin = TSourceOrigin::TopLeft,
                                     std::uint32_t usage = gdi::DibRgbColors) {
  if (bitmap.Size() == 0) return std::nullopt;
  return DecodePackedDib(bitmap.Data(), bitmap.Size(), RecordDibRules(usage, s.Palette()), source, origin);
}

void PatBlt(TPlaybackState& s, const meta::TPatBlt& r) { PatternBlt(s, Area(r.Dest, r.DestSize), r.RasterOperation); }

// Without a bitmap the transfer paints with the brush, black, white or inversion.
// A device-dependent bitmap's part under `source`; one of one bit shows its
// 0 pixels in the text colour and its 1 pixels in the background colour, as
// the system's transfers from a monochrome bitmap do.
std::optional<TDibPart> DeviceBitmap(const TPlaybackState& s, const TRecordView& bitmap, const QRectF& source) {
  const auto b = meta::Bitmap16At(bitmap, 0, 10);
  if (!b) return std::nullopt;
  return DecodeDeviceBitmap(DeviceBitmapOf(*b), s.ColorRef(s.Dc.TextColor).rgb(), s.ColorRef(s.Dc.BkColor).rgb(),
                            s.Palette(), source);
}

// BitBlt and StretchBlt: the DIB transfers' fields with a device-dependent
// bitmap; without one, the brush, black, white or inversion.
void BitBlt(TPlaybackState& s, const meta::TDibBitBlt& r) {
  const QRectF dest = Area(r.Dest, r.Size);
  if (!r.Bitmap) {
    PatternBlt(s, dest, r.RasterOperation);
    return;
  }
  if (auto part = DeviceBitmap(s, *r.Bitmap, Area(r.Source, r.Size)))
    DrawImage(s, part->Image, part->Source, dest, r.RasterOperation);
}
void StretchBlt(TPlaybackState& s, const meta::TDibStretchBlt& r) {
  const QRectF dest = Area(r.Dest, r.DestSize);
  if (!r.Bitmap) {
    PatternBlt(s, dest, r.RasterOperation);
    return;
  }
  if (auto part = DeviceBitmap(s, *r.Bitmap, Area(r.Source, r.SourceSize)))
    DrawImage(s, part->Image, part->Source, dest, r.RasterOperation);
}

void DibBitBlt(TPlaybackState& s, const meta::TDibBitBlt& r) {
  const QRectF dest = Area(r.Dest, r.Size);
  if (!r.Bitmap) {
    PatternBlt(s, dest, r.RasterOperation);
    return;
  }
  if (auto part = PackedBitmap(s, *r.Bitmap, Area(r.Source, r.Size)))
    DrawImage(s, part->Image, part->Source, dest, r.RasterOperation);
}

void DibStretchBlt(TPlaybackState& s, const meta::TDibStretchBlt& r) {
  const QRectF dest = Area(r.Dest, r.DestSize);
  if (!r.Bitmap) {
    PatternBlt(s, dest, r.RasterOperation);
    return;
  }
  if (auto part = PackedBitmap(s, *r.Bitmap, Area(r.Source, r.SourceSize)))
    DrawImage(s, part->Image, part->Source, dest, r.RasterOperation);
}

void StretchDib(TPlaybackState& s, const meta::TStretchDib& r) {
  if (auto part = PackedBitmap(s, r.Bitmap, Area(r.Source, r.SourceSize), TSourceOrigin::BottomLeftOfBottomUp, r.Usage))
    DrawImage(s, part->Image, part->Source, Area(r.Dest, r.DestSize), r.RasterOperation);
}

void SetDIBToDev(TPlaybackState& s, const meta::TSetDIBToDev& r) {
  if (auto part = PackedBitmap(s, r.Bitmap, Area(r.Source, r.Size), TSourceOrigin::BottomLeftOfBottomUp, r.Usage))
    DrawImage(s, part->Image, part->Source, Area(r.Dest, r.Size), gdi::RopSrcCopy);
}

// ---- the table -------------------------------------------------------------

// Function number, struct and handler; kind in the comment.
constexpr TDispatchRow Table[] = {
    Row<meta::TEmptyRecord, &common::SaveDC<meta::TEmptyRecord>>(meta::SaveDC),  // state
    Row<meta::TSetPalEntries, &SetPalEntries>(meta::SetPalEntries),  // objects
    Row<meta::TCreatePalette, &CreatePalette>(meta::CreatePalette),  // objects
    Row<meta::TWordRecord, &common::SetBkMode<meta::TWordRecord>>(meta::SetBkMode),  // state
    Row<meta::TWordRecord, &common::SetRop2<meta::TWordRecord>>(meta::SetRop2),  // state
    Row<meta::TWordRecord, &common::SetPolyFillMode<meta::TWordRecord>>(meta::SetPolyFillMode),  // state
    Row<meta::TWordRecord, &common::SetStretchBltMode<meta::TWordRecord>>(meta::SetStretchBltMode),  // state
    Row<meta::TWordRecord, &SetTextCharExtra>(meta::SetTextCharExtra),  // state
    Row<meta::TWordRecord, &RestoreDC>(meta::RestoreDC),  // state
    Row<meta::TWordRecord, &SelectClipRegion>(meta::SelectClipRegion),  // clipping
    Row<meta::TWordRecord, &SelectObject>(meta::SelectObject),  // objects
    Row<meta::TWordRecord, &common::SetTextAlign<meta::TWordRecord>>(meta::SetTextAlign),  // state
    Row<meta::TWordRecord, &ResizePalette>(meta::ResizePalette),  // objects
    Row<meta::TDibCreatePatternBrush, &DibCreatePatternBrush>(meta::DibCreatePatternBrush),  // objects
    Row<meta::TWordRecord, &DeleteObject>(meta::DeleteObject),  // objects
    Row<meta::TCreatePatternBrush, &CreatePatternBrush>(meta::CreatePatternBrush),  // objects
    Row<meta::TColorRecord, &common::SetBkColor<meta::TColorRecord>>(meta::SetBkColor),  // state
    Row<meta::TColorRecord, &common::SetTextColor<meta::TColorRecord>>(meta::SetTextColor),  // state
    Row<meta::TSetTextJustification, &common::SetTextJustification<meta::TSetTextJustification>>(
        meta::SetTextJustification),  // state
    Row<meta::TPointRecord, &common::SetWindowOrg<meta::TPointRecord>>(meta::SetWindowOrg),  // state
    Row<meta::TPointRecord, &common::SetWindowExt<meta::TPointRecord>>(meta::SetWindowExt),  // state
    Row<meta::TPointRecord, &OffsetWindowOrg>(meta::OffsetWindowOrg),  // state
    Row<meta::TPointRecord, &common::LineTo<meta::TPointRecord>>(meta::LineTo),  // drawing
    Row<meta::TPointRecord, &common::MoveTo<meta::TPointRecord>>(meta::MoveTo),  // drawing
    Row<meta::TPointRecord, &common::OffsetClipRgn<meta::TPointRecord>>(meta::OffsetClipRgn),  // clipping
    Row<meta::TWordRecord, &SelectPalette>(meta::SelectPalette),  // objects
    Row<meta::TCreatePenIndirect, &CreatePenIndirect>(meta::CreatePenIndirect),  // objects
    Row<meta::TCreateFontIndirect, &CreateFontIndirect>(meta::CreateFontIndirect),  // objects
    Row<meta::TCreateBrushIndirect, &CreateBrushIndirect>(meta::CreateBrushIndirect),  // objects
    Row<meta::TPoly, &common::Polygon<meta::TPoly>>(meta::Polygon),  // drawing
    Row<meta::TPoly, &common::Polyline<meta::TPoly>>(meta::Polyline),  // drawing
    Row<meta::TScaleWindowExt, &ScaleWindowExt>(meta::ScaleWindowExt),  // state
    Row<meta::TBoxRecord, &common::ExcludeClipRect<meta::TBoxRecord>>(meta::ExcludeClipRect),  // clipping
    Row<meta::TBoxRecord, &common::IntersectClipRect<meta::TBoxRecord>>(meta::IntersectClipRect),  // clipping
    Row<meta::TBoxRecord, &common::Ellipse<meta::TBoxRecord>>(meta::Ellipse),  // drawing
    Row<meta::TBoxRecord, &common::Rectangle<meta::TBoxRecord>>(meta::Rectangle),  // drawing
    Row<meta::TSetPixel, &SetPixelRecord>(meta::SetPixel),  // drawing
    Row<meta::TTextOut, &TextOut>(meta::TextOut),  // drawing
    Row<meta::TPolyPolygon, &PolyPolygon>(meta::PolyPolygon),  // drawing
    Row<meta::TRoundRect, &common::RoundRect<meta::TRoundRect>>(meta::RoundRect),  // drawing
    Row<meta::TPatBlt, &PatBlt>(meta::PatBlt),  // bitmaps
    Row<meta::TEmptyRecord, &CreatePlaceholder>(meta::CreateRegion),  // objects
    Row<meta::TArc, &common::ArcFigure<TArcKind::Arc, meta::TArc>>(meta::Arc),  // drawing
    Row<meta::TArc, &common::ArcFigure<TArcKind::Pie, meta::TArc>>(meta::Pie),  // drawing
    Row<meta::TArc, &common::ArcFigure<TArcKind::Chord, meta::TArc>>(meta::Chord),  // drawing
    Row<meta::TDibBitBlt, &BitBlt>(meta::BitBlt),  // bitmaps
    Row<meta::TDibBitBlt, &DibBitBlt>(meta::DibBitBlt),  // bitmaps
    Row<meta::TExtTextOut, &ExtTextOut>(meta::ExtTextOut),  // drawing
    Row<meta::TDibStretchBlt, &StretchBlt>(meta::StretchBlt),  // bitmaps
    Row<meta::TDibStretchBlt, &DibStretchBlt>(meta::DibStretchBlt),  // bitmaps
    Row<meta::TSetDIBToDev, &SetDIBToDev>(meta::SetDIBToDev),  // bitmaps
    Row<meta::TStretchDib, &StretchDib>(meta::StretchDib),  // bitmaps
};

const TDispatchIndex<256> Rows(Table, [](std::uint32_t function) { return function & 0xFF; });

}  // namespace

void PlayWindowsRecords(QPainter& painter, const TMetafileData& metafile, const QRectF& target, TRecordTrace* trace) {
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

  WalkWindowsRecords(bytes.data(), bytes.size(), trace, [&](std::uint16_t function, const TRecordView& record) {
    Rows.Play(function & 0xFF, state, record, trace);
  });
}

}  // namespace vcl::mf
