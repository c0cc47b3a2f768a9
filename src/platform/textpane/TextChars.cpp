/*
 * Splits text in the current code page into characters, turns them into UTF-16 with a byte offset
 * for each unit, and finds character boundaries in a document. Refresh copies the code page's
 * kind, lead bytes and ASCII behaviour into members that the other methods rely on, so it must run
 * before them and again after the code page changes. CharLength decides where a character ends,
 * for decoding and stepping alike. Going backwards in double-byte text means finding an earlier
 * boundary and walking forward from it.
 */
#include "platform/textpane/TextChars.h"

#include <algorithm>

#include "platform/encoding/Utf8.h"
#include "platform/textpane/TextDocument.h"

namespace vcl {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The one code point that a UTF-8 text holds, or U+FFFD when it holds another number.
char32_t SingleCodePoint(const std::string& utf8) {
  auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  std::size_t n = utf8.size();
  if (n == 1 && p[0] < 0x80) return p[0];
  // The lead byte must agree with the length, so C3 A9 gives (3 << 6) | 0x29 = U+00E9, while two
  // characters such as "ab" fall through to U+FFFD.
  if (n == 2 && (p[0] & 0xE0) == 0xC0) return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  if (n == 3 && (p[0] & 0xF0) == 0xE0) return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  if (n == 4 && (p[0] & 0xF8) == 0xF0)
    return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
  return Replacement;
}

// Bytes scanned back at most to find a sure boundary in double-byte text.
constexpr std::size_t BoundaryScanLimit = 4096;

}  // namespace

void TCharDecoder::Refresh() {
  const TCodePage& cp = CurrentCodePage();
  if (ready_ && cp.Name == name_) return;
  ready_ = true;
  ++generation_;
  name_ = cp.Name;
  kind_ = cp.Kind;
  pairs_.clear();
  std::fill(std::begin(singles_), std::end(singles_), char32_t{0});
  for (int b = 0; b < 256; ++b) leads_[b] = IsDBCSLeadByte(static_cast<std::uint8_t>(b));
  std::string ascii;
  for (int b = 1; b < 0x80; ++b) ascii.push_back(static_cast<char>(b));
  // Lets Decode copy ASCII bytes straight through, which holds only if the code page maps each of
  // 1 to 0x7F to itself.
  asciiSame_ = kind_ == TCodePageKind::Utf8 || AnsiToUtf8(ascii) == ascii;
}

std::size_t TCharDecoder::CharLength(const unsigned char* p, std::size_t avail) const {
  switch (kind_) {
    case TCodePageKind::Utf8: {
      // A byte that starts no valid sequence is a character of its own.
      const std::size_t length = Utf8SequenceLength(p, avail);
      return length ? length : 1;
    }
    case TCodePageKind::DoubleByte:
      // A line break is never the second byte of a character.
      return leads_[p[0]] && avail >= 2 && p[1] != '\r' && p[1] != '\n' ? 2 : 1;
    case TCodePageKind::SingleByte: break;
  }
  return 1;
}

char32_t TCharDecoder::DecodeOne(const unsigned char* p, std::size_t length) {
  if (kind_ == TCodePageKind::Utf8) {
    switch (length) {
      case 1: return p[0] < 0x80 ? p[0] : Replacement;
      case 2: return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      case 3: return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      default:
        return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    }
  }
  if (length == 2) {
    std::uint32_t key = (std::uint32_t{p[0]} << 8) | p[1];
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    char32_t cp = SingleCodePoint(AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(p), 2)));
    pairs_.emplace(key, cp);
    return cp;
  }
  char32_t& known = singles_[p[0]];
  if (known == 0) {
    known = leads_[p[0]] ? Replacement
                         : SingleCodePoint(AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(p), 1)));
    // 0 marks a byte not looked up yet, so one that decodes to 0 is kept as U+FFFD.
    if (known == 0) known = Replacement;
  }
  return known;
}

