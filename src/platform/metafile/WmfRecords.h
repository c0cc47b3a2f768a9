#pragma once
// The Windows metafile records the program reads, each as a struct with named
// fields and one reader, as EmfRecords.h does for enhanced metafiles. A record
// begins with its size (32 bits, in words) and function (16 bits); its
// parameters follow at 6. Offsets in the comments count from the record's
// start. Fixed points are stored y first, boxes bottom, right, top, left.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dib/Palette.h"
#include "platform/metafile/RecordFields.h"
#include "platform/metafile/RecordTrace.h"
#include "platform/metafile/RecordView.h"

namespace vcl::meta {

// Records with no parameter that playback uses.
struct TEmptyRecord {
  static constexpr std::size_t MinSize = 6;
  static TEmptyRecord Read(const TFixedRecord<MinSize>&) { return {}; }
  void Describe(TRecordTrace&) const {}
};

// One 16-bit parameter at 6: a mode, alignment bits, an object index, a
// restore level, a palette size.
struct TWordRecord {
  static constexpr std::size_t MinSize = 8;
  std::uint16_t Value = 0;
  static TWordRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A colour at 6.
struct TColorRecord {
  static constexpr std::size_t MinSize = 10;
  std::uint32_t Color = 0;
  static TColorRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A point (y, x) at 6: window origin and extent, LineTo, MoveTo, offsets.
struct TPointRecord {
  static constexpr std::size_t MinSize = 10;
  TPointL Point;
  static TPointRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A box at 6: Rectangle, Ellipse, ExcludeClipRect, IntersectClipRect.
struct TBoxRecord {
  static constexpr std::size_t MinSize = 14;
  TRectL Box;
  static TBoxRecord Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Corner height at 6, corner width at 8, box at 10.
struct TRoundRect {
  static constexpr std::size_t MinSize = 18;
  TPointL Corner;  // width, height
  TRectL Box;
  static TRoundRect Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// End point at 6, start point at 10, box at 14: Arc, Chord, Pie.
struct TArc {
  static constexpr std::size_t MinSize = 22;
  TPointL End, Start;
  TRectL Box;
  static TArc Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// y denominator, y numerator, x denominator, x numerator at 6 to 12.
struct TScaleWindowExt {
  static constexpr std::size_t MinSize = 14;
  std::int16_t YDenom = 0, YNum = 0, XDenom = 0, XNum = 0;
  static TScaleWindowExt Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Break count at 6, then the total extra space (logical units) shared among
// that many break characters at 8.
struct TSetTextJustification {
  static constexpr std::size_t MinSize = 10;
  std::uint16_t BreakCount = 0, BreakExtra = 0;
  static TSetTextJustification Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Colour at 6, point at 10.
struct TSetPixel {
  static constexpr std::size_t MinSize = 14;
  std::uint32_t Color = 0;
  TPointL Point;
  static TSetPixel Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Point count at 6, points (x, y) from 8: Polygon, Polyline. Points that do
// not fit read as none.
struct TPoly {
  static constexpr std::size_t MinSize = 8;
  std::uint16_t Count = 0;
  TPointList Points;
  static TPoly Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Polygon count at 6, each polygon's point count from 8, then all points.
// None when the counts do not fit; the polygons end before the first whose
// points do not.
struct TPolyPolygon {
  static constexpr std::size_t MinSize = 8;
  std::optional<std::vector<TPointList>> Polygons;
  static TPolyPolygon Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Length at 6, the string from 8 padded to an even length, then the point.
// None when string and point do not fit.
struct TTextOut {
  static constexpr std::size_t MinSize = 12;
  std::uint16_t Length = 0;
  std::optional<std::u16string> Text;  // 8-bit characters read as Latin-1
  TPointL Reference;
  static TTextOut Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Point at 6, length at 10, options at 12, the rectangle (left, top, right,
// bottom) at 14 when the options ask for one, the string padded to an even
// length, then one advance for each character when they fit. The text is
// none when the rectangle or the string does not fit.
struct TExtTextOut {
  static constexpr std::size_t MinSize = 14;
  TPointL Reference;
  std::uint16_t Length = 0, Options = 0;
  std::optional<TRectL> Rect;
  std::optional<std::u16string> Text;  // 8-bit characters read as Latin-1
  std::vector<std::int16_t> Advances;
  static TExtTextOut Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Style at 6, width at 8 (the y width at 10 is not used), colour at 12.
struct TCreatePenIndirect {
  static constexpr std::size_t MinSize = 16;
  std::uint16_t Style = 0;
  std::int16_t Width = 0;
  std::uint32_t Color = 0;
  static TCreatePenIndirect Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Style at 6, colour at 8, hatch at 12.
struct TCreateBrushIndirect {
  static constexpr std::size_t MinSize = 14;
  std::uint16_t Style = 0;
  std::uint32_t Color = 0;
  std::uint16_t Hatch = 0;
  static TCreateBrushIndirect Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// The 16-bit logical font: height, width, escapement, orientation, weight (6
// to 14), italic, underline, strike-out bytes (16 to 18), character set and
// three precision bytes, pitch, then the face name from 24: up to 32 bytes
// inside the record, ended by a zero.
struct TCreateFontIndirect {
  static constexpr std::size_t MinSize = 24;
  std::int16_t Height = 0, Width = 0, Escapement = 0, Weight = 0;
  bool Italic = false, Underline = false, StrikeOut = false;
  std::u16string Face;  // 8-bit characters read as Latin-1
  static TCreateFontIndirect Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Style at 6, colour usage at 8, a packed bitmap from 10 to the record's end.
struct TDibCreatePatternBrush {
  static constexpr std::size_t MinSize = 10;
  std::uint16_t Style = 0, Usage = 0;
  TRecordView Bitmap;
  static TDibCreatePatternBrush Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A device-dependent bitmap (Bitmap16): type (not used), width, height,
// bytes a row, planes and bits a pixel, then its rows, top row first.
struct TBitmap16 {
  std::int16_t Width = 0, Height = 0;
  std::uint16_t RowBytes = 0;
  std::uint8_t Planes = 0, BitsPixel = 0;
  TRecordView Rows;  // every byte the record holds for them
  void Describe(TRecordTrace& trace) const;
};
// Its fields at `fieldsAt`, its rows from `rowsAt` to the record's end; none
// when the fields do not fit.
std::optional<TBitmap16> Bitmap16At(const TRecordView& record, std::uint64_t fieldsAt, std::uint64_t rowsAt);

// A Bitmap16's fields at 6 (its 4 bytes of bits a pointer, not used), 18
// reserved bytes, the rows from 38.
struct TCreatePatternBrush {
  static constexpr std::size_t MinSize = 38;
  TBitmap16 Bitmap;
  static TCreatePatternBrush Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// A logical palette at 6: version, entry count, entries. None when it does not fit.
struct TCreatePalette {
  static constexpr std::size_t MinSize = 6;
  std::shared_ptr<TLogPalette> Palette;
  static TCreatePalette Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// First entry at 6, entry count at 8, entries from 10.
struct TSetPalEntries {
  static constexpr std::size_t MinSize = 10;
  std::uint16_t First = 0, Count = 0;
  TRecordView Entries;  // the bytes from 10 on
  static TSetPalEntries Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Raster operation at 6, height, width, y, x at 10 to 16.
struct TPatBlt {
  static constexpr std::size_t MinSize = 18;
  std::uint32_t RasterOperation = 0;
  TPointL Dest, DestSize;
  static TPatBlt Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Raster operation at 6, then (after a reserved word when there is no bitmap)
// source y, x, height, width, destination y, x, and the packed bitmap. A
// record without a bitmap has exactly (function >> 8) + 3 words. BitBlt has
// the same fields with a Bitmap16 where the packed bitmap is.
struct TDibBitBlt {
  static constexpr std::size_t MinSize = 24;
  std::uint32_t RasterOperation = 0;
  TPointL Source, Dest, Size;
  std::optional<TRecordView> Bitmap;  // none: a pattern transfer
  static TDibBitBlt Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// As TDibBitBlt with source height, width, y, x, then destination height,
// width, y, x: DibStretchBlt, and StretchBlt with a Bitmap16.
struct TDibStretchBlt {
  static constexpr std::size_t MinSize = 28;
  std::uint32_t RasterOperation = 0;
  TPointL Source, SourceSize, Dest, DestSize;
  std::optional<TRecordView> Bitmap;  // none: a pattern transfer
  static TDibStretchBlt Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Raster operation at 6, colour usage at 10, source height, width, y, x at
// 12 to 18, destination height, width, y, x at 20 to 26, the packed bitmap from 28.
struct TStretchDib {
  static constexpr std::size_t MinSize = 28;
  std::uint32_t RasterOperation = 0;
  std::uint16_t Usage = 0;
  TPointL Source, SourceSize, Dest, DestSize;
  TRecordView Bitmap;
  static TStretchDib Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

// Colour usage at 6, scan count at 8, first scan at 10, source y, x, height,
// width at 12 to 18, destination y, x at 20 and 22, the packed bitmap from 24.
struct TSetDIBToDev {
  static constexpr std::size_t MinSize = 24;
  std::uint16_t Usage = 0, ScanCount = 0, StartScan = 0;
  TPointL Source, Size, Dest;
  TRecordView Bitmap;
  static TSetDIBToDev Read(const TFixedRecord<MinSize>& f);
  void Describe(TRecordTrace& trace) const;
};

}  // namespace vcl::meta
