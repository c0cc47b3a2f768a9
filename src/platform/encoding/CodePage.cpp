#include "platform/encoding/CodePage.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cctype>

namespace vcl {

namespace {

TCodePage g_codePage{"WINDOWS-1252", TCodePageKind::SingleByte};
// Lead-byte table of the code page in force, settled once when it is set:
// the whole-text load asks for every byte.
bool g_leadBytes[256] = {};

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

TCodePageKind KindOf(const std::string& name) {
  std::string n = Upper(name);
  if (n == "UTF-8" || n == "UTF8") return TCodePageKind::Utf8;
  for (const char* dbcs : {"SHIFT_JIS", "SJIS", "CP932", "GBK", "CP936", "GB2312", "EUC-KR", "UHC",
                           "CP949", "BIG5", "CP950", "BIG5-HKSCS", "GB18030"})
    if (n == dbcs) return TCodePageKind::DoubleByte;
  return TCodePageKind::SingleByte;
}

// Lead-byte ranges of the double-byte code pages.
bool IsLeadIn(const std::string& upperName, std::uint8_t b) {
  if (upperName == "SHIFT_JIS" || upperName == "SJIS" || upperName == "CP932")
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;  // GBK, UHC, Big5
}

// One conversion with iconv; invalid input bytes become `replacement`.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    std::size_t invalidUnit) {
  std::string out;
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  out.reserve(in.size() + in.size() / 2 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char buffer[4096];
  while (srcLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    std::size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, dst - buffer);
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut at the end): replace one unit and go on.
      out.append(replacement);
      std::size_t skip = std::min(invalidUnit, srcLeft);
      src += skip;
      srcLeft -= skip;
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  ::iconv_close(cd);
  return out;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

const TCodePage& CurrentCodePage() { return g_codePage; }

void SetCodePage(const std::string& iconvName) {
  g_codePage.Name = iconvName;
  g_codePage.Kind = KindOf(iconvName);
  const std::string upper = Upper(iconvName);
  for (int b = 0; b < 256; ++b)
    g_leadBytes[b] = g_codePage.Kind == TCodePageKind::DoubleByte && IsLeadIn(upper, static_cast<std::uint8_t>(b));
}

void SetCodePageFromLocale() {
  const char* name = ::nl_langinfo(CODESET);
  std::string n = name ? name : "";
  // The plain C/POSIX locale reports ASCII; it counts as Windows-1252.
  if (n.empty() || n == "ANSI_X3.4-1968" || n == "ASCII" || n == "US-ASCII") n = "WINDOWS-1252";
  SetCodePage(n);
}

bool IsDBCSLeadByte(std::uint8_t byte) { return g_leadBytes[byte]; }

std::string AnsiToUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  if (g_codePage.Kind == TCodePageKind::Utf8)
    return Convert("UTF-8", "UTF-8", bytes, "\xEF\xBF\xBD", 1);
  return Convert("UTF-8", g_codePage.Name.c_str(), bytes, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToAnsi(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (g_codePage.Kind == TCodePageKind::Utf8) return std::string(utf8);
  return Convert(g_codePage.Name.c_str(), "UTF-8", utf8, "?", 1);
}

std::string AnsiLowerCase(std::string_view bytes) {
  std::string out(bytes);
  if (g_codePage.Kind == TCodePageKind::SingleByte) {
    // Windows-1252 and the ISO-8859 sets put capitals at C0-DE (but D7) and
    // Š Œ Ž Ÿ at 8A 8C 8E 9F.
    for (auto& ch : out) {
      auto c = static_cast<unsigned char>(ch);
      if (c >= 'A' && c <= 'Z') ch = static_cast<char>(c + 32);
      else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) ch = static_cast<char>(c + 32);
      else if (c == 0x8A || c == 0x8C || c == 0x8E) ch = static_cast<char>(c + 16);
      else if (c == 0x9F) ch = static_cast<char>(0xFF);
    }
    return out;
  }
  // Multi-byte code pages: ASCII letters only, skipping the trail byte of a pair.
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (IsDBCSLeadByte(c)) { ++i; continue; }
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
  }
  return out;
}

std::string LocaleToUtf8(const char* text) {
  std::string_view s(text ? text : "");
  const char* codeset = ::nl_langinfo(CODESET);
  if (IsAscii(s) || (codeset && (std::strcmp(codeset, "UTF-8") == 0))) return std::string(s);
  return Convert("UTF-8", codeset, s, "\xEF\xBF\xBD", 1);
}

}  // namespace vcl
