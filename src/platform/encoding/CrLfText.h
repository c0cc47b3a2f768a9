#pragma once
// Line breaks of every kind made CR LF: a CR LF pair stays, a lone LF and a
// lone CR each become CR LF. The whole-text load does it to a file's bytes,
// the text pane to pasted text.
//
// Two passes: the first finds every break (and so how much the text grows),
// the second widens the text in place from its end backwards, moving each run
// between breaks once; the write position never falls behind the read
// position. The breaks found become the offsets of the text's line feeds,
// which the pane keeps, so no pass over the text looks for them again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/memory/BigBuffer.h"
#include "platform/memory/BigVector.h"

namespace vcl {

// How a lead byte of a double-byte code page treats the byte after it.
enum class TLeadByteRule {
  NoLeadBytes,   // single-byte code pages and UTF-8, whose sequences hold no CR or LF
  TakesAnyByte,  // the next byte goes with the lead byte whatever it is: never a break
  TakesNoBreak,  // the next byte goes with it unless it is a CR, an LF or a NUL
};

enum class TNulRule {
  Kept,      // a NUL is a byte like any other
  EndsText,  // the text ends before its first NUL
};

// The longest text these take: what a signed 32-bit length counts.
inline constexpr std::size_t MaxCrLfText = 0x7FFFFFFF;

// A text with CR LF line breaks only, and the offset of each of its line feeds.
struct TCrLfText {
  TBigBuffer Bytes;
  TBigVector<std::uint32_t> LineFeeds;
};

// Where the breaks of a text stand: the first pass.
struct TLineBreakScan {
  std::size_t Length = 0;  // the bytes taken: all, or those before the first NUL
  std::size_t Added = 0;   // what widening adds: a byte for every lone break
  // In order, the offset of every LF (of a pair, a lone one, or the second
  // byte of a character) and of every lone CR, with LoneBreak set for a lone
  // CR or LF.
  TBigVector<std::uint32_t> Breaks;
};
inline constexpr std::uint32_t LoneBreak = 0x80000000u;

// The first pass over up to MaxCrLfText bytes; a longer text raises std::bad_alloc.
TLineBreakScan ScanLineBreaks(const char* text, std::size_t size, TLeadByteRule leads, TNulRule nul);

// The second pass: widens text[0, scan.Length) in place into
// text[0, scan.Length + scan.Added), which must be writable; afterwards
// scan.Breaks holds the offset of every line feed.
void WidenLineBreaks(char* text, TLineBreakScan& scan);

// Both passes over bytes held in a big buffer, which must have room for the
// widened text (twice the bytes is always enough).
TCrLfText NormaliseLineBreaks(TBigBuffer bytes, TLeadByteRule leads, TNulRule nul);
// Both passes over bytes held elsewhere, into a string.
std::string NormaliseLineBreaks(std::string_view bytes, TLeadByteRule leads, TNulRule nul);

}  // namespace vcl
