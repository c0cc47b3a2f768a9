#pragma once
// Record numbers and constants of enhanced and Windows metafiles, and the GDI
// values their records carry.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vcl::emr {

enum : std::uint32_t {
  Header = 1, PolyBezier = 2, Polygon = 3, Polyline = 4, PolyBezierTo = 5, PolylineTo = 6,
  PolyPolyline = 7, PolyPolygon = 8, SetWindowExtEx = 9, SetWindowOrgEx = 10,
  SetViewportExtEx = 11, SetViewportOrgEx = 12, SetBrushOrgEx = 13, Eof = 14, SetPixelV = 15,
  SetMapperFlags = 16, SetMapMode = 17, SetBkMode = 18, SetPolyFillMode = 19, SetRop2 = 20,
  SetStretchBltMode = 21, SetTextAlign = 22, SetColorAdjustment = 23, SetTextColor = 24,
  SetBkColor = 25, OffsetClipRgn = 26, MoveToEx = 27, SetMetaRgn = 28, ExcludeClipRect = 29,
  IntersectClipRect = 30, ScaleViewportExtEx = 31, ScaleWindowExtEx = 32, SaveDC = 33,
  RestoreDC = 34, SetWorldTransform = 35, ModifyWorldTransform = 36, SelectObject = 37,
  CreatePen = 38, CreateBrushIndirect = 39, DeleteObject = 40, AngleArc = 41, Ellipse = 42,
  Rectangle = 43, RoundRect = 44, Arc = 45, Chord = 46, Pie = 47, SelectPalette = 48,
  CreatePalette = 49, SetPaletteEntries = 50, ResizePalette = 51, RealizePalette = 52,
  ExtFloodFill = 53, LineTo = 54, ArcTo = 55, PolyDraw = 56, SetArcDirection = 57,
  SetMiterLimit = 58, BeginPath = 59, EndPath = 60, CloseFigure = 61, FillPath = 62,
  StrokeAndFillPath = 63, StrokePath = 64, FlattenPath = 65, WidenPath = 66,
  SelectClipPath = 67, AbortPath = 68, GdiComment = 70, FillRgn = 71, FrameRgn = 72,
  InvertRgn = 73, PaintRgn = 74, ExtSelectClipRgn = 75, BitBlt = 76, StretchBlt = 77,
  MaskBlt = 78, PlgBlt = 79, SetDIBitsToDevice = 80, StretchDIBits = 81,
  ExtCreateFontIndirectW = 82, ExtTextOutA = 83, ExtTextOutW = 84, PolyBezier16 = 85,
  Polygon16 = 86, Polyline16 = 87, PolyBezierTo16 = 88, PolylineTo16 = 89,
  PolyPolyline16 = 90, PolyPolygon16 = 91, PolyDraw16 = 92, CreateMonoBrush = 93,
  CreateDIBPatternBrushPt = 94, ExtCreatePen = 95, PolyTextOutA = 96, PolyTextOutW = 97,
  SetIcmMode = 98, CreateColorSpace = 99, SetColorSpace = 100, DeleteColorSpace = 101,
  GlsRecord = 102, GlsBoundedRecord = 103, PixelFormat = 104, DrawEscape = 105, ExtEscape = 106,
  SmallTextOut = 108, ForceUfiMapping = 109, NamedEscape = 110, ColorCorrectPalette = 111,
  SetIcmProfileA = 112, SetIcmProfileW = 113, AlphaBlend = 114, SetLayout = 115, TransparentBlt = 116,
  GradientFill = 118, SetLinkedUfis = 119, SetTextJustification = 120, ColorMatchToTargetW = 121,
  CreateColorSpaceW = 122,
  Last = 122,
};

// The header's fixed offsets.
inline constexpr std::uint32_t Signature = 0x464D4520;  // " EMF"
inline constexpr std::size_t SignatureOffset = 40, SizeOffset = 48;
inline constexpr std::size_t MinimumHeaderRecord = 88;  // the first header form, without the pixel format
// What the picture kind reads as the header, and the least a file holds.
inline constexpr std::size_t HeaderBytes = 100;

}  // namespace vcl::emr

