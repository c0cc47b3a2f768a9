/*
 * Reads a bitmap's header, masks, colour table and rows from memory or a stream through one source
 * interface. ReadDibInfo runs the header, the colour table and the final check in that order,
 * because each depends on what the one before stored. MakeDib then builds an empty bitmap from the
 * result, and ReadDibRows fills it from the same source, which by then stands just after the
 * colour table. The reading steps report a short or unacceptable description as a TDibFault; the
 * bitmap's constructor raises exceptions instead.
 */
#include "platform/dib/DibHeader.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace vcl {

namespace {

// The smallest header other than the core one: size, 32-bit width and height,
// planes and depth. Anything shorter ends inside a field every bitmap needs.
constexpr std::uint32_t ShortestInfoHeaderBytes = 16;
// The header that holds the red, green and blue masks, and the one that adds alpha.
constexpr std::uint32_t MasksInHeaderBytes = InfoHeaderBytes + 3 * 4;
constexpr std::uint32_t AlphaMaskInHeaderBytes = MasksInHeaderBytes + 4;
// The readers size their buffers and step through the fields by these constants, so each must
// equal the sum of its field widths.
static_assert(CoreHeaderBytes == 4 + 2 + 2 + 2 + 2);
static_assert(InfoHeaderBytes == 4 + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 4 + 4 + 4);
static_assert(MasksInHeaderBytes == 52 && AlphaMaskInHeaderBytes == 56);

bool Indexed(std::uint16_t bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8; }

// The caller has already consumed the 4-byte size field, leaving 8 bytes. Compression keeps its
// BI_RGB default, so a core header never has masks.
TDibFault ReadCoreHeader(TDibSource& source, TDibHeader& h) {
  std::uint8_t bytes[CoreHeaderBytes - 4];
  if (!source.Read(bytes, sizeof bytes)) return TDibFault::Missing;
  TByteReader r(bytes, sizeof bytes);
  h.Width = r.U16().value();   // unsigned 16-bit
  h.Height = r.U16().value();  // unsigned 16-bit: always bottom row first
  h.Planes = r.U16().value();
  h.BitCount = r.U16().value();
  return TDibFault::None;
}

}  // namespace

std::size_t TMemoryDibSource::ReadSome(std::uint8_t* out, std::size_t count) {
  const std::size_t n = std::min(count, reader_.Remaining());
  reader_.ReadBytes(out, n);
  return n;
}

bool TMemoryDibSource::Skip(std::uint64_t count) {
  // The count is compared in 64 bits before it is narrowed to size_t.
  return count <= reader_.Remaining() && reader_.Skip(static_cast<std::size_t>(count));
}

