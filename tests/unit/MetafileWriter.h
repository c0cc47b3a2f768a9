#pragma once
// A small writer of enhanced and Windows metafiles for the tests: records are
// appended field by field, and the header's counts and sizes are filled in at
// the end, so a test can make valid files and files broken in one place.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mftest {

inline void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline std::uint32_t FloatBits(float f) {
  std::uint32_t bits;
  static_assert(sizeof bits == sizeof f);
  __builtin_memcpy(&bits, &f, sizeof f);
  return bits;
}
// 0x00BBGGRR from red, green, blue.
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

// A packed 24-bit DIB, bottom row first: `rows` are given top row first as 0xRRGGBB.
// The 40-byte info header of a DIB stored bottom row first.
inline void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bitsPerPixel,
                          std::uint32_t compression = 0, std::size_t coloursUsed = 0) {
  Put(out, 40, 4);             // header size
  Put(out, width, 4);          // width
  Put(out, height, 4);         // height, positive: bottom row first
  Put(out, 1, 2);              // planes
  Put(out, bitsPerPixel, 2);   // bits per pixel
  Put(out, compression, 4);    // 0 none, 3 bit fields
  Put(out, 0, 4);              // image size: worked out
  Put(out, 0, 4); Put(out, 0, 4);            // resolution
  Put(out, coloursUsed, 4); Put(out, 0, 4);  // colours used, important
}

inline std::vector<std::uint8_t> Dib24(const std::vector<std::vector<std::uint32_t>>& rows) {
  std::vector<std::uint8_t> out;
  const int height = static_cast<int>(rows.size()), width = static_cast<int>(rows[0].size());
  PutInfoHeader(out, width, height, 24);
  for (int y = height - 1; y >= 0; --y) {
    std::size_t start = out.size();
    for (std::uint32_t rgb : rows[y]) { Put(out, rgb & 0xFF, 1); Put(out, (rgb >> 8) & 0xFF, 1); Put(out, rgb >> 16, 1); }
    while ((out.size() - start) % 4) out.push_back(0);
  }
  return out;
}