namespace vcl::meta {

enum : std::uint16_t {
  Eof = 0x0000, SaveDC = 0x001E, RealizePalette = 0x0035, SetPalEntries = 0x0037,
  CreatePalette = 0x00F7, SetBkMode = 0x0102, SetMapMode = 0x0103, SetRop2 = 0x0104,
  SetRelAbs = 0x0105, SetPolyFillMode = 0x0106, SetStretchBltMode = 0x0107,
  SetTextCharExtra = 0x0108, RestoreDC = 0x0127, InvertRegion = 0x012A, PaintRegion = 0x012B,
  SelectClipRegion = 0x012C, SelectObject = 0x012D, SetTextAlign = 0x012E,
  ResizePalette = 0x0139, DibCreatePatternBrush = 0x0142, SetLayout = 0x0149,
  DeleteObject = 0x01F0, CreatePatternBrush = 0x01F9, SetBkColor = 0x0201,
  SetTextColor = 0x0209, SetTextJustification = 0x020A, SetWindowOrg = 0x020B,
  SetWindowExt = 0x020C, SetViewportOrg = 0x020D, SetViewportExt = 0x020E,
  OffsetWindowOrg = 0x020F, OffsetViewportOrg = 0x0211, LineTo = 0x0213, MoveTo = 0x0214,
  OffsetClipRgn = 0x0220, FillRegion = 0x0228, SetMapperFlags = 0x0231,
  SelectPalette = 0x0234, CreatePenIndirect = 0x02FA, CreateFontIndirect = 0x02FB,
  CreateBrushIndirect = 0x02FC, Polygon = 0x0324, Polyline = 0x0325,
  ScaleWindowExt = 0x0410, ScaleViewportExt = 0x0412, ExcludeClipRect = 0x0415,
  IntersectClipRect = 0x0416, Ellipse = 0x0418, FloodFill = 0x0419, Rectangle = 0x041B,
  SetPixel = 0x041F, FrameRegion = 0x0429, AnimatePalette = 0x0436, TextOut = 0x0521,
  PolyPolygon = 0x0538, ExtFloodFill = 0x0548, RoundRect = 0x061C, PatBlt = 0x061D,
  Escape = 0x0626, CreateRegion = 0x06FF, Arc = 0x0817, Pie = 0x081A, Chord = 0x0830,
  BitBlt = 0x0922, DibBitBlt = 0x0940, ExtTextOut = 0x0A32, StretchBlt = 0x0B23,
  DibStretchBlt = 0x0B41, SetDIBToDev = 0x0D33, StretchDib = 0x0F43,
};

inline constexpr std::size_t HeaderBytes = 18;  // 9 words
inline constexpr std::size_t RecordHeaderBytes = 6;  // size in words (32 bits), function (16 bits)
inline constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
inline constexpr std::size_t PlaceableBytes = 22;

}  // namespace vcl::meta

namespace vcl {

// A record type's name, for traces; empty for a number no record type has.
std::string_view EnhancedRecordName(std::uint32_t type);
std::string_view WindowsRecordName(std::uint16_t function);

}  // namespace vcl

