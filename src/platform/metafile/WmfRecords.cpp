/*
 * Reads each Windows metafile record into its struct and describes it for a trace. A Read gets a
 * view that already holds the struct's MinSize bytes, so fixed fields are taken at constant
 * offsets, while parts of variable length go through checked reads that leave them empty or absent
 * when they do not fit. The small templates at the top undo the reversed storage order, so that
 * the structs hold x before y and left before top. Describe reports what Read stored and marks as
 * missing what it could not get.
 */
#include "platform/metafile/WmfRecords.h"

#include <algorithm>

#include "platform/metafile/PaletteRecords.h"
#include "platform/metafile/RecordTypes.h"

namespace vcl::meta {

namespace {

// A point stored y first.
template <std::size_t At, std::size_t N>
TPointL YXAt(const TFixedRecord<N>& f) {
  // The second word becomes X and the first becomes Y, both signed, so negative coordinates
  // survive.
  return {f.template I16<At + 2>(), f.template I16<At>()};
}
// A size or point stored height (or y) first.
template <std::size_t At, std::size_t N>
TPointL HeightWidthAt(const TFixedRecord<N>& f) {
  // Width lands in X and height in Y, the same swap as for a point.
  return YXAt<At>(f);
}
// A box stored bottom, right, top, left.
template <std::size_t At, std::size_t N>
TRectL BoxAt(const TFixedRecord<N>& f) {
  // TRectL takes left, top, right, bottom, so the four words are read from last to first.
  return {f.template I16<At + 6>(), f.template I16<At + 4>(), f.template I16<At + 2>(), f.template I16<At>()};
}

// 8-bit characters read as Latin-1: each byte is the character of that number.
std::optional<std::u16string> Latin1At(const TRecordView& record, std::uint64_t at, std::uint64_t length) {
  // All of the string or none: a length that runs past the record gives no text, not a shortened
  // one.
  const auto chars = TValues<std::uint8_t>::At(record, at, length);
  if (!chars) return std::nullopt;
  std::u16string text(chars->Count(), u'\0');
  // The bytes are unsigned, so 0xE9 widens to U+00E9 and not to a negative value.
  for (std::size_t i = 0; i < chars->Count(); ++i) text[i] = (*chars)[i];
  return text;
}

// A record without its bitmap has exactly (function >> 8) + 3 words.
template <std::size_t N>
bool CarriesBitmap(const TFixedRecord<N>& f) {
  // Function 0x0940 gives 9 + 3 = 12 words, or 24 bytes, and 0x0B41 gives 11 + 3 = 14 words, or 28
  // bytes: the MinSize of the two structs that ask. Any other size counts as carrying a bitmap.
  return f.View().Size() / 2 != static_cast<std::size_t>(f.template U16<4>() >> 8) + 3;
}

// The bitmap from `at` to the record's end; none when nothing is left there.
std::optional<TRecordView> PackedBitmapAt(const TRecordView& record, std::size_t at) {
  const TRecordView bitmap = record.Tail(at);
  if (bitmap.Size() == 0) return std::nullopt;
  return bitmap;
}

// Source y, x, height, width, destination y, x from `At`.
template <std::size_t At>
TDibBitBlt DibBitBltAt(const TFixedRecord<TDibBitBlt::MinSize>& f) {
  TDibBitBlt b;
  // The operation sits at 6 in both layouts; only the fields after it move with `At`. From 10 they
  // end at 22, where the bitmap begins; from 12 they end at 24, the whole record.
  b.RasterOperation = f.U32<6>();
  b.Source = YXAt<At>(f);
  b.Size = HeightWidthAt<At + 4>(f);
  b.Dest = YXAt<At + 8>(f);
  return b;
}

// Source height, width, y, x, destination height, width, y, x from `At`.
template <std::size_t At>
TDibStretchBlt DibStretchBltAt(const TFixedRecord<TDibStretchBlt::MinSize>& f) {
  TDibStretchBlt b;
  // Four pairs of words follow the operation: from 10 they end at 26, where the bitmap begins, and
  // from 12 at 28, the whole record.
  b.RasterOperation = f.U32<6>();
  b.SourceSize = HeightWidthAt<At>(f);
  b.Source = YXAt<At + 4>(f);
  b.DestSize = HeightWidthAt<At + 8>(f);
  b.Dest = YXAt<At + 12>(f);
  return b;
}

void DescribeBitmap(TRecordTrace& trace, const std::optional<TRecordView>& bitmap) {
  if (bitmap) trace("bitmap-bytes", bitmap->Size()); else trace.Missing("bitmap");
}

}  // namespace

TWordRecord TWordRecord::Read(const TFixedRecord<MinSize>& f) { return {f.U16<6>()}; }
void TWordRecord::Describe(TRecordTrace& trace) const { trace("value", Value); }

TColorRecord TColorRecord::Read(const TFixedRecord<MinSize>& f) { return {f.U32<6>()}; }
void TColorRecord::Describe(TRecordTrace& trace) const { trace.Hex("color", Color); }

TPointRecord TPointRecord::Read(const TFixedRecord<MinSize>& f) { return {YXAt<6>(f)}; }
void TPointRecord::Describe(TRecordTrace& trace) const { trace("point", Point); }

TBoxRecord TBoxRecord::Read(const TFixedRecord<MinSize>& f) { return {BoxAt<6>(f)}; }
void TBoxRecord::Describe(TRecordTrace& trace) const { trace("box", Box); }

TRoundRect TRoundRect::Read(const TFixedRecord<MinSize>& f) { return {HeightWidthAt<6>(f), BoxAt<10>(f)}; }
void TRoundRect::Describe(TRecordTrace& trace) const { trace("corner", Corner)("box", Box); }

// The initialisers follow the order in which the struct declares its members, End before Start.
// Both are points, so a swap would compile and turn the arc round.
TArc TArc::Read(const TFixedRecord<MinSize>& f) { return {YXAt<6>(f), YXAt<10>(f), BoxAt<14>(f)}; }
void TArc::Describe(TRecordTrace& trace) const { trace("box", Box)("start", Start)("end", End); }

TSetTextJustification TSetTextJustification::Read(const TFixedRecord<MinSize>& f) {
  return {f.U16<6>(), f.U16<8>()};
}
void TSetTextJustification::Describe(TRecordTrace& trace) const {
  trace("break-count", BreakCount)("break-extra", BreakExtra);
}

TScaleWindowExt TScaleWindowExt::Read(const TFixedRecord<MinSize>& f) {
  // All four are 16-bit values, so only their order ties them to the members: YDenom, YNum,
  // XDenom, XNum.
  return {f.I16<6>(), f.I16<8>(), f.I16<10>(), f.I16<12>()};
}
void TScaleWindowExt::Describe(TRecordTrace& trace) const {
  trace("x", XNum)("x-denominator", XDenom)("y", YNum)("y-denominator", YDenom);
}

TSetPixel TSetPixel::Read(const TFixedRecord<MinSize>& f) { return {f.U32<6>(), YXAt<10>(f)}; }
void TSetPixel::Describe(TRecordTrace& trace) const { trace("point", Point).Hex("color", Color); }

TPoly TPoly::Read(const TFixedRecord<MinSize>& f) {
  const std::uint16_t count = f.U16<6>();
  // Count keeps the number the record states even when the points do not fit, which is how
  // Describe tells a cut record from an empty one.
  return {count, TPointList::At(f.View(), 8, count, TCoordinateSize::Short).value_or(TPointList{})};
}
void TPoly::Describe(TRecordTrace& trace) const {
  trace("count", Count);
  // A count of 0 matches the empty list and is reported as points, not as missing.
  if (Points.Count() == Count) trace("points", Points); else trace.Missing("points");
}

TPolyPolygon TPolyPolygon::Read(const TFixedRecord<MinSize>& f) {
  const std::uint16_t polygons = f.U16<6>();
  const auto counts = TValues<std::uint16_t>::At(f.View(), 8, polygons);
  // No value here means the counts themselves did not fit; a record of zero polygons gives an
  // empty vector instead.
  if (!counts) return {};
  std::vector<TPointList> lists;
  // Where the next polygon's points begin. With two polygons of 3 and 4 points the counts lie at 8
  // and 10, the first points at 12 and the second at 12 + 3 * 4 = 24. In 64 bits the sum cannot
  // wrap.
  std::uint64_t at = 8 + std::uint64_t{polygons} * 2;
  for (std::size_t i = 0; i < counts->Count(); ++i) {
    const std::uint16_t n = (*counts)[i];
    const auto points = TPointList::At(f.View(), at, n, TCoordinateSize::Short);
    // Later polygons cannot be found once one fails, since each begins where the one before it
    // ends; those already read are kept.
    if (!points) break;
    lists.push_back(*points);
    at += std::uint64_t{n} * 4;
  }
  return {std::move(lists)};
}
void TPolyPolygon::Describe(TRecordTrace& trace) const {
  if (!Polygons) {
    trace.Missing("polygons");
    return;
  }
  trace("polygons", Polygons->size());
  for (const TPointList& points : *Polygons) trace("points", points);
}

TTextOut TTextOut::Read(const TFixedRecord<MinSize>& f) {
  TTextOut t;
  t.Length = f.U16<6>();
  // Rounds up to an even number: a length of 5 takes 6 bytes and puts the point at 14, a length of
  // 4 stays 4 and puts it at 12.
  const std::uint64_t padded = (t.Length + 1u) & ~1u;
  const auto point = TValues<std::int16_t>::At(f.View(), 8 + padded, 2);  // y, x
  // The point lies behind the string, so if it fits the string does too. When it does not, Text
  // stays none and Reference keeps its default.
  if (!point) return t;
  t.Text = Latin1At(f.View(), 8, t.Length);
  t.Reference = {(*point)[1], (*point)[0]};
  return t;
}
void TTextOut::Describe(TRecordTrace& trace) const {
  trace("length", Length);
  if (Text) trace("text", *Text)("reference", Reference); else trace.Missing("text");
}

TExtTextOut TExtTextOut::Read(const TFixedRecord<MinSize>& f) {
  TExtTextOut t;
  t.Reference = YXAt<6>(f);
  t.Length = f.U16<10>();
  t.Options = f.U16<12>();
  std::uint64_t at = 14;
  // Either option brings the rectangle, and its 8 bytes move the string from 14 to 22. Missing
  // this step would read the rectangle as text.
  if (t.Options & (gdi::TextOpaque | gdi::TextClipped)) {
    const auto rect = TValues<std::int16_t>::At(f.View(), at, 4);  // left, top, right, bottom
    if (!rect) return t;
    t.Rect = TRectL{(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]};
    at += 8;
  }
  t.Text = Latin1At(f.View(), at, t.Length);
  if (!t.Text) return t;
  // The advances start after the padding. With a rectangle and 3 characters the string starts at
  // 22, takes 4 bytes with its padding, and the advances run from 26 to 32.
  at += (t.Length + 1u) & ~1u;
  // Advances are taken for all characters or for none; without them the text is still valid and
  // the list stays empty.
  if (const auto dx = TValues<std::int16_t>::At(f.View(), at, t.Length))
    for (std::size_t i = 0; i < dx->Count(); ++i) t.Advances.push_back((*dx)[i]);
  return t;
}
void TExtTextOut::Describe(TRecordTrace& trace) const {
  trace("reference", Reference)("length", Length).Hex("options", Options);
  if (Rect) trace("rect", *Rect);
  if (Text) trace("text", *Text); else trace.Missing("text");
  if (!Advances.empty()) trace("advances", Advances);
}

TCreatePenIndirect TCreatePenIndirect::Read(const TFixedRecord<MinSize>& f) {
  return {f.U16<6>(), f.I16<8>(), f.U32<12>()};
}
void TCreatePenIndirect::Describe(TRecordTrace& trace) const {
  trace.Hex("style", Style)("width", Width).Hex("color", Color);
}

TCreateBrushIndirect TCreateBrushIndirect::Read(const TFixedRecord<MinSize>& f) {
  return {f.U16<6>(), f.U32<8>(), f.U16<12>()};
}
void TCreateBrushIndirect::Describe(TRecordTrace& trace) const {
  trace("style", Style).Hex("color", Color)("hatch", Hatch);
}

TCreateFontIndirect TCreateFontIndirect::Read(const TFixedRecord<MinSize>& f) {
  // The orientation at 12 is skipped, so the weight comes from 14. Any non-zero byte switches its
  // style on.
  TCreateFontIndirect font{f.I16<6>(), f.I16<8>(), f.I16<10>(), f.I16<14>(),
                           f.U8<16>() != 0, f.U8<17>() != 0, f.U8<18>() != 0, {}};
  constexpr std::size_t FaceAt = 24, FaceBytes = 32;
  // MinSize is 24, so the subtraction cannot go below zero. A record of 30 bytes leaves 6 for the
  // name, and one of 24 leaves an empty name.
  const auto face = Latin1At(f.View(), FaceAt, std::min(FaceBytes, f.View().Size() - FaceAt));
  // When no zero is found, find gives npos and substr keeps all the characters.
  if (face) font.Face = face->substr(0, face->find(u'\0'));
  return font;
}
void TCreateFontIndirect::Describe(TRecordTrace& trace) const {
  trace("height", Height)("width", Width)("escapement", Escapement)("weight", Weight)("italic", Italic)
       ("underline", Underline)("strike-out", StrikeOut)("face", Face);
}

TDibCreatePatternBrush TDibCreatePatternBrush::Read(const TFixedRecord<MinSize>& f) {
  return {f.U16<6>(), f.U16<8>(), f.View().Tail(10)};
}
void TDibCreatePatternBrush::Describe(TRecordTrace& trace) const {
  trace("style", Style)("usage", Usage)("bitmap-bytes", Bitmap.Size());
}

std::optional<TBitmap16> Bitmap16At(const TRecordView& record, std::uint64_t fieldsAt, std::uint64_t rowsAt) {
  constexpr std::size_t FieldBytes = 10;
  const auto part = record.Part(fieldsAt, FieldBytes);
  // Rows that start exactly at the record's end are accepted and come out empty; only a start
  // beyond it is refused.
  if (!part || rowsAt > record.Size()) return std::nullopt;
  // The part was cut to exactly FieldBytes, so the fixed view can be dereferenced. Offsets now
  // count from the part, with the type word at 0 passed over.
  const auto f = *TFixedRecord<FieldBytes>::Of(*part);
  return TBitmap16{f.I16<2>(), f.I16<4>(), f.U16<6>(), f.U8<8>(), f.U8<9>(), record.Tail(rowsAt)};
}
void TBitmap16::Describe(TRecordTrace& trace) const {
  trace("width", Width)("height", Height)("row-bytes", RowBytes)("planes", Planes)("bits-pixel", BitsPixel)
       ("rows-bytes", Rows.Size());
}

TCreatePatternBrush TCreatePatternBrush::Read(const TFixedRecord<MinSize>& f) {
  return {*Bitmap16At(f.View(), 6, 38)};  // both lie inside the fixed part
}
void TCreatePatternBrush::Describe(TRecordTrace& trace) const { Bitmap.Describe(trace); }

// MinSize covers only the size and function, so a record with a short palette is still read, with
// a null Palette that users must test for.
TCreatePalette TCreatePalette::Read(const TFixedRecord<MinSize>& f) { return {ReadLogPalette(f.View(), 6)}; }
void TCreatePalette::Describe(TRecordTrace& trace) const {
  if (Palette) trace("entries", Palette->Entries.size()); else trace.Missing("palette");
}

TSetPalEntries TSetPalEntries::Read(const TFixedRecord<MinSize>& f) {
  return {f.U16<6>(), f.U16<8>(), f.View().Tail(10)};
}
void TSetPalEntries::Describe(TRecordTrace& trace) const { trace("first", First)("count", Count); }

TPatBlt TPatBlt::Read(const TFixedRecord<MinSize>& f) {
  // The record stores the size at 10 before the position at 14, while the struct declares Dest
  // first.
  return {f.U32<6>(), YXAt<14>(f), HeightWidthAt<10>(f)};
}
void TPatBlt::Describe(TRecordTrace& trace) const {
  trace.Hex("rop", RasterOperation)("dest", Dest)("dest-size", DestSize);
}

TDibBitBlt TDibBitBlt::Read(const TFixedRecord<MinSize>& f) {
  // Without a bitmap a reserved word at 10 pushes the fields to 12. The test must come first,
  // because the wrong start shifts every coordinate by one word.
  if (!CarriesBitmap(f)) return DibBitBltAt<12>(f);
  TDibBitBlt b = DibBitBltAt<10>(f);
  b.Bitmap = PackedBitmapAt(f.View(), 22);
  return b;
}
void TDibBitBlt::Describe(TRecordTrace& trace) const {
  trace.Hex("rop", RasterOperation)("source", Source)("size", Size)("dest", Dest);
  DescribeBitmap(trace, Bitmap);
}

TDibStretchBlt TDibStretchBlt::Read(const TFixedRecord<MinSize>& f) {
  if (!CarriesBitmap(f)) return DibStretchBltAt<12>(f);
  TDibStretchBlt b = DibStretchBltAt<10>(f);
  // The fields from 10 take 16 bytes, so the bitmap starts at 26, inside MinSize.
  b.Bitmap = PackedBitmapAt(f.View(), 26);
  return b;
}
void TDibStretchBlt::Describe(TRecordTrace& trace) const {
  trace.Hex("rop", RasterOperation)("source", Source)("source-size", SourceSize)("dest", Dest)("dest-size", DestSize);
  DescribeBitmap(trace, Bitmap);
}

TStretchDib TStretchDib::Read(const TFixedRecord<MinSize>& f) {
  // In the record each size comes before its point, in the struct after it, hence the offsets 16,
  // 12, 24, 20.
  return {f.U32<6>(),          f.U16<10>(),         YXAt<16>(f), HeightWidthAt<12>(f),
          YXAt<24>(f),         HeightWidthAt<20>(f), f.View().Tail(28)};
}
void TStretchDib::Describe(TRecordTrace& trace) const {
  trace.Hex("rop", RasterOperation)("usage", Usage)("source", Source)("source-size", SourceSize)("dest", Dest)
       ("dest-size", DestSize)("bitmap-bytes", Bitmap.Size());
}

TSetDIBToDev TSetDIBToDev::Read(const TFixedRecord<MinSize>& f) {
  return {f.U16<6>(), f.U16<8>(), f.U16<10>(), YXAt<12>(f), HeightWidthAt<16>(f), YXAt<20>(f), f.View().Tail(24)};
}
void TSetDIBToDev::Describe(TRecordTrace& trace) const {
  trace("usage", Usage)("scans", ScanCount)("start-scan", StartScan)("source", Source)("size", Size)("dest", Dest)
       ("bitmap-bytes", Bitmap.Size());
}

}  // namespace vcl::meta
