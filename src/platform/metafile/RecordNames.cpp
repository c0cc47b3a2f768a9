/*
 * Turns a record's number into a printable name, with one table for each metafile format. The
 * enhanced table is an array indexed by the number itself; Windows function numbers are sparse, so
 * theirs is a sorted list of pairs searched by halving. Both tables are built at compile time and
 * hold views of string literals, so a lookup allocates nothing and its result stays valid for the
 * whole run. A number with no name gives an empty view in both formats, which a caller has to
 * handle if it needs visible text.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "platform/metafile/RecordTypes.h"

namespace vcl {

namespace {

// Enhanced record names by number; numbers with no record of their own are empty.
constexpr std::array<std::string_view, emr::Last + 1> EnhancedNames = [] {
  // The braces make each slot an empty view first, so a number that gets no assignment below stays
  // empty; slot 0 is one, as Header is type 1. Because this runs at compile time, an index above
  // emr::Last stops the build instead of writing past the array, so a record with a higher number
  // needs emr::Last raised first.
  std::array<std::string_view, emr::Last + 1> names{};
  // Each name goes to the slot its constant selects, so the order of these lines does not matter.
  // Two constants with the same number would not be reported: the later assignment would replace
  // the earlier name.
  names[emr::Header] = "Header"; names[emr::PolyBezier] = "PolyBezier"; names[emr::Polygon] = "Polygon";
  names[emr::Polyline] = "Polyline"; names[emr::PolyBezierTo] = "PolyBezierTo";
  names[emr::PolylineTo] = "PolylineTo"; names[emr::PolyPolyline] = "PolyPolyline";
  names[emr::PolyPolygon] = "PolyPolygon"; names[emr::SetWindowExtEx] = "SetWindowExtEx";
  names[emr::SetWindowOrgEx] = "SetWindowOrgEx"; names[emr::SetViewportExtEx] = "SetViewportExtEx";
  names[emr::SetViewportOrgEx] = "SetViewportOrgEx"; names[emr::SetBrushOrgEx] = "SetBrushOrgEx";
  names[emr::Eof] = "Eof"; names[emr::SetPixelV] = "SetPixelV";
  names[emr::SetMapperFlags] = "SetMapperFlags"; names[emr::SetMapMode] = "SetMapMode";
  names[emr::SetBkMode] = "SetBkMode"; names[emr::SetPolyFillMode] = "SetPolyFillMode";
  names[emr::SetRop2] = "SetRop2"; names[emr::SetStretchBltMode] = "SetStretchBltMode";
  names[emr::SetTextAlign] = "SetTextAlign"; names[emr::SetColorAdjustment] = "SetColorAdjustment";
  names[emr::SetTextColor] = "SetTextColor"; names[emr::SetBkColor] = "SetBkColor";
  names[emr::OffsetClipRgn] = "OffsetClipRgn"; names[emr::MoveToEx] = "MoveToEx";
  names[emr::SetMetaRgn] = "SetMetaRgn"; names[emr::ExcludeClipRect] = "ExcludeClipRect";
  names[emr::IntersectClipRect] = "IntersectClipRect"; names[emr::ScaleViewportExtEx] = "ScaleViewportExtEx";
  names[emr::ScaleWindowExtEx] = "ScaleWindowExtEx"; names[emr::SaveDC] = "SaveDC";
  names[emr::RestoreDC] = "RestoreDC"; names[emr::SetWorldTransform] = "SetWorldTransform";
  names[emr::ModifyWorldTransform] = "ModifyWorldTransform"; names[emr::SelectObject] = "SelectObject";
  names[emr::CreatePen] = "CreatePen"; names[emr::CreateBrushIndirect] = "CreateBrushIndirect";
  names[emr::DeleteObject] = "DeleteObject"; names[emr::AngleArc] = "AngleArc";
  names[emr::Ellipse] = "Ellipse"; names[emr::Rectangle] = "Rectangle"; names[emr::RoundRect] = "RoundRect";
  names[emr::Arc] = "Arc"; names[emr::Chord] = "Chord"; names[emr::Pie] = "Pie";
  names[emr::SelectPalette] = "SelectPalette"; names[emr::CreatePalette] = "CreatePalette";
  // The two tables do not always spell a like operation the same way: the Windows one has
  // SetPalEntries here, and MoveTo for MoveToEx. A search through names from both formats has to
  // try both spellings.
  names[emr::SetPaletteEntries] = "SetPaletteEntries"; names[emr::ResizePalette] = "ResizePalette";
  names[emr::RealizePalette] = "RealizePalette"; names[emr::ExtFloodFill] = "ExtFloodFill";
  names[emr::LineTo] = "LineTo"; names[emr::ArcTo] = "ArcTo"; names[emr::PolyDraw] = "PolyDraw";
  names[emr::SetArcDirection] = "SetArcDirection"; names[emr::SetMiterLimit] = "SetMiterLimit";
  names[emr::BeginPath] = "BeginPath"; names[emr::EndPath] = "EndPath";
  names[emr::CloseFigure] = "CloseFigure"; names[emr::FillPath] = "FillPath";
  names[emr::StrokeAndFillPath] = "StrokeAndFillPath"; names[emr::StrokePath] = "StrokePath";
  names[emr::FlattenPath] = "FlattenPath"; names[emr::WidenPath] = "WidenPath";
  names[emr::SelectClipPath] = "SelectClipPath"; names[emr::AbortPath] = "AbortPath";
  names[emr::GdiComment] = "GdiComment"; names[emr::FillRgn] = "FillRgn"; names[emr::FrameRgn] = "FrameRgn";
  names[emr::InvertRgn] = "InvertRgn"; names[emr::PaintRgn] = "PaintRgn";
  names[emr::ExtSelectClipRgn] = "ExtSelectClipRgn"; names[emr::BitBlt] = "BitBlt";
  names[emr::StretchBlt] = "StretchBlt"; names[emr::MaskBlt] = "MaskBlt"; names[emr::PlgBlt] = "PlgBlt";
  names[emr::SetDIBitsToDevice] = "SetDIBitsToDevice"; names[emr::StretchDIBits] = "StretchDIBits";
  names[emr::ExtCreateFontIndirectW] = "ExtCreateFontIndirectW"; names[emr::ExtTextOutA] = "ExtTextOutA";
  // The records with 16-bit coordinates keep numbers and names of their own, although emr::TPoly
  // serves both widths, so the name still tells Polygon from Polygon16.
  names[emr::ExtTextOutW] = "ExtTextOutW"; names[emr::PolyBezier16] = "PolyBezier16";
  names[emr::Polygon16] = "Polygon16"; names[emr::Polyline16] = "Polyline16";
  names[emr::PolyBezierTo16] = "PolyBezierTo16"; names[emr::PolylineTo16] = "PolylineTo16";
  names[emr::PolyPolyline16] = "PolyPolyline16"; names[emr::PolyPolygon16] = "PolyPolygon16";
  names[emr::PolyDraw16] = "PolyDraw16"; names[emr::CreateMonoBrush] = "CreateMonoBrush";
  names[emr::CreateDIBPatternBrushPt] = "CreateDIBPatternBrushPt"; names[emr::ExtCreatePen] = "ExtCreatePen";
  names[emr::PolyTextOutA] = "PolyTextOutA"; names[emr::PolyTextOutW] = "PolyTextOutW";
  names[emr::SetIcmMode] = "SetIcmMode"; names[emr::CreateColorSpace] = "CreateColorSpace";
  names[emr::SetColorSpace] = "SetColorSpace"; names[emr::DeleteColorSpace] = "DeleteColorSpace";
  names[emr::GlsRecord] = "GlsRecord"; names[emr::GlsBoundedRecord] = "GlsBoundedRecord";
  names[emr::PixelFormat] = "PixelFormat"; names[emr::DrawEscape] = "DrawEscape";
  names[emr::ExtEscape] = "ExtEscape"; names[emr::SmallTextOut] = "SmallTextOut";
  names[emr::ForceUfiMapping] = "ForceUfiMapping"; names[emr::NamedEscape] = "NamedEscape";
  names[emr::ColorCorrectPalette] = "ColorCorrectPalette"; names[emr::SetIcmProfileA] = "SetIcmProfileA";
  names[emr::SetIcmProfileW] = "SetIcmProfileW";
  names[emr::AlphaBlend] = "AlphaBlend"; names[emr::SetLayout] = "SetLayout";
  names[emr::TransparentBlt] = "TransparentBlt"; names[emr::GradientFill] = "GradientFill";
  names[emr::SetLinkedUfis] = "SetLinkedUfis"; names[emr::SetTextJustification] = "SetTextJustification";
  names[emr::ColorMatchToTargetW] = "ColorMatchToTargetW"; names[emr::CreateColorSpaceW] = "CreateColorSpaceW";
  // The finished array is returned by value and becomes the constant EnhancedNames, so nothing
  // fills or changes it at run time.
  return names;
}();

// Windows record names by function number, in that order.
constexpr std::pair<std::uint16_t, std::string_view> WindowsNames[] = {
    {meta::Eof, "Eof"}, {meta::SaveDC, "SaveDC"}, {meta::RealizePalette, "RealizePalette"},
    {meta::SetPalEntries, "SetPalEntries"}, {meta::CreatePalette, "CreatePalette"},
    {meta::SetBkMode, "SetBkMode"}, {meta::SetMapMode, "SetMapMode"}, {meta::SetRop2, "SetRop2"},
    {meta::SetRelAbs, "SetRelAbs"}, {meta::SetPolyFillMode, "SetPolyFillMode"},
    {meta::SetStretchBltMode, "SetStretchBltMode"}, {meta::SetTextCharExtra, "SetTextCharExtra"},
    {meta::RestoreDC, "RestoreDC"}, {meta::InvertRegion, "InvertRegion"}, {meta::PaintRegion, "PaintRegion"},
    {meta::SelectClipRegion, "SelectClipRegion"}, {meta::SelectObject, "SelectObject"},
    {meta::SetTextAlign, "SetTextAlign"}, {meta::ResizePalette, "ResizePalette"},
    {meta::DibCreatePatternBrush, "DibCreatePatternBrush"}, {meta::SetLayout, "SetLayout"},
    {meta::DeleteObject, "DeleteObject"}, {meta::CreatePatternBrush, "CreatePatternBrush"},
    {meta::SetBkColor, "SetBkColor"}, {meta::SetTextColor, "SetTextColor"},
    {meta::SetTextJustification, "SetTextJustification"}, {meta::SetWindowOrg, "SetWindowOrg"},
    {meta::SetWindowExt, "SetWindowExt"}, {meta::SetViewportOrg, "SetViewportOrg"},
    {meta::SetViewportExt, "SetViewportExt"}, {meta::OffsetWindowOrg, "OffsetWindowOrg"},
    {meta::OffsetViewportOrg, "OffsetViewportOrg"}, {meta::LineTo, "LineTo"}, {meta::MoveTo, "MoveTo"},
    {meta::OffsetClipRgn, "OffsetClipRgn"}, {meta::FillRegion, "FillRegion"},
    {meta::SetMapperFlags, "SetMapperFlags"}, {meta::SelectPalette, "SelectPalette"},
    {meta::CreatePenIndirect, "CreatePenIndirect"}, {meta::CreateFontIndirect, "CreateFontIndirect"},
    {meta::CreateBrushIndirect, "CreateBrushIndirect"}, {meta::Polygon, "Polygon"},
    {meta::Polyline, "Polyline"}, {meta::ScaleWindowExt, "ScaleWindowExt"},
    {meta::ScaleViewportExt, "ScaleViewportExt"}, {meta::ExcludeClipRect, "ExcludeClipRect"},
    {meta::IntersectClipRect, "IntersectClipRect"}, {meta::Ellipse, "Ellipse"},
    {meta::FloodFill, "FloodFill"}, {meta::Rectangle, "Rectangle"}, {meta::SetPixel, "SetPixel"},
    {meta::FrameRegion, "FrameRegion"}, {meta::AnimatePalette, "AnimatePalette"}, {meta::TextOut, "TextOut"},
    {meta::PolyPolygon, "PolyPolygon"}, {meta::ExtFloodFill, "ExtFloodFill"}, {meta::RoundRect, "RoundRect"},
    {meta::PatBlt, "PatBlt"}, {meta::Escape, "Escape"}, {meta::CreateRegion, "CreateRegion"},
    {meta::Arc, "Arc"}, {meta::Pie, "Pie"}, {meta::Chord, "Chord"}, {meta::BitBlt, "BitBlt"},
    {meta::DibBitBlt, "DibBitBlt"}, {meta::ExtTextOut, "ExtTextOut"}, {meta::StretchBlt, "StretchBlt"},
    {meta::DibStretchBlt, "DibStretchBlt"}, {meta::SetDIBToDev, "SetDIBToDev"},
    {meta::StretchDib, "StretchDib"},
};

}  // namespace

// The type is unsigned, so only the upper end needs a test. With Last + 1 slots, type Last is
// still looked up, while Last + 1 gives the empty view. That is the same answer as for a gap
// inside the table, so a caller cannot tell the two apart.
std::string_view EnhancedRecordName(std::uint32_t type) {
  return type < EnhancedNames.size() ? EnhancedNames[type] : std::string_view();
}

std::string_view WindowsRecordName(std::uint16_t function) {
  const auto* end = std::end(WindowsNames);
  // The search gives the first entry whose number is not below the function's. It relies on
  // ascending numbers in WindowsNames: an entry added out of order can make itself or others
  // impossible to find, with no error. The comparison takes an entry and a bare number, so no pair
  // has to be made for the search.
  const auto* found = std::lower_bound(std::begin(WindowsNames), end, function,
                                       [](const auto& entry, std::uint16_t f) { return entry.first < f; });
  // The entry found may have a higher number, so it must be compared again. Function 0x0020 lies
  // between SaveDC (0x001E) and RealizePalette (0x0035): the search stops at RealizePalette, the
  // numbers differ, and the result is empty. For a number above the last entry the search returns
  // end, which must be tested first because there is no entry there to read.
  return found != end && found->first == function ? found->second : std::string_view();
}

}  // namespace vcl
