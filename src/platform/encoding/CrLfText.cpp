#include "platform/encoding/CrLfText.h"

#include <bit>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/encoding/CodePage.h"

namespace vcl {

namespace {

// Bit i of each mask: whether byte i of a 64-byte block is an LF, a CR, a NUL.
struct TBlockMasks {
  std::uint64_t Lf = 0, Cr = 0, Nul = 0;
};

TBlockMasks MasksOf(const char* block) {
  TBlockMasks m;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128();
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const int shift = 16 * part;
    m.Lf |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))} << shift;
    m.Cr |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))} << shift;
    m.Nul |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul)))} << shift;
  }
#else
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (block[i] == '\n') m.Lf |= bit;
    if (block[i] == '\r') m.Cr |= bit;
    if (block[i] == '\0') m.Nul |= bit;
  }
#endif
  return m;
}

void Record(TLineBreakScan& scan, std::size_t at, bool lone) {
  scan.Breaks.push_back(static_cast<std::uint32_t>(at) | (lone ? LoneBreak : 0));
  scan.Added += lone;
}

// No lead bytes: 64 bytes at a time, breaks taken from the blocks' masks.
void ScanSingleByte(const char* text, TNulRule nul, TLineBreakScan& scan) {
  std::size_t& length = scan.Length;
  // A CR that ends a block is a break of its own unless the next block starts
  // with an LF: it waits for that block.
  bool crWaiting = false;
  char last[64];
  for (std::size_t at = 0; at < length; at += 64) {
    const char* block = text + at;
    std::uint64_t valid = ~std::uint64_t{0};
    if (length - at < 64) {
      std::memset(last, 0, sizeof last);
      std::memcpy(last, block, length - at);
      block = last;
      valid = (std::uint64_t{1} << (length - at)) - 1;
    }
    const TBlockMasks m = MasksOf(block);
    std::uint64_t lf = m.Lf & valid, cr = m.Cr & valid;
    if (nul == TNulRule::EndsText) {
      if (const std::uint64_t nuls = m.Nul & valid) {
        const int end = std::countr_zero(nuls);
        const std::uint64_t before = (std::uint64_t{1} << end) - 1;
        lf &= before;
        cr &= before;
        length = at + static_cast<std::size_t>(end);
      }
    }
    if (crWaiting && !(lf & 1)) Record(scan, at - 1, true);
    const std::uint64_t afterCr = (cr << 1) | (crWaiting ? 1 : 0);
    const std::uint64_t lastBit = std::uint64_t{1} << 63;
    const std::uint64_t loneCr = cr & ~(lf >> 1) & ~lastBit;
    crWaiting = (cr & lastBit) != 0;
    for (std::uint64_t breaks = lf | loneCr; breaks != 0; breaks &= breaks - 1) {
      const int i = std::countr_zero(breaks);
      const std::uint64_t bit = std::uint64_t{1} << i;
      Record(scan, at + static_cast<std::size_t>(i), !(lf & bit) || !(afterCr & bit));
    }
  }
  if (crWaiting) Record(scan, length - 1, true);
}

// Lead bytes: a byte at a time, each lead byte taking the next one along as
// the rule says.
void ScanDoubleByte(const char* text, TLeadByteRule leads, TLineBreakScan& scan) {
  bool lead[256];
  for (int b = 0; b < 256; ++b) lead[b] = IsDBCSLeadByte(static_cast<std::uint8_t>(b));
  const std::size_t length = scan.Length;
  for (std::size_t i = 0; i < length;) {
    const char c = text[i];
    if (lead[static_cast<unsigned char>(c)] && i + 1 < length) {
      const char next = text[i + 1];
      if (leads == TLeadByteRule::TakesAnyByte || (next != '\r' && next != '\n' && next != '\0')) {
        if (next == '\n') Record(scan, i + 1, false);  // no break, but the pane's lines end at it
        i += 2;
        continue;
      }
    }
    if (c == '\r' && i + 1 < length && text[i + 1] == '\n') {
      Record(scan, i + 1, false);
      i += 2;
      continue;
    }
    if (c == '\r' || c == '\n') Record(scan, i, true);
    ++i;
  }
}

}  // namespace

TLineBreakScan ScanLineBreaks(const char* text, std::size_t size, TLeadByteRule leads, TNulRule nul) {
  if (size > MaxCrLfText) throw std::bad_alloc();
  TLineBreakScan scan;
  scan.Breaks = TBigVector<std::uint32_t>(size);
  scan.Length = size;
  if (leads == TLeadByteRule::NoLeadBytes) {
    ScanSingleByte(text, nul, scan);
    return scan;
  }
  if (nul == TNulRule::EndsText && size > 0) {  // an empty text may come as a null pointer
    if (const void* at = std::memchr(text, '\0', size)) scan.Length = static_cast<const char*>(at) - text;
  }
  ScanDoubleByte(text, leads, scan);
  return scan;
}

void WidenLineBreaks(char* text, TLineBreakScan& scan) {
  std::size_t read = scan.Length;         // bytes [0, read) are still to be placed
  std::size_t write = read + scan.Added;  // and end at `write`
  std::uint32_t* breaks = scan.Breaks.data();
  // Below the first lone break nothing moves, and the offsets are the LFs'.
  for (std::size_t k = scan.Breaks.size(); k-- > 0 && write > read;) {
    const std::size_t at = breaks[k] & ~LoneBreak;
    if (!(breaks[k] & LoneBreak)) {
      // An LF that stays: it moves with its run, as far as the run does.
      breaks[k] = static_cast<std::uint32_t>(at + (write - read));
      continue;
    }
    const std::size_t run = read - (at + 1);
    write -= run;
    std::memmove(text + write, text + at + 1, run);
    write -= 2;
    text[write] = '\r';
    text[write + 1] = '\n';
    breaks[k] = static_cast<std::uint32_t>(write + 1);
    read = at;
  }
}

TCrLfText NormaliseLineBreaks(TBigBuffer bytes, TLeadByteRule leads, TNulRule nul) {
  TLineBreakScan scan = ScanLineBreaks(bytes.Data(), bytes.Size(), leads, nul);
  bytes.Resize(scan.Length + scan.Added);
  WidenLineBreaks(bytes.Data(), scan);
  return {std::move(bytes), std::move(scan.Breaks)};
}

std::string NormaliseLineBreaks(std::string_view bytes, TLeadByteRule leads, TNulRule nul) {
  TLineBreakScan scan = ScanLineBreaks(bytes.data(), bytes.size(), leads, nul);
  std::string out(scan.Length + scan.Added, '\0');
  if (scan.Length) std::memcpy(out.data(), bytes.data(), scan.Length);
  WidenLineBreaks(out.data(), scan);
  return out;
}

}  // namespace vcl
