#include "text/LineBreaks.h"

#include <cstring>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"

namespace vcl {

namespace {

// Single-byte code pages: copy runs between breaks with memcpy. Sized in one
// pass so the output is allocated once.
std::string AdjustSingleByte(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  std::size_t extra = 0;
  for (const char* q = p; q < end; ++q) {
    q = static_cast<const char*>(std::memchr(q, '\n', end - q));
    if (!q) break;
    if (q == p || q[-1] != '\r') ++extra;
  }
  for (const char* q = p; q < end; ++q) {
    q = static_cast<const char*>(std::memchr(q, '\r', end - q));
    if (!q) break;
    if (q + 1 == end || q[1] != '\n') ++extra;
  }
  std::string out;
  out.resize(text.size() + extra);
  char* o = out.data();
  // The next CR and LF are each searched for once and kept until passed, so a
  // text of many lone CRs costs no more than one of LFs.
  auto find = [end](const char* from, char c) {
    const void* hit = std::memchr(from, c, end - from);
    return hit ? static_cast<const char*>(hit) : end;
  };
  const char* nextCr = find(p, '\r');
  const char* nextLf = find(p, '\n');
  while (p < end) {
    if (nextCr < p) nextCr = find(p, '\r');
    if (nextLf < p) nextLf = find(p, '\n');
    const char* brk = nextCr < nextLf ? nextCr : nextLf;
    std::memcpy(o, p, brk - p);
    o += brk - p;
    if (brk == end) break;
    *o++ = '\r';
    *o++ = '\n';
    p = (*brk == '\r' && brk + 1 < end && brk[1] == '\n') ? brk + 2 : brk + 1;
  }
  return out;
}

std::string AdjustDoubleByte(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (IsDBCSLeadByte(static_cast<std::uint8_t>(c))) {
      out += c;
      if (i + 1 < text.size()) out += text[++i];
    } else if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string AdjustLineBreaks(std::string_view text, bool doubleByte) {
  try {
    return doubleByte ? AdjustDoubleByte(text) : AdjustSingleByte(text);
  } catch (const std::bad_alloc&) {
    OutOfMemoryError();
  }
}

}  // namespace vcl
