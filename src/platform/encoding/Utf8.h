#pragma once
// UTF-8 sequences as the program tells them apart: what the pane shows as one
// character and what the reversed load keeps in order.
#include <cstddef>
#include <cstdint>

namespace vcl {

inline bool IsUtf8Continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The length (1 to 4) of the valid sequence that starts at p[0], of the
// `avail` bytes there (at least 1), or 0 where they form none: a
// continuation byte, C0, C1 or F5..FF, an overlong form, a surrogate, a value
// above U+10FFFF, or a sequence cut short.
inline std::size_t Utf8SequenceLength(const std::uint8_t* p, std::size_t avail) {
  const std::uint8_t b = p[0];
  if (b < 0x80) return 1;
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;        // overlong
    else if (b == 0xED) high = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;        // overlong
    else if (b == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (avail < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!IsUtf8Continuation(p[i])) return 0;
  return length;
}

// Writes the UTF-8 form of code point c (below 0x110000, no surrogate) to
// out; returns its length, 1 to 4.
inline std::size_t EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace vcl
