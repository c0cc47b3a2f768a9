#pragma once
// The enhanced metafile records the program reads, each as a struct with named
// fields and one reader. MinSize is the record's smallest size with its fixed
// fields (type and size included); a reader takes a TFixedRecord of that size,
// so it cannot read a fixed field past it, and reads what the record places
// or counts itself only where it lies inside. Describe writes the fields to a
// trace. Offsets in the comments count from the record's start.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dib/Palette.h"
#include "platform/metafile/RecordFields.h"
#include "platform/metafile/RecordTrace.h"
#include "platform/metafile/RecordTypes.h"
#include "platform/metafile/RecordView.h"

namespace vcl::emr {

// Records with no field that playback uses: SaveDC, the path records.
struct TEmptyRecord {
  static constexpr std::size_t MinSize = 8;
  static TEmptyRecord Read(const TFixedRecord<MinSize>&) { return {}; }
  void Describe(TRecordTrace&) const {}
};

// An object-table index at 8: SelectObject, DeleteObject, SelectPalette and
// the records that only take a slot.
struct TIndexRecord {
  static constexpr std::size_t MinSize = 12;
  std::uint32_t Index = 0;
  static TIndexRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// One 32-bit value at 8: a mode, alignment bits, a restore level.
struct TValueRecord {
  static constexpr std::size_t MinSize = 12;
  std::uint32_t Value = 0;
  static TValueRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A colour at 8: SetTextColor, SetBkColor.
struct TColorRecord {
  static constexpr std::size_t MinSize = 12;
  std::uint32_t Color = 0;
  static TColorRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// One point at 8: extents and origins, MoveToEx, LineTo, OffsetClipRgn.
struct TPointRecord {
  static constexpr std::size_t MinSize = 16;
  TPointL Point;
  static TPointRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// One box at 8: Ellipse, Rectangle, ExcludeClipRect, IntersectClipRect.
struct TBoxRecord {
  static constexpr std::size_t MinSize = 24;
  TRectL Box;
  static TBoxRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Box at 8, corner width and height at 24.
struct TRoundRect {
  static constexpr std::size_t MinSize = 32;
  TRectL Box;
  TPointL Corner;
  static TRoundRect Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Box at 8, start point at 24, end point at 32: Arc, Chord, Pie, ArcTo.
struct TArc {
  static constexpr std::size_t MinSize = 40;
  TRectL Box;
  TPointL Start, End;
  static TArc Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Centre at 8, radius at 16, start and sweep angles (degrees, floats) at 20 and 24.
struct TAngleArc {
  static constexpr std::size_t MinSize = 28;
  TPointL Center;
  std::uint32_t Radius = 0;
  float StartAngle = 0, SweepAngle = 0;
  static TAngleArc Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Point at 8, colour at 16.
struct TSetPixelV {
  static constexpr std::size_t MinSize = 20;
  TPointL Point;
  std::uint32_t Color = 0;
  static TSetPixelV Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// x numerator, x denominator, y numerator, y denominator at 8 to 20.
struct TScaleExtent {
  static constexpr std::size_t MinSize = 24;
  std::int32_t XNum = 0, XDenom = 0, YNum = 0, YDenom = 0;
  static TScaleExtent Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A transform's six floats: m11, m12, m21, m22, dx, dy.
struct TXForm {
  float M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
};

// The transform at 8.
struct TSetWorldTransform {
  static constexpr std::size_t MinSize = 32;
  TXForm Transform;
  static TSetWorldTransform Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// The transform at 8, the mode at 32.
struct TModifyWorldTransform {
  static constexpr std::size_t MinSize = 36;
  TXForm Transform;
  std::uint32_t Mode = 0;
  static TModifyWorldTransform Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Bounds at 8, point count at 24, points at 28: every single-list poly record,
// with 32-bit coordinates or (the "16" records) 16-bit ones. Points that do
// not fit the record read as none.
struct TPoly {
  static constexpr std::size_t MinSize = 28;
  TRectL Bounds;
  std::uint32_t Count = 0;
  TPointList Points;
  static TPoly Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Bounds at 8, polygon count at 24, point count at 28, each polygon's point
// count from 32, then the points. When the counts or the points do not fit,
// there are no polygons.
struct TPolyPoly {
  static constexpr std::size_t MinSize = 32;
  TRectL Bounds;
  TValues<std::uint32_t> PolygonCounts;
  TPointList Points;
  static TPolyPoly Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// As TPoly, then a type byte for each point. None when either does not fit.
struct TPolyDraw {
  static constexpr std::size_t MinSize = 28;
  TRectL Bounds;
  struct TPath {
    TPointList Points;
    TValues<std::uint8_t> Types;
  };
  std::optional<TPath> Path;
  static TPolyDraw Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A text block of 40 bytes: reference point, character count, string offset,
// options, rectangle, advances offset (offsets from the record's start). The
// text is none when it lies outside the record; the advances are empty when
// they are not given or do not fit (with TextPdy each has a vertical partner).
struct TTextBlock {
  static constexpr std::size_t Bytes = 40;
  TPointL Reference;
  std::uint32_t Count = 0, StringAt = 0, Options = 0;
  TRectL Rect;
  std::uint32_t AdvancesAt = 0;
  std::optional<std::u16string> Text;
  std::vector<std::int32_t> Advances;
  void Describe(TRecordTrace& trace) const;
};

// Bounds, graphics mode at 24 (GraphicsCompatible or GraphicsAdvanced), x
// and y scales (not used), then one text block at 36; the ExtTextOutA form
// holds 8-bit characters, read as Latin-1.
struct TExtTextOut {
  static constexpr std::size_t MinSize = 36 + TTextBlock::Bytes;
  std::uint32_t GraphicsMode = 0;
  TTextBlock Block;
  static TExtTextOut Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Reference point at 8, character count at 16, options at 20, graphics mode
// at 24, scales (28 and 32, not used), then the rectangle at 36 unless the
// options say TextNoRect, then the characters: 8-bit ones (read as Latin-1,
// the low bytes of the characters) with TextSmallChars, else 16-bit. The
// rectangle is none when it is left out, the text none when it does not fit.
struct TSmallTextOut {
  static constexpr std::size_t MinSize = 36;
  TPointL Reference;
  std::uint32_t Count = 0, Options = 0, GraphicsMode = 0;
  std::optional<TRectL> Rect;
  std::optional<std::u16string> Text;
  static TSmallTextOut Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Total extra space (logical units) at 8, the number of break characters it
// is shared among at 12.
struct TSetTextJustification {
  static constexpr std::size_t MinSize = 16;
  std::int32_t BreakExtra = 0, BreakCount = 0;
  static TSetTextJustification Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Bounds, graphics mode at 24, scales (not used), block count at 36, blocks
// from 40. None when the blocks do not fit.
struct TPolyTextOut {
  static constexpr std::size_t MinSize = 40;
  std::uint32_t GraphicsMode = 0;
  std::optional<std::vector<TTextBlock>> Blocks;
  static TPolyTextOut Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Region data: a 32-byte header (size, type, count, bytes, bounds), then
// rectangles; empty when it is malformed, and no more rectangles than it holds.
using TRegionRects = std::vector<TRectL>;

// Bounds, region data size at 24, brush index at 28, region data at 32.
struct TFillRgn {
  static constexpr std::size_t MinSize = 32;
  std::uint32_t DataSize = 0, Brush = 0;
  TRegionRects Rects;
  static TFillRgn Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Bounds, region data size at 24, region data at 28: PaintRgn, InvertRgn.
struct TRegionRecord {
  static constexpr std::size_t MinSize = 28;
  std::uint32_t DataSize = 0;
  TRegionRects Rects;
  static TRegionRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Bounds, region data size at 24, brush index at 28, stroke width and height
// at 32 and 36, region data at 40.
struct TFrameRgn {
  static constexpr std::size_t MinSize = 40;
  std::uint32_t DataSize = 0, Brush = 0;
  TPointL Stroke;
  TRegionRects Rects;
  static TFrameRgn Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Region data size at 8, mode at 12, region data (device units) at 16.
struct TExtSelectClipRgn {
  static constexpr std::size_t MinSize = 16;
  std::uint32_t DataSize = 0, Mode = 0;
  TRegionRects Rects;
  static TExtSelectClipRgn Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A vertex: x, y and 16-bit red, green, blue, alpha.
struct TTriVertex {
  TPointL Point;
  std::uint16_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

// Bounds, vertex count at 24, item count at 28, mode at 32, vertices from 36,
// then the items: index pairs for rectangles, index triples for triangles.
// Vertices or items that do not fit, or a mode of neither kind, read as none.
struct TGradientFill {
  static constexpr std::size_t MinSize = 36;
  std::uint32_t VertexCount = 0, ItemCount = 0, Mode = 0;
  std::optional<std::vector<TTriVertex>> Vertices;
  std::optional<TValues<std::uint32_t>> Indices;  // ItemCount pairs or triples, in a row
  static TGradientFill Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Index at 8, style at 12, width at 16 (the y width at 20 is not used), colour at 24.
struct TCreatePen {
  static constexpr std::size_t MinSize = 28;
  std::uint32_t Index = 0, Style = 0;
  std::int32_t Width = 0;
  std::uint32_t Color = 0;
  static TCreatePen Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Index at 8, style at 12, colour at 16, hatch at 20.
struct TCreateBrushIndirect {
  static constexpr std::size_t MinSize = 24;
  std::uint32_t Index = 0, Style = 0, Color = 0, Hatch = 0;
  static TCreateBrushIndirect Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Index at 8, a brush bitmap's offsets (12 to 24, not used), pen style at
// 28, width at 32, brush style at 36, colour at 40, hatch at 44, style entry
// count at 48, entries from 52 (read when there are at most 16 and they fit).
struct TExtCreatePen {
  static constexpr std::size_t MinSize = 52;
  std::uint32_t Index = 0, Style = 0, Width = 0, BrushStyle = 0, Color = 0, StyleCount = 0;
  std::vector<std::uint32_t> StyleEntries;
  static TExtCreatePen Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Index at 8, then the logical font: height, width, escapement, orientation,
// weight (12 to 28), italic, underline, strike-out bytes (32 to 34), face
// name of 32 UTF-16 characters at 40, ended by a zero.
struct TExtCreateFontIndirectW {
  static constexpr std::size_t MinSize = 104;
  std::uint32_t Index = 0;
  std::int32_t Height = 0, Width = 0, Escapement = 0, Weight = 0;
  bool Italic = false, Underline = false, StrikeOut = false;
  std::u16string Face;
  static TExtCreateFontIndirectW Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A bitmap a record carries: its header and colour table, and its bits, each
// by offset and size from the record's start, and what the colour table holds.
// Info and Bits are none when they do not lie inside the record.
struct TRecordBitmap {
  std::uint32_t Usage = 0, InfoAt = 0, InfoSize = 0, BitsAt = 0, BitsSize = 0;
  std::optional<TRecordView> Info, Bits;
  void Describe(TRecordTrace& trace) const;
};

// Index at 8, usage at 12, the bitmap's offsets and sizes at 16 to 28:
// CreateDIBPatternBrushPt and CreateMonoBrush.
struct TCreateDibPatternBrush {
  static constexpr std::size_t MinSize = 32;
  std::uint32_t Index = 0;
  TRecordBitmap Bitmap;
  static TCreateDibPatternBrush Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Index at 8, then a logical palette at 12: version, entry count, entries.
// None when it does not fit.
struct TCreatePalette {
  static constexpr std::size_t MinSize = 16;
  std::uint32_t Index = 0;
  std::shared_ptr<TLogPalette> Palette;
  static TCreatePalette Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Index at 8, first entry at 12, entry count at 16, entries from 20.
struct TSetPaletteEntries {
  static constexpr std::size_t MinSize = 20;
  std::uint32_t Index = 0, First = 0, Count = 0;
  TRecordView Entries;  // the bytes from 20 on
  static TSetPaletteEntries Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Index at 8, entry count at 12.
struct TResizePalette {
  static constexpr std::size_t MinSize = 16;
  std::uint32_t Index = 0, Count = 0;
  static TResizePalette Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// The block transfers: bounds, destination x, y, cx, cy at 24 to 36, raster
// operation at 40, source x, y at 44 and 48, source transform, background
// colour at 76, usage at 80, the bitmap's offsets and sizes at 84 to 96.
// AlphaBlend keeps its blend function where the raster operation is, and
// TransparentBlt the colour that stays transparent.
struct TBitBlt {
  static constexpr std::size_t MinSize = 100;
  TRectL Bounds;
  TPointL Dest, DestSize;
  std::uint32_t RasterOperation = 0;
  TPointL Source;
  std::uint32_t BkColor = 0;
  TRecordBitmap Bitmap;
  static TBitBlt Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A block transfer through a monochrome mask: as BitBlt to 100, then the
// mask's x and y at 100 and 104 (the mask pixel that the source's top-left
// pixel meets), its usage at 108 and its bitmap's offsets and sizes at 112 to
// 124. The raster operation is a pair (gdi::ForegroundRopIndex,
// gdi::BackgroundRopIndex).
struct TMaskBlt : TBitBlt {
  static constexpr std::size_t MinSize = 128;
  TPointL MaskAt;
  TRecordBitmap Mask;
  static TMaskBlt Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A block transfer onto a parallelogram: bounds, three corners at 24 (where
// the source's top-left, top-right and bottom-left corners land; the fourth
// follows), source x, y, cx, cy at 48 to 60, source transform, background
// colour at 88, usage at 92, the bitmap's offsets and sizes at 96 to 108, then
// an optional mask as MaskBlt's: x and y at 112 and 116, usage at 120, its
// bitmap's offsets and sizes at 124 to 136. No raster operation: the source
// is copied where the mask is 1, or everywhere without a mask.
struct TPlgBlt {
  static constexpr std::size_t MinSize = 140;
  TPointL Corners[3];
  TPointL Source, SourceSize;
  TRecordBitmap Bitmap;
  TPointL MaskAt;
  TRecordBitmap Mask;
  static TPlgBlt Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A block transfer with the source's width and height at 100 and 104:
// StretchBlt, AlphaBlend, TransparentBlt.
struct TStretchBlt : TBitBlt {
  static constexpr std::size_t MinSize = 108;
  TPointL SourceSize;
  static TStretchBlt Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A stretching transfer whose four bytes at 40 are a blend function: the
// operation, flags (unused), the constant alpha applied to the whole bitmap,
// and the alpha format (BlendSourceAlpha: the pixels carry their own alpha).
struct TAlphaBlend : TStretchBlt {
  std::uint8_t Operation = 0, ConstantAlpha = 0, AlphaFormat = 0;
  static TAlphaBlend Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Bounds, destination x, y at 24, source x, y, cx, cy at 32 to 44, the
// bitmap's offsets and sizes at 48 to 60, usage at 64, first scan line at 68,
// scan line count at 72.
struct TSetDIBitsToDevice {
  static constexpr std::size_t MinSize = 76;
  TPointL Dest, Source, SourceSize;
  TRecordBitmap Bitmap;
  std::uint32_t StartScan = 0, ScanCount = 0;
  static TSetDIBitsToDevice Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Bounds, destination x, y at 24, source x, y, cx, cy at 32 to 44, the
// bitmap's offsets and sizes at 48 to 60, usage at 64, raster operation at
// 68, destination cx, cy at 72 and 76.
struct TStretchDIBits {
  static constexpr std::size_t MinSize = 80;
  TPointL Dest, Source, SourceSize;
  TRecordBitmap Bitmap;
  std::uint32_t RasterOperation = 0;
  TPointL DestSize;
  static TStretchDIBits Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// The header record: bounds (device pixels) at 8, frame (0.01 mm) at 24,
// signature at 40, version at 44, the metafile's size at 48, record count at
// 52, object slots at 56, description length and offset at 60 and 64,
// palette entries at 68, the reference device in pixels at 72 and in
// millimetres at 80.
struct THeader {
  static constexpr std::size_t MinSize = MinimumHeaderRecord;
  TRectL Bounds, Frame;
  std::uint32_t Signature = 0, Version = 0, Bytes = 0, Records = 0;
  std::uint16_t Handles = 0;
  std::uint32_t PaletteEntries = 0;
  TPointL DevicePixels, DeviceMillimetres;
  static THeader Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// The end record: palette entry count at 8, their offset at 12, the entries,
// and the record's size again in its last four bytes. The palette is empty
// when the entries do not lie before that size, or are more than a palette
// holds.
struct TEof {
  static constexpr std::size_t MinSize = 16;
  std::uint32_t PaletteCount = 0, PaletteAt = 0;
  std::vector<TRGBQuad> Palette;
  static TEof Read(const TFixedRecord<MinSize>& f);
};

}  // namespace vcl::emr
