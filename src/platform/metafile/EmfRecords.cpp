/*
 * Turns the raw bytes of enhanced metafile records into typed structs, and writes those structs to
 * a trace. A Read takes a record already known to hold its fixed part, picks the fields at
 * compile-time offsets counted from the record's start, and goes through the record's view for
 * whatever has a variable length or place. Variable parts that do not fit come back unset or empty
 * while the fixed fields stay filled, and several Describe methods report such a gap with Missing.
 * The helpers at the top hold the layouts that many records share: points, rectangles, transforms,
 * bitmaps, region data and text. Nothing is drawn and no state is kept between records.
 */
#include "platform/metafile/EmfRecords.h"

#include <algorithm>

#include "platform/metafile/PaletteRecords.h"

namespace vcl::emr {

namespace {

// At is a byte offset from the record's start; x lies there and y four bytes on. The word template
// before I32 is needed because f's type depends on N: without it the compiler would read the < as
// a comparison.
template <std::size_t At, std::size_t N>
TPointL PointAt(const TFixedRecord<N>& f) {
  return {f.template I32<At>(), f.template I32<At + 4>()};
}
template <std::size_t At, std::size_t N>
TRectL RectAt(const TFixedRecord<N>& f) {
  return {f.template I32<At>(), f.template I32<At + 4>(), f.template I32<At + 8>(), f.template I32<At + 12>()};
}
// Six 32-bit floats in the order M11, M12, M21, M22, Dx, Dy, 24 bytes in all. A transform read at
// 8 therefore ends at 32, which is where TModifyWorldTransform finds its mode.
template <std::size_t At, std::size_t N>
TXForm XFormAt(const TFixedRecord<N>& f) {
  return {f.template F32<At>(),      f.template F32<At + 4>(),  f.template F32<At + 8>(),
          f.template F32<At + 12>(), f.template F32<At + 16>(), f.template F32<At + 20>()};
}
// The bitmap's header offset, header size, bits offset and bits size at `At`.
template <std::size_t At, std::size_t N>
TRecordBitmap BitmapAt(const TFixedRecord<N>& f, std::uint32_t usage) {
  TRecordBitmap b;
  // The usage is passed in because its place relative to the four bitmap fields differs between
  // records: just before them in TBitBlt, after them in TSetDIBitsToDevice.
  b.Usage = usage;
  b.InfoAt = f.template U32<At>();
  b.InfoSize = f.template U32<At + 4>();
  b.BitsAt = f.template U32<At + 8>();
  b.BitsSize = f.template U32<At + 12>();
  // Offsets and sizes are kept as stored even when the part they name does not lie in the record;
  // Info and Bits tell whether it does, so users must test them before reading the bitmap.
  b.Info = f.View().Part(b.InfoAt, b.InfoSize);
  b.Bits = f.View().Part(b.BitsAt, b.BitsSize);
  return b;
}

// The record's coordinates are 16-bit in the "16" forms of the poly records.
TCoordinateSize CoordinatesOf(std::uint32_t type) {
  // One range test covers all the 16-bit forms because their type numbers are consecutive from
  // PolyBezier16 to PolyDraw16.
  return type >= PolyBezier16 && type <= PolyDraw16 ? TCoordinateSize::Short : TCoordinateSize::Long;
}

// Reads the rectangles of a region data block of `bytes` bytes at `at`. Data that is out of the
// record, shorter than its header or with an impossible header size gives an empty list, the same
// result as a region without rectangles.
TRegionRects RegionRectsAt(const TRecordView& record, std::uint64_t at, std::uint32_t bytes) {
  constexpr std::size_t HeaderBytes = 32, RectBytes = 16;
  const std::optional<TRecordView> data = record.Part(at, bytes);
  // This test must come before the two reads below, which dereference their results unchecked:
  // with 32 bytes present, the values at 0 and 8 exist.
  if (!data || bytes < HeaderBytes) return {};
  const std::uint32_t headerSize = *data->Value<std::uint32_t>(0), count = *data->Value<std::uint32_t>(8);
  if (headerSize < HeaderBytes || headerSize > bytes) return {};
  // The stored count is cut to what the data can hold. With 80 bytes and a 32-byte header there is
  // room for (80 - 32) / 16 = 3 rectangles, so a count of 5 yields 3. The header size was checked
  // against bytes above, so the subtraction cannot wrap.
  const std::uint64_t room = (bytes - headerSize) / RectBytes;
  return TFixedRecord<RectBytes>::Items(*data, headerSize, std::min<std::uint64_t>(count, room),
                                        [](const TFixedRecord<RectBytes>& r) { return RectAt<0>(r); })
      .value_or(TRegionRects{});
}

// `at` counts from the record's start and `count` is in characters, not bytes. The result is unset
// when the characters cannot be had, which differs from an empty string of count 0.
std::optional<std::u16string> TextAt(const TRecordView& record, std::uint32_t at, std::uint32_t count, bool wide) {
  std::u16string text;
  if (wide) {
    const auto chars = TValues<std::uint16_t>::At(record, at, count);
    if (!chars) return std::nullopt;
    // The string is sized only after At has accepted the range, so a count that At refuses
    // allocates nothing.
    text.resize(count);
    for (std::size_t i = 0; i < count; ++i) text[i] = (*chars)[i];
  } else {
    // 8-bit characters read as Latin-1: each byte is the character of that number.
    const auto chars = TValues<std::uint8_t>::At(record, at, count);
    if (!chars) return std::nullopt;
    text.resize(count);
    for (std::size_t i = 0; i < count; ++i) text[i] = (*chars)[i];
  }
  return text;
}

// `f` is the block's fixed part, but StringAt and AdvancesAt count from the start of the whole
// record, so both are needed. This holds for the blocks of TPolyTextOut too, wherever in the
// record they lie.
TTextBlock TextBlockAt(const TRecordView& record, const TFixedRecord<TTextBlock::Bytes>& f, bool wide) {
  TTextBlock b;
  b.Reference = PointAt<0>(f);
  b.Count = f.U32<8>();
  b.StringAt = f.U32<12>();
  b.Options = f.U32<16>();
  b.Rect = RectAt<20>(f);
  b.AdvancesAt = f.U32<36>();
  b.Text = TextAt(record, b.StringAt, b.Count, wide);
  const std::size_t step = b.Options & gdi::TextPdy ? 8 : 4;  // advances in pairs with vertical ones
  // An offset of 0 means the record stores no advances. Advances that do not fit also leave the
  // list empty, and the text is kept. With TextPdy the step of 8 takes the first of each pair:
  // from offset 100, three advances are read at 100, 108 and 116.
  if (b.AdvancesAt != 0)
    if (const auto dx = TValues<std::int32_t>::At(record, b.AdvancesAt, b.Count, step))
      for (std::size_t i = 0; i < dx->Count(); ++i) b.Advances.push_back((*dx)[i]);
  return b;
}

void DescribeXForm(TRecordTrace& trace, const TXForm& x) {
  trace("m11", x.M11)("m12", x.M12)("m21", x.M21)("m22", x.M22)("dx", x.Dx)("dy", x.Dy);
}

}  // namespace

// The first eight bytes of a record are its type and size, so the first field of its own is at 8.
TIndexRecord TIndexRecord::Read(const TFixedRecord<MinSize>& f) { return {f.U32<8>()}; }
void TIndexRecord::Describe(TRecordTrace& trace) const { trace.Hex("index", Index); }

TValueRecord TValueRecord::Read(const TFixedRecord<MinSize>& f) { return {f.U32<8>()}; }
// The value is stored unsigned and traced as signed, so 0xFFFFFFFF shows as -1.
void TValueRecord::Describe(TRecordTrace& trace) const { trace("value", static_cast<std::int32_t>(Value)); }

TColorRecord TColorRecord::Read(const TFixedRecord<MinSize>& f) { return {f.U32<8>()}; }
void TColorRecord::Describe(TRecordTrace& trace) const { trace.Hex("color", Color); }

TPointRecord TPointRecord::Read(const TFixedRecord<MinSize>& f) { return {PointAt<8>(f)}; }
void TPointRecord::Describe(TRecordTrace& trace) const { trace("point", Point); }

TBoxRecord TBoxRecord::Read(const TFixedRecord<MinSize>& f) { return {RectAt<8>(f)}; }
void TBoxRecord::Describe(TRecordTrace& trace) const { trace("box", Box); }

TRoundRect TRoundRect::Read(const TFixedRecord<MinSize>& f) { return {RectAt<8>(f), PointAt<24>(f)}; }
void TRoundRect::Describe(TRecordTrace& trace) const { trace("box", Box)("corner", Corner); }

// The rectangle takes bytes 8 to 23, and the two points follow it at 24 and 32.
TArc TArc::Read(const TFixedRecord<MinSize>& f) { return {RectAt<8>(f), PointAt<24>(f), PointAt<32>(f)}; }
void TArc::Describe(TRecordTrace& trace) const { trace("box", Box)("start", Start)("end", End); }

TAngleArc TAngleArc::Read(const TFixedRecord<MinSize>& f) {
  return {PointAt<8>(f), f.U32<16>(), f.F32<20>(), f.F32<24>()};
}
void TAngleArc::Describe(TRecordTrace& trace) const {
  trace("center", Center)("radius", Radius)("start", StartAngle)("sweep", SweepAngle);
}

TSetPixelV TSetPixelV::Read(const TFixedRecord<MinSize>& f) { return {PointAt<8>(f), f.U32<16>()}; }
void TSetPixelV::Describe(TRecordTrace& trace) const { trace("point", Point).Hex("color", Color); }

// The numerators and denominators are kept apart as stored. Nothing is divided here, so a zero
// denominator passes through unchanged.
TScaleExtent TScaleExtent::Read(const TFixedRecord<MinSize>& f) {
  return {f.I32<8>(), f.I32<12>(), f.I32<16>(), f.I32<20>()};
}
void TScaleExtent::Describe(TRecordTrace& trace) const {
  trace("x", XNum)("x-denominator", XDenom)("y", YNum)("y-denominator", YDenom);
}

TSetWorldTransform TSetWorldTransform::Read(const TFixedRecord<MinSize>& f) { return {XFormAt<8>(f)}; }
void TSetWorldTransform::Describe(TRecordTrace& trace) const { DescribeXForm(trace, Transform); }

TModifyWorldTransform TModifyWorldTransform::Read(const TFixedRecord<MinSize>& f) {
  return {XFormAt<8>(f), f.U32<32>()};
}
void TModifyWorldTransform::Describe(TRecordTrace& trace) const {
  DescribeXForm(trace, Transform);
  trace("mode", Mode);
}

TPoly TPoly::Read(const TFixedRecord<MinSize>& f) {
  TPoly p;
  p.Bounds = RectAt<8>(f);
  p.Count = f.U32<24>();
  // The coordinate width comes from the record's type at offset 0, so one Read serves both the
  // 16-bit and the 32-bit forms. If the points do not fit, the list is empty but Count keeps the
  // stored number.
  p.Points = TPointList::At(f.View(), 28, p.Count, CoordinatesOf(f.U32<0>())).value_or(TPointList{});
  return p;
}
void TPoly::Describe(TRecordTrace& trace) const {
  trace("bounds", Bounds)("count", Count);
  // The comparison is how a failed read is told from an empty one: a stored count of 0 matches an
  // empty list and is traced as such, while a count of 5 with no points is reported missing.
  if (Points.Count() == Count) trace("points", Points); else trace.Missing("points");
}

TPolyPoly TPolyPoly::Read(const TFixedRecord<MinSize>& f) {
  TPolyPoly p;
  p.Bounds = RectAt<8>(f);
  const std::uint32_t polygons = f.U32<24>(), total = f.U32<28>();
  const auto counts = TValues<std::uint32_t>::At(f.View(), 32, polygons);
  if (!counts) return p;
  // The points start after the per-polygon counts, so their place depends on the number of
  // polygons: 3 polygons put them at 32 + 3 * 4 = 44. The count is widened first so that the
  // product cannot wrap in 32 bits.
  const auto points = TPointList::At(f.View(), 32 + std::uint64_t{polygons} * 4, total, CoordinatesOf(f.U32<0>()));
  if (!points) return p;
  // Both lists are set together, after both reads succeeded, so there are never counts without
  // their points.
  p.PolygonCounts = *counts;
  p.Points = *points;
  return p;
}
void TPolyPoly::Describe(TRecordTrace& trace) const {
  trace("bounds", Bounds)("counts", PolygonCounts)("points", Points);
}

TPolyDraw TPolyDraw::Read(const TFixedRecord<MinSize>& f) {
  TPolyDraw p;
  p.Bounds = RectAt<8>(f);
  const std::uint32_t count = f.U32<24>();
  const TCoordinateSize size = CoordinatesOf(f.U32<0>());
  const auto points = TPointList::At(f.View(), 28, count, size);
  if (!points) return p;
  // The type bytes follow the points directly. The enum's numeric value serves as the bytes of one
  // coordinate, two to a point: with a value of 2, five points take 20 bytes and the types start
  // at 48. A change to the enum's values would move this offset.
  const std::uint64_t typesAt = 28 + std::uint64_t{count} * 2 * static_cast<std::size_t>(size);
  const auto types = TValues<std::uint8_t>::At(f.View(), typesAt, count);
  // Points without their types do not make a path, so Path is set only when both were read.
  if (types) p.Path = TPath{*points, *types};
  return p;
}
void TPolyDraw::Describe(TRecordTrace& trace) const {
  trace("bounds", Bounds);
  if (Path) trace("points", Path->Points)("types", Path->Types); else trace.Missing("points");
}

void TTextBlock::Describe(TRecordTrace& trace) const {
  trace("reference", Reference)("count", Count).Hex("options", Options)("rect", Rect);
  if (Text) trace("text", *Text); else trace.Missing("text");
  if (!Advances.empty()) trace("advances", Advances);
}

TExtTextOut TExtTextOut::Read(const TFixedRecord<MinSize>& f) {
  // The type alone tells wide text from 8-bit text; the two forms share this layout. The whole
  // view goes along with the block because the block's offsets count from the record's start.
  return {f.U32<24>(), TextBlockAt(f.View(), f.Part<36, TTextBlock::Bytes>(), f.U32<0>() == ExtTextOutW)};
}
void TExtTextOut::Describe(TRecordTrace& trace) const {
  trace("graphics-mode", GraphicsMode);
  Block.Describe(trace);
}

// This record stores its text right after the fixed fields instead of through an offset, and the
// rectangle before it is optional. The text starts at 36 without a rectangle and at 36 + 16 = 52
// with one.
TSmallTextOut TSmallTextOut::Read(const TFixedRecord<MinSize>& f) {
  constexpr std::size_t RectOffset = 36, RectBytes = 16;
  TSmallTextOut t;
  t.Reference = PointAt<8>(f);
  t.Count = f.U32<16>();
  t.Options = f.U32<20>();
  t.GraphicsMode = f.U32<24>();
  std::uint64_t textAt = RectOffset;
  if (!(t.Options & gdi::TextNoRect)) {
    const auto rect = f.View().Part(RectOffset, RectBytes);
    // The options promise a rectangle that is not there, so the text behind it cannot be there
    // either; both stay unset.
    if (!rect) return t;
    // Of can be dereferenced without a test because the part was cut to exactly the size it asks
    // for.
    t.Rect = RectAt<0>(*TFixedRecord<RectBytes>::Of(*rect));
    textAt += RectBytes;
  }
  t.Text = TextAt(f.View(), static_cast<std::uint32_t>(textAt), t.Count, !(t.Options & gdi::TextSmallChars));
  return t;
}
void TSmallTextOut::Describe(TRecordTrace& trace) const {
  trace("reference", Reference)("count", Count).Hex("options", Options)("graphics-mode", GraphicsMode);
  if (Rect) trace("rect", *Rect); else trace.Missing("rect");
  if (Text) trace("text", *Text); else trace.Missing("text");
}

TSetTextJustification TSetTextJustification::Read(const TFixedRecord<MinSize>& f) {
  return {f.I32<8>(), f.I32<12>()};
}
void TSetTextJustification::Describe(TRecordTrace& trace) const {
  trace("break-extra", BreakExtra)("break-count", BreakCount);
}

TPolyTextOut TPolyTextOut::Read(const TFixedRecord<MinSize>& f) {
  const bool wide = f.U32<0>() == PolyTextOutW;
  const TRecordView& record = f.View();
  using TBlock = TFixedRecord<TTextBlock::Bytes>;
  // The blocks lie one after another from 40, and their strings and advances are elsewhere in the
  // same record. A block whose text cannot be read still stays in the list with its Text unset;
  // only when the blocks themselves cannot be read is Blocks unset.
  return {f.U32<24>(),
          TBlock::Items(record, 40, f.U32<36>(), [&](const TBlock& b) { return TextBlockAt(record, b, wide); })};
}
void TPolyTextOut::Describe(TRecordTrace& trace) const {
  trace("graphics-mode", GraphicsMode);
  if (!Blocks) {
    trace.Missing("blocks");
    return;
  }
  trace("blocks", Blocks->size());
  for (const TTextBlock& block : *Blocks) block.Describe(trace);
}

TFillRgn TFillRgn::Read(const TFixedRecord<MinSize>& f) {
  // The data size is used twice: kept for the trace, and as the limit for RegionRectsAt. The other
  // region records do the same and differ in where the data starts, after their own extra fields.
  return {f.U32<24>(), f.U32<28>(), RegionRectsAt(f.View(), 32, f.U32<24>())};
}
void TFillRgn::Describe(TRecordTrace& trace) const {
  trace("data", DataSize).Hex("brush", Brush)("rects", Rects.size());
  for (const TRectL& r : Rects) trace("rect", r);
}

TRegionRecord TRegionRecord::Read(const TFixedRecord<MinSize>& f) {
  return {f.U32<24>(), RegionRectsAt(f.View(), 28, f.U32<24>())};
}
void TRegionRecord::Describe(TRecordTrace& trace) const {
  trace("data", DataSize)("rects", Rects.size());
  for (const TRectL& r : Rects) trace("rect", r);
}

TFrameRgn TFrameRgn::Read(const TFixedRecord<MinSize>& f) {
  return {f.U32<24>(), f.U32<28>(), PointAt<32>(f), RegionRectsAt(f.View(), 40, f.U32<24>())};
}
void TFrameRgn::Describe(TRecordTrace& trace) const {
  trace("data", DataSize).Hex("brush", Brush)("stroke", Stroke)("rects", Rects.size());
  for (const TRectL& r : Rects) trace("rect", r);
}

TExtSelectClipRgn TExtSelectClipRgn::Read(const TFixedRecord<MinSize>& f) {
  // A data size of 0 gives no rectangles, as does a region that is empty; DataSize is kept, so the
  // two can still be told apart.
  return {f.U32<8>(), f.U32<12>(), RegionRectsAt(f.View(), 16, f.U32<8>())};
}
void TExtSelectClipRgn::Describe(TRecordTrace& trace) const {
  trace("data", DataSize)("mode", Mode)("rects", Rects.size());
  for (const TRectL& r : Rects) trace("rect", r);
}

TGradientFill TGradientFill::Read(const TFixedRecord<MinSize>& f) {
  constexpr std::size_t VerticesAt = 36, VertexBytes = 16;
  TGradientFill g;
  g.VertexCount = f.U32<24>();
  g.ItemCount = f.U32<28>();
  g.Mode = f.U32<32>();
  using TVertex = TFixedRecord<VertexBytes>;
  g.Vertices = TVertex::Items(f.View(), VerticesAt, g.VertexCount, [](const TVertex& v) {
    return TTriVertex{PointAt<0>(v), v.U16<8>(), v.U16<10>(), v.U16<12>(), v.U16<14>()};
  });
  if (!g.Vertices) return g;
  // The indices follow the vertices, so without vertices their place means nothing and Read has
  // returned already. Four vertices put them at 36 + 4 * 16 = 100.
  const std::uint64_t itemsAt = VerticesAt + std::uint64_t{g.VertexCount} * VertexBytes;
  // An item is a triangle of three vertex indices or a rectangle of two. Two triangles thus need 6
  // indices. Any other mode gives 0, and Indices stays unset because the length of an item is not
  // known.
  const std::uint64_t perItem = g.Mode == gdi::GradientTriangle                                 ? 3
                                : g.Mode == gdi::GradientRectH || g.Mode == gdi::GradientRectV ? 2
                                                                                               : 0;
  if (perItem != 0) g.Indices = TValues<std::uint32_t>::At(f.View(), itemsAt, std::uint64_t{g.ItemCount} * perItem);
  return g;
}
void TGradientFill::Describe(TRecordTrace& trace) const {
  trace("mode", Mode)("vertices", VertexCount)("items", ItemCount);
  if (Vertices)
    for (const TTriVertex& v : *Vertices)
      trace("vertex", v.Point).Hex("color", v.Red >> 8 | (v.Green >> 8) << 8 | (v.Blue >> 8) << 16);
  if (Indices) trace("indices", *Indices); else trace.Missing("indices");
}

TCreatePen TCreatePen::Read(const TFixedRecord<MinSize>& f) {
  // The width is stored as a point of which only x, at 16, is taken; its y at 20 is passed over,
  // so the colour is at 24.
  return {f.U32<8>(), f.U32<12>(), f.I32<16>(), f.U32<24>()};
}
void TCreatePen::Describe(TRecordTrace& trace) const {
  trace("index", Index).Hex("style", Style)("width", Width).Hex("color", Color);
}

TCreateBrushIndirect TCreateBrushIndirect::Read(const TFixedRecord<MinSize>& f) {
  return {f.U32<8>(), f.U32<12>(), f.U32<16>(), f.U32<20>()};
}
void TCreateBrushIndirect::Describe(TRecordTrace& trace) const {
  trace("index", Index)("style", Style).Hex("color", Color)("hatch", Hatch);
}

TExtCreatePen TExtCreatePen::Read(const TFixedRecord<MinSize>& f) {
  TExtCreatePen p{f.U32<8>(), f.U32<28>(), f.U32<32>(), f.U32<36>(), f.U32<40>(), f.U32<48>(), {}};
  // A longer list is left out whole, not cut to 16: with a count of 17 StyleEntries stays empty
  // while StyleCount remains 17. Entries that do not fit in the record have the same effect.
  if (p.StyleCount <= 16)
    if (const auto entries = TValues<std::uint32_t>::At(f.View(), 52, p.StyleCount))
      for (std::size_t i = 0; i < entries->Count(); ++i) p.StyleEntries.push_back((*entries)[i]);
  return p;
}
void TExtCreatePen::Describe(TRecordTrace& trace) const {
  trace("index", Index).Hex("style", Style)("width", Width)("brush-style", BrushStyle).Hex("color", Color);
  if (!StyleEntries.empty()) trace("entries", StyleEntries);
}

TExtCreateFontIndirectW TExtCreateFontIndirectW::Read(const TFixedRecord<MinSize>& f) {
  TExtCreateFontIndirectW font{f.U32<8>(), f.I32<12>(), f.I32<16>(), f.I32<20>(), f.I32<28>(),
                               f.U8<32>() != 0, f.U8<33>() != 0, f.U8<34>() != 0, {}};
  const TFixedRecord<64> face = f.Part<40, 64>();
  // The face field is 64 bytes and so holds exactly 32 two-byte characters, which is why the
  // result is dereferenced without a test.
  const TValues<std::uint16_t> chars = *TValues<std::uint16_t>::At(face.View(), 0, 32);
  // The name ends at the first zero character or after 32 characters, so a name that fills the
  // field needs no terminator. Whatever follows the zero is ignored.
  for (std::size_t i = 0; i < chars.Count() && chars[i] != 0; ++i) font.Face.push_back(chars[i]);
  return font;
}
void TExtCreateFontIndirectW::Describe(TRecordTrace& trace) const {
  trace("index", Index)("height", Height)("width", Width)("escapement", Escapement)("weight", Weight)
       ("italic", Italic)("underline", Underline)("strike-out", StrikeOut)("face", Face);
}

void TRecordBitmap::Describe(TRecordTrace& trace) const {
  trace("usage", Usage)("info-at", InfoAt)("info-size", InfoSize)("bits-at", BitsAt)("bits-size", BitsSize);
  // A bitmap needs both its header and its bits, so the lack of either is reported as one missing
  // bitmap; the offsets traced before it show which one.
  if (!Info || !Bits) trace.Missing("bitmap");
}

TCreateDibPatternBrush TCreateDibPatternBrush::Read(const TFixedRecord<MinSize>& f) {
  return {f.U32<8>(), BitmapAt<16>(f, f.U32<12>())};
}
void TCreateDibPatternBrush::Describe(TRecordTrace& trace) const {
  trace("index", Index);
  Bitmap.Describe(trace);
}

TCreatePalette TCreatePalette::Read(const TFixedRecord<MinSize>& f) {
  return {f.U32<8>(), ReadLogPalette(f.View(), 12)};
}
void TCreatePalette::Describe(TRecordTrace& trace) const {
  trace("index", Index);
  if (Palette) trace("entries", Palette->Entries.size()); else trace.Missing("palette");
}

TSetPaletteEntries TSetPaletteEntries::Read(const TFixedRecord<MinSize>& f) {
  // The entries are kept as the record's raw tail from 20 and not decoded here.
  return {f.U32<8>(), f.U32<12>(), f.U32<16>(), f.View().Tail(20)};
}
void TSetPaletteEntries::Describe(TRecordTrace& trace) const {
  trace("index", Index)("first", First)("count", Count);
}

TResizePalette TResizePalette::Read(const TFixedRecord<MinSize>& f) { return {f.U32<8>(), f.U32<12>()}; }
void TResizePalette::Describe(TRecordTrace& trace) const { trace("index", Index)("count", Count); }

TBitBlt TBitBlt::Read(const TFixedRecord<MinSize>& f) {
  TBitBlt b;
  b.Bounds = RectAt<8>(f);
  b.Dest = PointAt<24>(f);
  b.DestSize = PointAt<32>(f);
  b.RasterOperation = f.U32<40>();
  b.Source = PointAt<44>(f);
  b.BkColor = f.U32<76>();
  b.Bitmap = BitmapAt<84>(f, f.U32<80>());
  return b;
}
void TBitBlt::Describe(TRecordTrace& trace) const {
  trace("dest", Dest)("dest-size", DestSize).Hex("rop", RasterOperation)("source", Source);
  Bitmap.Describe(trace);
}

TMaskBlt TMaskBlt::Read(const TFixedRecord<MinSize>& f) {
  TMaskBlt b;
  // Assigning through the base reference fills the part shared with TBitBlt and leaves the mask
  // fields for the lines below. They begin at 100, where the shared layout ends: its bitmap fields
  // are at 84 and take 16 bytes.
  static_cast<TBitBlt&>(b) = TBitBlt::Read(f);
  b.MaskAt = PointAt<100>(f);
  b.Mask = BitmapAt<112>(f, f.U32<108>());
  return b;
}
void TMaskBlt::Describe(TRecordTrace& trace) const {
  TBitBlt::Describe(trace);
  trace("mask-at", MaskAt);
  Mask.Describe(trace);
}

// The destination is three corners instead of a point and a size, which shifts the later fields,
// so this record is read on its own and not through TBitBlt.
TPlgBlt TPlgBlt::Read(const TFixedRecord<MinSize>& f) {
  TPlgBlt b;
  // The order is top-left, top-right, bottom-left. The fourth corner follows from them as second +
  // third - first: (0,0), (10,0) and (2,5) give (12,5).
  b.Corners[0] = PointAt<24>(f);
  b.Corners[1] = PointAt<32>(f);
  b.Corners[2] = PointAt<40>(f);
  b.Source = PointAt<48>(f);
  b.SourceSize = PointAt<56>(f);
  b.Bitmap = BitmapAt<96>(f, f.U32<92>());
  b.MaskAt = PointAt<112>(f);
  b.Mask = BitmapAt<124>(f, f.U32<120>());
  return b;
}
void TPlgBlt::Describe(TRecordTrace& trace) const {
  trace("top-left", Corners[0])("top-right", Corners[1])("bottom-left", Corners[2])("source", Source)
       ("source-size", SourceSize);
  Bitmap.Describe(trace);
  trace("mask-at", MaskAt);
  Mask.Describe(trace);
}

TStretchBlt TStretchBlt::Read(const TFixedRecord<MinSize>& f) {
  TStretchBlt b;
  static_cast<TBitBlt&>(b) = TBitBlt::Read(f);
  b.SourceSize = PointAt<100>(f);
  return b;
}
void TStretchBlt::Describe(TRecordTrace& trace) const {
  TBitBlt::Describe(trace);
  trace("source-size", SourceSize);
}

TAlphaBlend TAlphaBlend::Read(const TFixedRecord<MinSize>& f) {
  TAlphaBlend b;
  static_cast<TStretchBlt&>(b) = TStretchBlt::Read(f);
  // This record keeps its blend settings where the other blits keep the raster operation, one byte
  // each. 0x01800000 gives operation 0, constant alpha 0x80 = 128 and alpha format 1. The byte at
  // bits 8 to 15 is not taken.
  b.Operation = static_cast<std::uint8_t>(b.RasterOperation);
  b.ConstantAlpha = static_cast<std::uint8_t>(b.RasterOperation >> 16);
  b.AlphaFormat = static_cast<std::uint8_t>(b.RasterOperation >> 24);
  return b;
}
// The fields are traced here and not through the base's Describe, which would show the blend
// settings as a raster operation.
void TAlphaBlend::Describe(TRecordTrace& trace) const {
  trace("dest", Dest)("dest-size", DestSize)("source", Source)("source-size", SourceSize)("operation", Operation)
       ("constant-alpha", ConstantAlpha)("alpha-format", AlphaFormat);
  Bitmap.Describe(trace);
}

TSetDIBitsToDevice TSetDIBitsToDevice::Read(const TFixedRecord<MinSize>& f) {
  return {PointAt<24>(f), PointAt<32>(f), PointAt<40>(f), BitmapAt<48>(f, f.U32<64>()), f.U32<68>(), f.U32<72>()};
}
void TSetDIBitsToDevice::Describe(TRecordTrace& trace) const {
  trace("dest", Dest)("source", Source)("source-size", SourceSize)("start-scan", StartScan)("scans", ScanCount);
  Bitmap.Describe(trace);
}

TStretchDIBits TStretchDIBits::Read(const TFixedRecord<MinSize>& f) {
  // The destination's size is the last field, at 72, apart from its position at 24; the point at
  // 40 is the size of the source.
  return {PointAt<24>(f), PointAt<32>(f), PointAt<40>(f), BitmapAt<48>(f, f.U32<64>()), f.U32<68>(), PointAt<72>(f)};
}
void TStretchDIBits::Describe(TRecordTrace& trace) const {
  trace("dest", Dest)("dest-size", DestSize)("source", Source)("source-size", SourceSize).Hex("rop", RasterOperation);
  Bitmap.Describe(trace);
}

// The signature and version are stored as found, without a check. The handle count is a 16-bit
// field, unlike the counts around it, so it must be read with U16.
THeader THeader::Read(const TFixedRecord<MinSize>& f) {
  THeader h;
  h.Bounds = RectAt<8>(f);
  h.Frame = RectAt<24>(f);
  h.Signature = f.U32<40>();
  h.Version = f.U32<44>();
  h.Bytes = f.U32<48>();
  h.Records = f.U32<52>();
  h.Handles = f.U16<56>();
  h.PaletteEntries = f.U32<68>();
  h.DevicePixels = PointAt<72>(f);
  h.DeviceMillimetres = PointAt<80>(f);
  return h;
}
void THeader::Describe(TRecordTrace& trace) const {
  trace("bounds", Bounds)("frame", Frame).Hex("signature", Signature).Hex("version", Version)("bytes", Bytes)
       ("records", Records)("handles", Handles)("palette", PaletteEntries)("device", DevicePixels)
       ("device-mm", DeviceMillimetres);
}

TEof TEof::Read(const TFixedRecord<MinSize>& f) {
  TEof e{f.U32<8>(), f.U32<12>(), {}};
  // The entries lie before the size field that ends the record.
  const TRecordView entries(f.View().Data(), f.View().Size() - 4);
  // A count of 0 leaves the offset unused. Leaving the last four bytes out of the view keeps the
  // size field from being read as a colour: in a 36-byte record, four entries at 16 end at 32,
  // just where the view ends. Entries that cannot be read give an empty palette, while
  // PaletteCount keeps the stored number.
  if (e.PaletteCount != 0)
    e.Palette = ReadPaletteEntries(entries, e.PaletteAt, e.PaletteCount).value_or(std::vector<TRGBQuad>{});
  return e;
}

}  // namespace vcl::emr