// A packed 1-bit DIB, bottom row first: `rows` are given top row first, one
// character a pixel ('0' or '1', left first). `table` is its colour table as
// 0x00BBGGRR values; empty for none (the pixels then index the palette).
inline std::vector<std::uint8_t> Dib1(const std::vector<std::string>& rows, const std::vector<std::uint32_t>& table) {
  std::vector<std::uint8_t> out;
  const int height = static_cast<int>(rows.size()), width = static_cast<int>(rows[0].size());
  PutInfoHeader(out, width, height, 1, 0, table.size());
  for (std::uint32_t bgr : table) Put(out, (bgr >> 16) | (bgr & 0xFF00) | ((bgr & 0xFF) << 16), 4);  // blue, green, red, 0
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row((width + 31) / 32 * 4, 0);
    for (int x = 0; x < width; ++x)
      if (rows[y][x] == '1') row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A packed 32-bit DIB (blue, green, red, alpha bytes), bottom row first: `rows`
// top row first as 0xAARRGGBB. With `masks` the header says bit fields and the
// three colour masks follow it (0xFF0000, 0xFF00, 0xFF), with no alpha mask.
enum class TDib32Masks { None, ColourMasks };
inline std::vector<std::uint8_t> Dib32(const std::vector<std::vector<std::uint32_t>>& rows,
                                       TDib32Masks masks = TDib32Masks::None) {
  std::vector<std::uint8_t> out;
  const int height = static_cast<int>(rows.size()), width = static_cast<int>(rows[0].size());
  PutInfoHeader(out, width, height, 32, masks == TDib32Masks::ColourMasks ? 3 : 0);
  if (masks == TDib32Masks::ColourMasks) { Put(out, 0xFF0000, 4); Put(out, 0xFF00, 4); Put(out, 0xFF, 4); }
  for (int y = height - 1; y >= 0; --y)
    for (std::uint32_t argb : rows[y]) Put(out, argb, 4);
  return out;
}

namespace emr {
enum : std::uint32_t {
  Header = 1, PolyBezier = 2, Polygon = 3, Polyline = 4, PolylineTo = 6, PolyPolygon = 8,
  SetWindowExtEx = 9, SetWindowOrgEx = 10, SetViewportExtEx = 11, SetViewportOrgEx = 12,
  Eof = 14, SetMapMode = 17, SetBkMode = 18, SetPolyFillMode = 19, SetTextAlign = 22,
  SetTextColor = 24, SetBkColor = 25, MoveToEx = 27, ExcludeClipRect = 29, IntersectClipRect = 30,
  SaveDC = 33, RestoreDC = 34, SetWorldTransform = 35, ModifyWorldTransform = 36,
  SelectObject = 37, CreatePen = 38, CreateBrushIndirect = 39, DeleteObject = 40, Ellipse = 42,
  Rectangle = 43, RoundRect = 44, Arc = 45, Pie = 47, SelectPalette = 48, CreatePalette = 49,
  SetPaletteEntries = 50, ResizePalette = 51, RealizePalette = 52, LineTo = 54, BeginPath = 59, EndPath = 60,
  CloseFigure = 61, FillPath = 62, StrokeAndFillPath = 63, StrokePath = 64, SelectClipPath = 67,
  GdiComment = 70, FrameRgn = 72, InvertRgn = 73, ExtSelectClipRgn = 75, BitBlt = 76, StretchDIBits = 81,
  ExtCreateFontIndirectW = 82, ExtTextOutW = 84, Polygon16 = 86, Polyline16 = 87,
  PolyPolygon16 = 91, ExtCreatePen = 95, PolyTextOutW = 97, GradientFill = 118,
  AngleArc = 41, Chord = 46, SetArcDirection = 57, FillRgn = 71, PaintRgn = 74, ExtTextOutA = 83,
  PolyDraw16 = 92, CreateDIBPatternBrushPt = 94, SetPixelV = 15, ScaleWindowExtEx = 32,
  CreateMonoBrush = 93, SmallTextOut = 108, AlphaBlend = 114, SetTextJustification = 120,
  MaskBlt = 78, PlgBlt = 79, SetStretchBltMode = 21,
};
}  // namespace emr

// An enhanced metafile whose reference device has 4 pixels per millimetre, so
// a frame of 25 x (pixels) hundredths of a millimetre spans that many pixels.
class TEmfWriter {
 public:
  // Frame in 0.01 mm; the default spans 305 x 377 reference pixels, so that
  // logical units in the text mapping mode land on the pane's pixels one to one.
  explicit TEmfWriter(int frameRight = 305 * 25, int frameBottom = 377 * 25) {
    Put(bytes_, emr::Header, 4);
    Put(bytes_, 108, 4);                                    // header record size
    for (int v : {0, 0, frameRight / 25, frameBottom / 25}) Put(bytes_, static_cast<std::uint32_t>(v), 4);  // bounds, pixels
    for (int v : {0, 0, frameRight, frameBottom}) Put(bytes_, static_cast<std::uint32_t>(v), 4);  // frame, 0.01 mm
    Put(bytes_, 0x464D4520, 4);                             // " EMF"
    Put(bytes_, 0x10000, 4);                                // version
    Put(bytes_, 0, 4);                                      // size: filled in by Finish
    Put(bytes_, 0, 4);                                      // record count: filled in
    Put(bytes_, 16, 2);                                     // object slots
    Put(bytes_, 0, 2);                                      // reserved
    Put(bytes_, 0, 4); Put(bytes_, 0, 4);                   // description length, offset
    Put(bytes_, 0, 4);                                      // palette entries
    Put(bytes_, 1000, 4); Put(bytes_, 1000, 4);             // reference device, pixels
    Put(bytes_, 250, 4); Put(bytes_, 250, 4);               // reference device, millimetres
    Put(bytes_, 0, 4); Put(bytes_, 0, 4); Put(bytes_, 0, 4);  // pixel format size, offset, OpenGL
    Put(bytes_, 250000, 4); Put(bytes_, 250000, 4);         // reference device, micrometres
    records_ = 1;
  }

  // A record of 32-bit fields.
  TEmfWriter& Add(std::uint32_t type, std::initializer_list<std::int64_t> fields) {
    std::vector<std::uint8_t> payload;
    for (std::int64_t f : fields) Put(payload, static_cast<std::uint64_t>(f), 4);
    return Raw(type, payload);
  }
  // A record with its payload as given (padded to 4 bytes).
  TEmfWriter& Raw(std::uint32_t type, std::vector<std::uint8_t> payload) {
    while (payload.size() % 4) payload.push_back(0);
    Put(bytes_, type, 4);
    Put(bytes_, payload.size() + 8, 4);
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    ++records_;
    return *this;
  }
  // A record whose size field says `size`, whatever follows.
  TEmfWriter& Envelope(std::uint32_t type, std::uint32_t size) {
    Put(bytes_, type, 4);
    Put(bytes_, size, 4);
    return *this;
  }

  // Common records.
  TEmfWriter& Brush(std::uint32_t slot, std::uint32_t style, std::uint32_t color, std::uint32_t hatch = 0) {
    return Add(emr::CreateBrushIndirect, {slot, style, color, hatch}).Add(emr::SelectObject, {slot});
  }
  TEmfWriter& Pen(std::uint32_t slot, std::uint32_t style, int width, std::uint32_t color) {
    return Add(emr::CreatePen, {slot, style, width, 0, color}).Add(emr::SelectObject, {slot});
  }
  TEmfWriter& NullPen() { return Add(emr::SelectObject, {0x80000008}); }
  TEmfWriter& Rect(int l, int t, int r, int b) { return Add(emr::Rectangle, {l, t, r, b}); }
  TEmfWriter& Font(std::uint32_t slot, int height, int escapement = 0, const std::u16string& face = u"") {
    std::vector<std::uint8_t> p;
    Put(p, slot, 4);
    for (int v : {height, 0, escapement, escapement, 400}) Put(p, static_cast<std::uint32_t>(v), 4);
    for (int i = 0; i < 8; ++i) p.push_back(0);  // italic ... pitch and family
    for (int i = 0; i < 32; ++i) Put(p, i < static_cast<int>(face.size()) ? face[i] : 0, 2);
    return Raw(emr::ExtCreateFontIndirectW, p).Add(emr::SelectObject, {slot});
  }
  // The graphics mode the text records after it say they were drawn in, as
  // the system writes the one in force: 1 compatible (the start), 2 advanced.
  TEmfWriter& TextMode(std::uint32_t graphicsMode) {
    textMode_ = graphicsMode;
    return *this;
  }
  // ExtTextOutW at (x, y) with no advances; `rect` is the options' rectangle.
  TEmfWriter& Text(int x, int y, const std::u16string& text, std::uint32_t options = 0,
                   std::array<int, 4> rect = {0, 0, 0, 0}) {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < 4; ++i) Put(p, 0, 4);            // bounds
    Put(p, textMode_, 4);                                // graphics mode
    Put(p, FloatBits(1), 4); Put(p, FloatBits(1), 4);    // scales
    Put(p, static_cast<std::uint32_t>(x), 4); Put(p, static_cast<std::uint32_t>(y), 4);  // reference point
    Put(p, text.size(), 4);                              // characters
    Put(p, 76, 4);                                       // string offset from the record's start
    Put(p, options, 4);                                  // options
    for (int v : rect) Put(p, static_cast<std::uint32_t>(v), 4);  // rectangle
    Put(p, 0, 4);                                        // advances offset: none
    for (char16_t c : text) Put(p, c, 2);
    return Raw(emr::ExtTextOutW, p);
  }
  // StretchDIBits of a packed DIB (40-byte header, no colour table) into the logical rectangle.
  TEmfWriter& StretchDib(int x, int y, int cx, int cy, const std::vector<std::uint8_t>& dib, int srcW, int srcH) {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < 4; ++i) Put(p, 0, 4);            // bounds
    Put(p, static_cast<std::uint32_t>(x), 4); Put(p, static_cast<std::uint32_t>(y), 4);  // destination
    Put(p, 0, 4); Put(p, 0, 4);                          // source x, y
    Put(p, srcW, 4); Put(p, srcH, 4);                    // source cx, cy
    Put(p, 80, 4); Put(p, 40, 4);                        // header offset, size
    Put(p, 120, 4); Put(p, dib.size() - 40, 4);          // bits offset, size
    Put(p, 0, 4);                                        // usage: RGB
    Put(p, 0x00CC0020, 4);                               // source copy
    Put(p, static_cast<std::uint32_t>(cx), 4); Put(p, static_cast<std::uint32_t>(cy), 4);  // destination size
    p.insert(p.end(), dib.begin(), dib.end());
    return Raw(emr::StretchDIBits, p);
  }
  // GradientFill: vertices as {x, y, colour 0x00BBGGRR}, items as vertex
  // indices (two per rectangle, three per triangle), mode 0, 1 or 2.
  struct TVertex {
    int X, Y;
    std::uint32_t Bgr;
  };
  TEmfWriter& Gradient(const std::vector<TVertex>& vertices, const std::vector<std::uint32_t>& indices,
                       std::uint32_t items, std::uint32_t mode) {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < 4; ++i) Put(p, 0, 4);  // bounds
    Put(p, vertices.size(), 4);
    Put(p, items, 4);
    Put(p, mode, 4);
    for (const TVertex& v : vertices) {
      Put(p, static_cast<std::uint32_t>(v.X), 4);
      Put(p, static_cast<std::uint32_t>(v.Y), 4);
      for (int shift : {0, 8, 16}) Put(p, ((v.Bgr >> shift) & 0xFF) << 8, 2);  // red, green, blue
      Put(p, 0, 2);                                                          // alpha: not used
    }
    for (std::uint32_t index : indices) Put(p, index, 4);
    return Raw(emr::GradientFill, p);
  }
  TEmfWriter& World(float m11, float m12, float m21, float m22, float dx, float dy) {
    return Add(emr::SetWorldTransform, {FloatBits(m11), FloatBits(m12), FloatBits(m21), FloatBits(m22),
                                        FloatBits(dx), FloatBits(dy)});
  }

  // CreateDIBPatternBrushPt or CreateMonoBrush of a packed DIB whose header
  // and colour table take `infoBytes`, selected.
  TEmfWriter& PatternBrush(std::uint32_t type, std::uint32_t slot, std::uint32_t usage,
                           const std::vector<std::uint8_t>& dib, std::uint32_t infoBytes) {
    std::vector<std::uint8_t> p;
    Put(p, slot, 4);
    Put(p, usage, 4);                                    // 0 colours, 1 palette indices, 2 no table
    Put(p, 32, 4); Put(p, infoBytes, 4);                 // header offset, size
    Put(p, 32 + infoBytes, 4); Put(p, dib.size() - infoBytes, 4);  // bits offset, size
    p.insert(p.end(), dib.begin(), dib.end());
    return Raw(type, p).Add(emr::SelectObject, {slot});
  }
  // AlphaBlend of a packed DIB (header and masks `infoBytes`) into the logical
  // rectangle; `blend` holds the operation, flags, constant alpha and alpha
  // format bytes, lowest first.
  TEmfWriter& AlphaBlend(int x, int y, int cx, int cy, std::uint32_t blend, const std::vector<std::uint8_t>& dib,
                         std::uint32_t infoBytes, int srcW, int srcH) {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < 4; ++i) Put(p, 0, 4);            // bounds
    for (int v : {x, y, cx, cy}) Put(p, static_cast<std::uint32_t>(v), 4);  // destination
    Put(p, blend, 4);                                    // blend function
    Put(p, 0, 4); Put(p, 0, 4);                          // source x, y
    for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) Put(p, FloatBits(v), 4);  // source transform
    Put(p, 0, 4);                                        // background colour
    Put(p, 0, 4);                                        // usage: RGB
    Put(p, 108, 4); Put(p, infoBytes, 4);                // header offset, size
    Put(p, 108 + infoBytes, 4); Put(p, dib.size() - infoBytes, 4);  // bits offset, size
    Put(p, srcW, 4); Put(p, srcH, 4);                    // source cx, cy
    p.insert(p.end(), dib.begin(), dib.end());
    return Raw(emr::AlphaBlend, p);
  }
  // MaskBlt of a packed DIB (header and colour table `infoBytes`) through a
  // packed one-bit mask (header and table `maskInfoBytes`): the destination
  // rectangle, the source's top-left pixel, the mask pixel that meets it, and
  // the pair of raster operations (background index in the high byte).
  TEmfWriter& MaskBlt(int x, int y, int cx, int cy, std::uint32_t rop4, int srcX, int srcY,
                      const std::vector<std::uint8_t>& dib, std::uint32_t infoBytes, int maskX, int maskY,
                      const std::vector<std::uint8_t>& mask, std::uint32_t maskInfoBytes) {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < 4; ++i) Put(p, 0, 4);            // bounds
    for (int v : {x, y, cx, cy}) Put(p, static_cast<std::uint32_t>(v), 4);  // destination
    Put(p, rop4, 4);                                     // raster operations
    Put(p, static_cast<std::uint32_t>(srcX), 4); Put(p, static_cast<std::uint32_t>(srcY), 4);  // source x, y
    for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) Put(p, FloatBits(v), 4);  // source transform
    Put(p, 0, 4);                                        // background colour
    PutBitmaps(p, 128, dib, infoBytes, maskX, maskY, mask, maskInfoBytes);
    return Raw(emr::MaskBlt, p);
  }
  // PlgBlt: the source rectangle's top-left, top-right and bottom-left
  // corners land on the three points; an empty mask leaves it out.
  TEmfWriter& PlgBlt(std::array<int, 6> corners, int srcX, int srcY, int srcW, int srcH,
                     const std::vector<std::uint8_t>& dib, std::uint32_t infoBytes, int maskX = 0, int maskY = 0,
                     const std::vector<std::uint8_t>& mask = {}, std::uint32_t maskInfoBytes = 0) {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < 4; ++i) Put(p, 0, 4);            // bounds
    for (int v : corners) Put(p, static_cast<std::uint32_t>(v), 4);  // the three corners
    for (int v : {srcX, srcY, srcW, srcH}) Put(p, static_cast<std::uint32_t>(v), 4);  // source rectangle
    for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) Put(p, FloatBits(v), 4);  // source transform
    Put(p, 0, 4);                                        // background colour
    PutBitmaps(p, 140, dib, infoBytes, maskX, maskY, mask, maskInfoBytes);
    return Raw(emr::PlgBlt, p);
  }

  // SmallTextOut at (x, y): 8-bit characters with 0x200 in the options, else
  // 16-bit; the rectangle is left out with 0x100.
  TEmfWriter& SmallText(int x, int y, const std::u16string& text, std::uint32_t options,
                        std::array<int, 4> rect = {0, 0, 0, 0}) {
    std::vector<std::uint8_t> p;
    Put(p, static_cast<std::uint32_t>(x), 4); Put(p, static_cast<std::uint32_t>(y), 4);  // reference point
    Put(p, text.size(), 4);                              // characters
    Put(p, options, 4);                                  // options
    Put(p, textMode_, 4);                                // graphics mode
    Put(p, FloatBits(1), 4); Put(p, FloatBits(1), 4);    // scales
    if (!(options & 0x100))
      for (int v : rect) Put(p, static_cast<std::uint32_t>(v), 4);  // rectangle
    for (char16_t c : text) Put(p, c, (options & 0x200) ? 1 : 2);
    return Raw(emr::SmallTextOut, p);
  }
  // The metafile's own palette, kept in the end record: 0x00BBGGRR values.
  TEmfWriter& EndPalette(std::vector<std::uint32_t> entries) {
    endPalette_ = std::move(entries);
    return *this;
  }

  // Appends the end record unless told not to, and fills in size and count.
  std::vector<std::uint8_t> Finish(bool withEof = true) {
    std::vector<std::uint8_t> out = bytes_;
    if (withEof) {
      const std::size_t size = 20 + 4 * endPalette_.size();
      Put(out, emr::Eof, 4); Put(out, size, 4);
      Put(out, endPalette_.size(), 4); Put(out, 16, 4);  // palette entries and their offset
      for (std::uint32_t bgr : endPalette_) Put(out, bgr, 4);  // red, green, blue, flags 0
      Put(out, size, 4);                                  // the size again
    }
    Set32(out, 48, static_cast<std::uint32_t>(out.size()));
    Set32(out, 52, records_ + (withEof ? 1 : 0));
    return out;
  }

 private:
  // The tail MaskBlt and PlgBlt share, from the source's usage on: usage,
  // the bitmap's header and bits (offset and size each), the mask's x, y,
  // usage, header and bits, then the two bitmaps after the fixed part, which
  // ends at `fixed` bytes from the record's start.
  static void PutBitmaps(std::vector<std::uint8_t>& p, std::uint32_t fixed, const std::vector<std::uint8_t>& dib,
                         std::uint32_t infoBytes, int maskX, int maskY, const std::vector<std::uint8_t>& mask,
                         std::uint32_t maskInfoBytes) {
    const std::uint32_t maskAt = fixed + static_cast<std::uint32_t>(dib.size());
    Put(p, 0, 4);                                        // usage: RGB
    Put(p, fixed, 4); Put(p, infoBytes, 4);              // header offset, size
    Put(p, fixed + infoBytes, 4); Put(p, dib.size() - infoBytes, 4);  // bits offset, size
    Put(p, static_cast<std::uint32_t>(maskX), 4); Put(p, static_cast<std::uint32_t>(maskY), 4);
    Put(p, 0, 4);                                        // mask usage: RGB
    if (mask.empty()) {
      for (int i = 0; i < 4; ++i) Put(p, 0, 4);          // no mask
    } else {
      Put(p, maskAt, 4); Put(p, maskInfoBytes, 4);
      Put(p, maskAt + maskInfoBytes, 4); Put(p, mask.size() - maskInfoBytes, 4);
    }
    p.insert(p.end(), dib.begin(), dib.end());
    p.insert(p.end(), mask.begin(), mask.end());
  }

  std::vector<std::uint8_t> bytes_;
  std::uint32_t records_ = 0;
  std::vector<std::uint32_t> endPalette_;
  std::uint32_t textMode_ = 1;
};

