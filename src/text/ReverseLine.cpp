#include "text/ReverseLine.h"

#include <cstdint>
#include <cstring>

#include "platform/encoding/ByteScan.h"
#include "platform/encoding/CodePage.h"
#include "platform/encoding/Utf8.h"

namespace vcl {

namespace {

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
    std::size_t length = Utf8SequenceLength(in + i, size - i);
    if (length == 0) length = 1;  // a stray byte moves by itself
    o -= length;
    std::memcpy(o, in + i, length);
    i += length;
  }
}

}  // namespace

void ReverseLineInto(std::string_view line, std::string& reversed) {
  reversed.resize(line.size());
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