namespace vcl::gdi {

// Graphics modes a text record was drawn in: compatible text keeps the
// font's own proportions, advanced text takes the whole mapping.
enum : std::uint32_t { GraphicsCompatible = 1, GraphicsAdvanced = 2 };
// Mapping modes.
enum : int { MapText = 1, MapLoMetric, MapHiMetric, MapLoEnglish, MapHiEnglish, MapTwips,
             MapIsotropic, MapAnisotropic };
// Background modes.
enum : int { BkTransparent = 1, BkOpaque = 2 };
// Polygon fill modes.
enum : int { FillAlternate = 1, FillWinding = 2 };
// Text alignment bits.
enum : std::uint32_t { AlignUpdateCp = 1, AlignRight = 2, AlignCenter = 6, AlignHorizontalMask = 6,
                       AlignBottom = 8, AlignBaseline = 24, AlignVerticalMask = 24 };
// ExtTextOut options; SmallTextOut adds two of its own: no rectangle in the
// record, and characters of 8 bits.
enum : std::uint32_t { TextOpaque = 2, TextClipped = 4, TextGlyphIndex = 0x10, TextNoRect = 0x100,
                       TextSmallChars = 0x200, TextPdy = 0x2000 };
// Pen styles.
enum : std::uint32_t { PenSolid = 0, PenDash, PenDot, PenDashDot, PenDashDotDot, PenNull,
                       PenInsideFrame, PenUserStyle, PenAlternate, PenStyleMask = 0xF,
                       PenEndCapSquare = 0x100, PenEndCapFlat = 0x200, PenEndCapMask = 0xF00,
                       PenJoinBevel = 0x1000, PenJoinMiter = 0x2000, PenJoinMask = 0xF000,
                       PenGeometric = 0x10000 };
// Brush styles and hatches.
enum : std::uint32_t { BrushSolid = 0, BrushNull = 1, BrushHatched = 2, BrushPattern = 3,
                       BrushDibPattern = 5, BrushDibPatternPt = 6 };
enum : std::uint32_t { HatchHorizontal = 0, HatchVertical, HatchForwardDiagonal, HatchBackwardDiagonal, HatchCross,
                       HatchDiagonalCross };
// Region combination modes.
enum : int { RegionAnd = 1, RegionOr, RegionXor, RegionDiff, RegionCopy };
// ModifyWorldTransform modes.
enum : int { WorldIdentity = 1, WorldLeftMultiply, WorldRightMultiply, WorldSet };
// Arc directions.
enum : int { ArcCounterClockwise = 1, ArcClockwise = 2 };
// Binary raster operations: how the pen or brush (P) meets what is drawn (D).
enum : int { Rop2Black = 1, Rop2NotMergePen, Rop2MaskNotPen, Rop2NotCopyPen, Rop2MaskPenNot, Rop2Not, Rop2XorPen,
             Rop2NotMaskPen, Rop2MaskPen, Rop2NotXorPen, Rop2Nop, Rop2MergeNotPen, Rop2CopyPen, Rop2MergePenNot,
             Rop2MergePen, Rop2White };
// Ternary raster operations the bitmap records use. The byte at bits 16 to
// 23 names the operation; the low word only helps a device carry it out.
enum : std::uint32_t { RopBlackness = 0x00000042, RopDstInvert = 0x00550009, RopSrcInvert = 0x00660046,
                       RopSrcAnd = 0x008800C6, RopMergePaint = 0x00BB0226, RopSrcCopy = 0x00CC0020,
                       RopSrcPaint = 0x00EE0086, RopPatCopy = 0x00F00021, RopPatInvert = 0x005A0049,
                       RopWhiteness = 0x00FF0062, RopNotSrcCopy = 0x00330008,
                       RopDstCopy = 0x00AA0029 /* the target as it is */ };
// The operation a ternary code names: its index byte.
constexpr std::uint8_t RopIndex(std::uint32_t rop) { return static_cast<std::uint8_t>(rop >> 16); }
// MaskBlt's raster operation holds two: the foreground one in its low three
// bytes, drawn where the mask is 1, and the background one's index in its
// high byte, drawn where it is 0.
constexpr std::uint8_t ForegroundRopIndex(std::uint32_t rop4) { return RopIndex(rop4); }
constexpr std::uint8_t BackgroundRopIndex(std::uint32_t rop4) { return static_cast<std::uint8_t>(rop4 >> 24); }
// Stretching modes: how a shrunk bitmap's pixels merge.
enum : int { StretchAndScans = 1, StretchOrScans = 2, StretchDeleteScans = 3, StretchHalftone = 4 };
// What a record bitmap's colour table holds: colours, indices into the
// selected palette, or nothing (the pixels themselves index that palette).
enum : std::uint32_t { DibRgbColors = 0, DibPalColors = 1, DibPalIndices = 2 };
// AlphaBlend's blend function: the one operation there is, and the format
// flag of bitmaps whose pixels carry their own (premultiplied) alpha.
enum : std::uint8_t { BlendSourceOver = 0, BlendSourceAlpha = 1 };
// Gradient fill modes.
enum : std::uint32_t { GradientRectH = 0, GradientRectV = 1, GradientTriangle = 2 };
// PolyDraw point types.
enum : std::uint8_t { PointCloseFigure = 1, PointLineTo = 2, PointBezierTo = 4, PointMoveTo = 6 };
// Stock objects are named by an index with the top bit set.
inline constexpr std::uint32_t StockObjectFlag = 0x80000000u;
enum : std::uint32_t { StockWhiteBrush = 0, StockLightGrayBrush, StockGrayBrush, StockDarkGrayBrush, StockBlackBrush,
                       StockNullBrush, StockWhitePen, StockBlackPen, StockNullPen, StockOemFixedFont = 10,
                       StockAnsiFixedFont, StockAnsiVarFont, StockSystemFont, StockDeviceDefaultFont,
                       StockDefaultPalette, StockSystemFixedFont, StockDefaultGuiFont, StockDcBrush, StockDcPen };

}  // namespace vcl::gdi
