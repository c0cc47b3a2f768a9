#include "text/ReverseLine.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/ByteScan.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

namespace vcl {

namespace {

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence that starts at s[0] (a byte >= 0x80), or 0
// when these bytes form none: no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut short.
std::size_t ValidSequenceLength(const std::uint8_t* s, std::size_t left) {
  std::uint8_t b = s[0];
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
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
    return 0;  // a continuation byte, C0, C1 or F5..FF
  }
  if (left < length || s[1] < low || s[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!IsContinuation(s[i])) return 0;
  return length;
}

// Fills out[0, size) with the characters of `in` in reverse order.
void ReverseUtf8(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  std::uint8_t* o = out + size;  // the next unit goes just before this
  std::size_t i = 0;
  while (i < size) {
    // ASCII is the common case: sixteen such bytes reverse as one block.
    if (i + 16 <= size && bytescan::IsAscii16(in + i)) {
      o -= 16;
      bytescan::Reverse16(in + i, o);
      i += 16;
      continue;
    }
    if (in[i] < 0x80) {
      *--o = in[i++];
      continue;
    }
    std::size_t length = ValidSequenceLength(in + i, size - i);
    if (length == 0) length = 1;  // a stray byte moves by itself
    o -= length;
    std::memcpy(o, in + i, length);
    i += length;
  }
}

}  // namespace

void ReverseLineInto(std::string_view line, std::string& reversed) {
  try {
    reversed.resize(line.size());
  } catch (const std::bad_alloc&) {
    OutOfMemoryError();
  } catch (const std::length_error&) {
    OutOfMemoryError();
  }
  if (line.empty()) return;
  if (CurrentCodePage().Kind == TCodePageKind::Utf8) {
    ReverseUtf8(reinterpret_cast<const std::uint8_t*>(line.data()), line.size(),
                reinterpret_cast<std::uint8_t*>(reversed.data()));
  } else {
    bytescan::ReverseCopy(reinterpret_cast<const std::uint8_t*>(line.data()), line.size(),
                          reinterpret_cast<std::uint8_t*>(reversed.data()));
  }
}

std::string ReverseLine(std::string_view line) {
  std::string reversed;
  ReverseLineInto(line, reversed);
  return reversed;
}

}  // namespace vcl