// A logical palette's bytes: version 0x300, entry count, the entries (given
// as 0x00BBGGRR, stored red, green, blue, flags 0).
inline std::vector<std::uint8_t> LogPalette(const std::vector<std::uint32_t>& entries) {
  std::vector<std::uint8_t> out;
  Put(out, 0x300, 2);
  Put(out, entries.size(), 2);
  for (std::uint32_t bgr : entries) Put(out, bgr, 4);
  return out;
}

namespace meta {
enum : std::uint16_t {
  RealizePalette = 0x0035, SetPalEntries = 0x0037, CreatePalette = 0x00F7, ResizePalette = 0x0139,
  SelectPalette = 0x0234,
  SetBkMode = 0x0102, SetPolyFillMode = 0x0106, RestoreDC = 0x0127, SelectObject = 0x012D,
  DeleteObject = 0x01F0, SaveDC = 0x001E, SetBkColor = 0x0201, SetTextColor = 0x0209,
  SetWindowOrg = 0x020B, SetWindowExt = 0x020C, LineTo = 0x0213, MoveTo = 0x0214,
  CreatePenIndirect = 0x02FA, CreateFontIndirect = 0x02FB, CreateBrushIndirect = 0x02FC,
  Polygon = 0x0324, Polyline = 0x0325, IntersectClipRect = 0x0416, Ellipse = 0x0418,
  Rectangle = 0x041B, TextOut = 0x0521, PolyPolygon = 0x0538, Escape = 0x0626,
  StretchDib = 0x0F43,
  SetTextAlign = 0x012E, SetPixel = 0x041F, RoundRect = 0x061C, PatBlt = 0x061D, Arc = 0x0817,
  Pie = 0x081A, DibBitBlt = 0x0940, ExtTextOut = 0x0A32, ScaleWindowExt = 0x0410,
  DibCreatePatternBrush = 0x0142, SetTextJustification = 0x020A, SetTextCharExtra = 0x0108,
};
}  // namespace meta