std::uint64_t TStreamDibSource::Remaining() const {
  const std::int64_t left = stream_.Size() - stream_.Position();
  // A position past the end counts as nothing left, not as a huge unsigned number.
  return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

std::size_t TStreamDibSource::ReadSome(std::uint8_t* out, std::size_t count) {
  std::size_t got = 0;
  // One stream read may return fewer bytes than asked for, so only a read of 0 ends the loop.
  while (got < count) {
    const std::size_t n = stream_.Read(out + got, count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

bool TStreamDibSource::Skip(std::uint64_t count) {
  if (count > Remaining()) return false;
  stream_.SetPosition(stream_.Position() + static_cast<std::int64_t>(count));
  return true;
}

TDibFault ReadDibHeader(TDibSource& source, TDibHeaderSizes sizes, TDibHeader& h) {
  // Zeroed, so that every field can be parsed below even when the header is too short to hold it.
  std::uint8_t bytes[LargestHeaderBytes] = {};
  if (!source.Read(bytes, 4)) return TDibFault::Missing;
  h = TDibHeader{};
  h.Size = TByteReader::Load<std::uint32_t>(bytes);
  if (h.Size == CoreHeaderBytes) {
    if (sizes == TDibHeaderSizes::InfoOnly) return TDibFault::NotValid;
    return ReadCoreHeader(source, h);
  }
  // The core size was dealt with above, so 12 does not fail here. This check also keeps held - 4
  // from wrapping below zero.
  if (h.Size < ShortestInfoHeaderBytes) return TDibFault::NotValid;
  if (h.Size < InfoHeaderBytes && sizes != TDibHeaderSizes::Any) return TDibFault::NotValid;
  // Fields past a short header's size stay zero.
  const std::uint32_t held = std::min(h.Size, LargestHeaderBytes);
  // A size of 16 reads 12 more bytes, up to the depth; a size of 200 reads 120 and steps over the
  // last 76.
  if (!source.Read(bytes + 4, held - 4)) return TDibFault::Missing;
  if (!source.Skip(h.Size - held)) return TDibFault::Missing;
  TByteReader r(bytes + 4, LargestHeaderBytes - 4);
  h.Width = r.I32().value();
  h.Height = r.I32().value();
  h.Planes = r.U16().value();
  h.BitCount = r.U16().value();
  h.Compression = r.U32().value();
  h.SizeImage = r.U32().value();
  // Both skips are needed to keep the reader in step: they bring it to byte 40 of the header,
  // where the masks begin.
  r.Skip(4 + 4);  // pixels per metre, both ways: unused
  h.ClrUsed = r.U32().value();
  r.Skip(4);  // important colours: unused
  if (held >= MasksInHeaderBytes) {
    h.RedMask = r.U32().value();
    h.GreenMask = r.U32().value();
    h.BlueMask = r.U32().value();
  }
  if (held >= AlphaMaskInHeaderBytes) h.AlphaMask = r.U32().value();
  return TDibFault::None;
}

TDibFault ReadDibColourTable(TDibSource& source, const TDibRules& rules, TDibInfo& info) {
  TDibHeader& h = info.Header;
  // A header too short to hold its bit-field masks has them in the three words after it.
  if (!h.Core() && h.Size < MasksInHeaderBytes && h.HasMasks()) {
    // These words hold no alpha mask, so AlphaMask stays 0.
    std::uint8_t bytes[12];
    if (!source.Read(bytes, sizeof bytes)) return TDibFault::Missing;
    h.RedMask = TByteReader::Load<std::uint32_t>(bytes);
    h.GreenMask = TByteReader::Load<std::uint32_t>(bytes + 4);
    h.BlueMask = TByteReader::Load<std::uint32_t>(bytes + 8);
  }

  std::uint64_t count = h.ClrUsed;
  if (h.Core() || count == 0) count = Indexed(h.BitCount) ? (std::uint64_t{1} << h.BitCount) : 0;
  // With 4 bits and 20 colours used, 16 entries are kept and 4 stepped over. With 24 bits and 5
  // used, none is kept and all 5 are stepped over. With 8 bits and 10 used, only 10 are kept, and
  // TDib shows higher indices as black.
  const std::uint64_t kept = Indexed(h.BitCount) ? std::min(count, std::uint64_t{1} << h.BitCount) : 0;
  const TLogPalette& palette = rules.Palette ? *rules.Palette : DefaultPalette();
  info.ColourTable.resize(static_cast<std::size_t>(kept));
  if (rules.Colours == TDibColours::NoTable) {
    // Every value a pixel can hold names the palette entry of that number.
    info.ColourTable.resize(Indexed(h.BitCount) ? std::size_t{1} << h.BitCount : 0);
    for (std::size_t i = 0; i < info.ColourTable.size(); ++i)
      info.ColourTable[i] = palette.Colour(static_cast<std::uint32_t>(i));
    return TDibFault::None;
  }
  const bool indices = rules.Colours == TDibColours::PaletteIndices;
  const std::size_t entryBytes = indices ? 2 : h.Core() ? 3 : 4;

  // Large enough for any table kept: at most 256 entries of at most 4 bytes.
  std::uint8_t bytes[256 * 4];
  const std::size_t keptBytes = static_cast<std::size_t>(kept) * entryBytes;
  if (!source.Read(bytes, keptBytes)) return TDibFault::Missing;
  // (count - kept) * entryBytes cannot overflow: count is below 2^32.
  if (!source.Skip((count - kept) * entryBytes)) return TDibFault::Missing;

  for (std::size_t i = 0; i < info.ColourTable.size(); ++i) {
    const std::uint8_t* entry = bytes + i * entryBytes;
    info.ColourTable[i] = indices ? palette.Colour(TByteReader::Load<std::uint16_t>(entry))
                                  : TRGBQuad{entry[0], entry[1], entry[2], 0};
  }
  return TDibFault::None;
}

bool DibShowable(const TDibHeader& h, TDibCompressions compressions) {
  // INT_MIN has no positive height; a negative width has no meaning.
  if (h.Width < 0 || h.Height == INT_MIN) return false;
  switch (h.BitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  const bool runLength = compressions == TDibCompressions::RunLength;
  switch (h.Compression) {
    case gdi::BI_RGB: return true;
    case gdi::BI_BITFIELDS: return h.HasMasks();
    // Run-length data is bottom row first only, at the depth it encodes.
    case gdi::BI_RLE8: return runLength && h.BitCount == 8 && !h.TopDown();
    case gdi::BI_RLE4: return runLength && h.BitCount == 4 && !h.TopDown();
    default: return false;  // JPEG and PNG (printers only), alpha bit fields and the rest
  }
}

TDibFault ReadDibInfo(TDibSource& source, const TDibRules& rules, TDibInfo& info) {
  info = TDibInfo{};
  if (TDibFault fault = ReadDibHeader(source, rules.HeaderSizes, info.Header); fault != TDibFault::None)
    return fault;
  if (TDibFault fault = ReadDibColourTable(source, rules, info); fault != TDibFault::None) return fault;
  // Checked last, so a description that is both cut short and not showable reports Missing. The
  // info may be partly filled when a fault is returned.
  return DibShowable(info.Header, rules.Compressions) ? TDibFault::None : TDibFault::NotValid;
}

// The size is passed separately because the header's height may be negative, which TDib's
// constructor refuses.
TDib MakeDib(const TDibInfo& info, int width, int height) {
  TDib dib(width, height, info.Header.BitCount);
  dib.Palette = info.ColourTable;
  if (info.Header.HasMasks()) {
    dib.RedMask = info.Header.RedMask;
    dib.GreenMask = info.Header.GreenMask;
    dib.BlueMask = info.Header.BlueMask;
    // Replaces the 32-bit default, even with 0 when the header gave no alpha mask. HasAlpha stays
    // false until the caller sets it.
    dib.AlphaMask = info.Header.AlphaMask;
  }
  return dib;
}

// Can be called on an unchecked header: a negative width counts as 0, and 31 bits of width times
// 16 bits of depth fit in 64. A 1-bit row of 10 pixels takes 4 bytes.
std::uint64_t DibRowBytes(const TDibHeader& h) {
  const std::uint64_t width = h.Width < 0 ? 0 : static_cast<std::uint64_t>(h.Width);
  return (width * h.BitCount + 31) / 32 * 4;
}

std::size_t ReadDibRows(TDibSource& source, std::uint64_t size, TDibRowOrder order, TDib& dib) {
  const std::size_t rowBytes = dib.RowBytes();
  const std::size_t wanted =
      static_cast<std::size_t>(std::min({size, source.Remaining(), static_cast<std::uint64_t>(dib.ImageBytes())}));
  // Also covers a bitmap without pixels, whose row size of 0 must not reach the division below.
  if (wanted == 0) return 0;
  if (order == TDibRowOrder::TopDown) return source.ReadSome(dib.ScanLine(0), wanted);
  // A partly held row counts as a whole one. For 100 rows of 40 bytes and 1010 bytes of data, rows
  // is 26 and first is 74.
  const int rows = static_cast<int>((wanted + rowBytes - 1) / rowBytes);
  const int first = dib.Height() - rows;
  const std::size_t got = source.ReadSome(dib.ScanLine(first), wanted);
  // The first stored row was read into row 74 of that example and is swapped down to 99, while the
  // partial one goes from 99 up to 74. A middle row stays in place.
  for (int top = first, bottom = dib.Height() - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(dib.ScanLine(top), dib.ScanLine(top) + rowBytes, dib.ScanLine(bottom));
  return got;
}

}  // namespace vcl
