/*
 * Produces one stretched row at a time from a DIB. The constructor maps each destination column
 * and row to a span of source pixels, and Row() then either takes the first pixel of each span or
 * ANDs the whole block together. The AND has a bitwise path for 1-bit sources and a per-pixel path
 * for the rest. The last finished row is kept, so asking for rows in order makes enlarging cheap:
 * repeated rows are copied.
 */
#include "platform/dib/DibStretch.h"

#include <algorithm>

namespace vcl {

namespace {

std::uint32_t Argb(const TRGBQuad& q) {
  return 0xFF000000u | (std::uint32_t{q.Red} << 16) | (std::uint32_t{q.Green} << 8) | q.Blue;
}

// Whether any bit in [first, end) of a row (high bit first) differs from `base`
// (0: any set; 0xFF: any clear). Whole bytes are tested at once.
bool AnyBitDiffers(const std::uint8_t* row, std::int64_t first, std::int64_t end, std::uint8_t base) {
  // XOR with `base` leaves a 1 exactly where the bit differs, so one test serves both bases.
  auto bit = [&](std::int64_t i) { return ((row[i >> 3] ^ base) >> (7 - (i & 7))) & 1; };
  for (; first < end && (first & 7); ++first)
    if (bit(first)) return true;
  for (; end - first >= 8; first += 8)
    if (row[first >> 3] != base) return true;
  for (; first < end; ++first)
    if (bit(first)) return true;
  return false;
}

}  // namespace

std::vector<TDibStretcher::TSpan> TDibStretcher::Spans(int source, int count) {
  std::vector<TSpan> spans(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The product is taken in 64 bits so large sizes cannot overflow. Shrinking 5 to 3 gives
    // [0,1), [1,3), [3,5), which leaves no gap or overlap; enlarging 2 to 3 gives [0,1), [0,1),
    // [1,2), where max() keeps the repeated span from being empty.
    const auto first = static_cast<int>(static_cast<std::int64_t>(i) * source / count);
    const auto next = static_cast<int>((static_cast<std::int64_t>(i) + 1) * source / count);
    spans[static_cast<std::size_t>(i)] = {first, std::max(first + 1, next)};
  }
  return spans;
}

TDibStretcher::TDibStretcher(const TDib& source, int width, int height, TStretchMode mode)
    : source_(source),
      width_(width),
      mode_(mode),
      columns_(Spans(source.Width(), width)),
      rows_(Spans(source.Height(), height)),
      last_(static_cast<std::size_t>(width)) {
  // When no span holds more than one pixel, the AND has nothing to combine, so Row() can take the
  // nearest-pixel path in either mode.
  auto combines = [](const TSpan& s) { return s.End - s.First > 1; };
  dropsAny_ = std::any_of(columns_.begin(), columns_.end(), combines) ||
              std::any_of(rows_.begin(), rows_.end(), combines);
}

void TDibStretcher::Row(int y, std::uint32_t* out) {
  const TSpan& rows = rows_[static_cast<std::size_t>(y)];
  // lastRows_ starts at {-1, -1}, which equals no real span, so the first call always computes its
  // row.
  if (rows == lastRows_) {
    std::copy(last_.begin(), last_.end(), out);
    return;
  }
  if (mode_ == TStretchMode::ColorOnColor || !dropsAny_)
    NearestRow(rows.First, out);
  else if (source_.BitsPerPixel() == 1)
    MonochromeAndRow(rows, out);
  else
    ColourAndRow(rows, out);
  std::copy(out, out + width_, last_.begin());
  lastRows_ = rows;
}

void TDibStretcher::NearestRow(int sourceRow, std::uint32_t* out) const {
  // 24-bit pixels are read straight from the scan line, stored blue, green, red.
  if (source_.BitsPerPixel() == 24) {
    const std::uint8_t* row = source_.ScanLine(sourceRow);
    for (int x = 0; x < width_; ++x) {
      const std::uint8_t* p = row + 3 * columns_[static_cast<std::size_t>(x)].First;
      out[x] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    return;
  }
  for (int x = 0; x < width_; ++x)
    out[x] = source_.PixelARGB(columns_[static_cast<std::size_t>(x)].First, sourceRow) | 0xFF000000u;
}

// Two colours only: a destination pixel is the AND of the colours its block
// holds, so only which of the two occur matters. The block's rows are folded
// into one row of "all set" and one of "any set" bits, byte by byte.
void TDibStretcher::MonochromeAndRow(const TSpan& rows, std::uint32_t* out) {
  const std::size_t rowBytes = source_.RowBytes();
  allBits_.assign(rowBytes, 0xFF);
  anyBits_.assign(rowBytes, 0);
  for (int sy = rows.First; sy < rows.End; ++sy) {
    const std::uint8_t* row = source_.ScanLine(sy);
    for (std::size_t i = 0; i < rowBytes; ++i) {
      allBits_[i] &= row[i];
      anyBits_[i] |= row[i];
    }
  }
  const std::vector<TRGBQuad>& table = source_.Palette;
  const std::uint32_t zero = table.size() > 0 ? Argb(table[0]) : 0xFF000000u;
  const std::uint32_t one = table.size() > 1 ? Argb(table[1]) : 0xFF000000u;
  for (int x = 0; x < width_; ++x) {
    const TSpan& columns = columns_[static_cast<std::size_t>(x)];
    // A clear bit in the "all set" row means some pixel of that column was 0; a set bit in the
    // "any set" row means some pixel was 1.
    const bool hasZero = AnyBitDiffers(allBits_.data(), columns.First, columns.End, 0xFF);
    const bool hasOne = AnyBitDiffers(anyBits_.data(), columns.First, columns.End, 0x00);
    out[x] = hasZero ? (hasOne ? zero & one : zero) : one;
  }
}

void TDibStretcher::ColourAndRow(const TSpan& rows, std::uint32_t* out) {
  converted_.resize(static_cast<std::size_t>(source_.Width()));
  // All ones leaves the other operand of an AND unchanged, so the first source pixel passes
  // through intact.
  std::fill(out, out + width_, 0xFFFFFFFFu);
  for (int sy = rows.First; sy < rows.End; ++sy) {
    source_.RowToARGB(sy, converted_.data());
    for (int x = 0; x < width_; ++x) {
      const TSpan& columns = columns_[static_cast<std::size_t>(x)];
      for (int sx = columns.First; sx < columns.End; ++sx) out[x] &= converted_[static_cast<std::size_t>(sx)];
    }
  }
  for (int x = 0; x < width_; ++x) out[x] |= 0xFF000000u;
}

}  // namespace vcl