// A Windows metafile: the 18-byte header, the records, the end record.
class TWmfWriter {
 public:
  // A record of 16-bit words.
  TWmfWriter& Add(std::uint16_t function, std::initializer_list<std::int32_t> words) {
    std::vector<std::uint8_t> payload;
    for (std::int32_t w : words) Put(payload, static_cast<std::uint16_t>(w), 2);
    return Raw(function, payload);
  }
  TWmfWriter& Raw(std::uint16_t function, std::vector<std::uint8_t> payload) {
    if (payload.size() % 2) payload.push_back(0);
    Put(records_, 3 + payload.size() / 2, 4);
    Put(records_, function, 2);
    records_.insert(records_.end(), payload.begin(), payload.end());
    maxRecord_ = std::max<std::uint32_t>(maxRecord_, 3 + static_cast<std::uint32_t>(payload.size() / 2));
    return *this;
  }
  // A record whose size field says `words`, whatever follows.
  TWmfWriter& Envelope(std::uint16_t function, std::uint32_t words) {
    Put(records_, words, 4);
    Put(records_, function, 2);
    return *this;
  }
  // Brush: style, colour (two words), hatch.
  TWmfWriter& Brush(int style, std::uint32_t color, int hatch = 0) {
    return Add(meta::CreateBrushIndirect, {style, static_cast<std::int32_t>(color & 0xFFFF),
                                           static_cast<std::int32_t>(color >> 16), hatch});
  }
  // Pen: style, width (x, y), colour (two words).
  TWmfWriter& Pen(int style, int width, std::uint32_t color) {
    return Add(meta::CreatePenIndirect, {style, width, 0, static_cast<std::int32_t>(color & 0xFFFF),
                                         static_cast<std::int32_t>(color >> 16)});
  }
  // Stored bottom, right, top, left.
  TWmfWriter& Rect(int l, int t, int r, int b) { return Add(meta::Rectangle, {b, r, t, l}); }