void TCharDecoder::Decode(std::string_view bytes, std::u16string& text, std::vector<std::uint32_t>& offsets) {
  text.clear();
  offsets.clear();
  text.reserve(bytes.size());
  offsets.reserve(bytes.size() + 1);
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80 && asciiSame_) {
      // The common case: plain ASCII needs no conversion at all.
      do {
        text.push_back(static_cast<char16_t>(p[i]));
        offsets.push_back(static_cast<std::uint32_t>(i));
        ++i;
      } while (i < n && p[i] < 0x80);
      continue;
    }
    std::size_t length = CharLength(p + i, n - i);
    char32_t cp = DecodeOne(p + i, length);
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and
      // lower bits 0x200 give DE00. Both halves get the offset of the same character.
      cp -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      offsets.push_back(static_cast<std::uint32_t>(i));
      text.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
      offsets.push_back(static_cast<std::uint32_t>(i));
    } else {
      text.push_back(static_cast<char16_t>(cp));
      offsets.push_back(static_cast<std::uint32_t>(i));
    }
    i += length;
  }
  // The closing offset lets units a up to b be mapped to bytes offsets[a] up to offsets[b] even
  // when b is the end of the text.
  offsets.push_back(static_cast<std::uint32_t>(n));
}

std::size_t TCharDecoder::NextCharPos(const TTextDocument& doc, std::size_t pos) const {
  if (pos >= doc.Length()) return doc.Length();
  std::string bytes = doc.Read(pos, 4);
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (p[0] == '\r' && bytes.size() >= 2 && p[1] == '\n') return pos + 2;
  return pos + CharLength(p, bytes.size());
}

std::size_t TCharDecoder::SafeBoundaryBefore(const TTextDocument& doc, std::size_t pos) const {
  // In the double-byte code pages a byte below 0x40 is never the second byte
  // of a pair, so the position after it starts a character.
  std::size_t from = pos > BoundaryScanLimit ? pos - BoundaryScanLimit : 0;
  std::string bytes = doc.Read(from, pos - from);
  for (std::size_t i = bytes.size(); i > 0; --i)
    if (static_cast<unsigned char>(bytes[i - 1]) < 0x40) return from + i;
  return from;
}

std::size_t TCharDecoder::PrevCharPos(const TTextDocument& doc, std::size_t pos) const {
  if (pos == 0) return 0;
  pos = std::min(pos, doc.Length());
  if (pos >= 2 && doc.ByteAt(pos - 1) == '\n' && doc.ByteAt(pos - 2) == '\r') return pos - 2;
  switch (kind_) {
    case TCodePageKind::SingleByte: return pos - 1;
    case TCodePageKind::Utf8: {
      std::size_t from = pos >= 4 ? pos - 4 : 0;
      std::string bytes = doc.Read(from, pos - from);
      auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
      for (std::size_t i = bytes.size(); i-- > 0;) {
        if (!IsUtf8Continuation(p[i]) || i == 0) {
          // The character found must end exactly at pos. For "a" E2 82 AC and pos 4, the scan
          // stops at E2 with i = 1, and 1 + 3 = 4, so 1 is returned. Where the lengths disagree,
          // the last byte counts as a character of its own.
          if (i + CharLength(p + i, bytes.size() - i) == bytes.size()) return from + i;
          break;
        }
      }
      return pos - 1;
    }
    case TCodePageKind::DoubleByte: break;
  }
  // Searching from pos - 1 keeps the boundary below pos: a byte under 0x40 just before pos would
  // otherwise give pos itself, and the step back would go nowhere.
  std::size_t at = SafeBoundaryBefore(doc, pos - 1);
  std::string bytes = doc.Read(at, pos - at);
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t last = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    last = i;
    i += CharLength(p + i, bytes.size() - i);
  }
  return at + last;
}

std::size_t TCharDecoder::BoundaryAtOrAfter(const TTextDocument& doc, std::size_t pos) const {
  if (pos == 0 || pos >= doc.Length() || kind_ == TCodePageKind::SingleByte) return pos;
  if (kind_ == TCodePageKind::Utf8) {
    // A UTF-8 character has at most three continuation bytes, so a longer run of them is not
    // skipped whole.
    std::size_t end = std::min(doc.Length(), pos + 3);
    while (pos < end && IsUtf8Continuation(static_cast<unsigned char>(doc.ByteAt(pos)))) ++pos;
    return pos;
  }
  std::size_t at = SafeBoundaryBefore(doc, pos);
  // Reading past pos lets CharLength see the second byte of a pair that starts at pos - 1. With at
  // 10, pos 13 and pairs at 10 and 12, the walk goes 10, 12, 14 and returns 14.
  std::string bytes = doc.Read(at, pos - at + 2);
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  while (at + i < pos) i += CharLength(p + i, bytes.size() - i);
  return at + i;
}

}  // namespace vcl