  std::vector<std::uint8_t> Finish(std::uint16_t objects = 8, std::uint16_t version = 0x0300,
                                   std::uint16_t type = 1, bool withEof = true) const {
    std::vector<std::uint8_t> out;
    Put(out, type, 2);                                    // 1 in memory, 2 on disk
    Put(out, 9, 2);                                       // header words
    Put(out, version, 2);
    std::size_t words = 9 + records_.size() / 2 + (withEof ? 3 : 0);
    Put(out, words, 4);                                   // size in words
    Put(out, objects, 2);                                 // object slots
    Put(out, std::max<std::uint32_t>(maxRecord_, 3), 4);  // largest record
    Put(out, 0, 2);                                       // unused
    out.insert(out.end(), records_.begin(), records_.end());
    if (withEof) { Put(out, 3, 4); Put(out, 0, 2); }
    return out;
  }

 private:
  std::vector<std::uint8_t> records_;
  std::uint32_t maxRecord_ = 0;
};

// The 22-byte placeable header in front of a Windows metafile.
inline std::vector<std::uint8_t> Placeable(const std::vector<std::uint8_t>& wmf, int left, int top, int right,
                                           int bottom, int inch, std::uint16_t checksumXor = 0,
                                           std::uint32_t key = 0x9AC6CDD7) {
  std::vector<std::uint8_t> out;
  Put(out, key, 4);                                  // key
  Put(out, 0, 2);                                    // handle
  for (int v : {left, top, right, bottom}) Put(out, static_cast<std::uint16_t>(v), 2);  // bounding box
  Put(out, inch, 2);                                 // units per inch
  Put(out, 0, 4);                                    // reserved
  std::uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= static_cast<std::uint16_t>(out[2 * i] | (out[2 * i + 1] << 8));
  Put(out, sum ^ checksumXor, 2);                    // checksum
  out.insert(out.end(), wmf.begin(), wmf.end());
  return out;
}

}  // namespace mftest
