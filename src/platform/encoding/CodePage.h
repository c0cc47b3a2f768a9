#pragma once
// The code page of text files: the character set of the user's locale (the plain
// C/POSIX locale counts as Windows-1252). Text-file bytes stay bytes; they are
// converted only where the text pane shows them or takes typed text.
#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

enum class TCodePageKind { SingleByte, DoubleByte, Utf8 };

struct TCodePage {
  std::string Name;  // an iconv name: "UTF-8", "WINDOWS-1252", "SHIFT_JIS", ...
  TCodePageKind Kind = TCodePageKind::SingleByte;
};

// The code page in force. Set once from the locale at start; tests set it here.
const TCodePage& CurrentCodePage();
void SetCodePage(const std::string& iconvName);
void SetCodePageFromLocale();

// True for a lead byte of a double-byte code page; never under other code pages.
bool IsDBCSLeadByte(std::uint8_t byte);

// Code-page bytes to UTF-8 for display; a byte that is not valid shows as U+FFFD.
std::string AnsiToUtf8(std::string_view bytes);
// UTF-8 (typed text) to code-page bytes; what the code page cannot hold becomes "?".
std::string Utf8ToAnsi(std::string_view utf8);

// The code page's lower-casing of single-byte letters (A-Z always; further
// letters where the single-byte code page has them).
std::string AnsiLowerCase(std::string_view bytes);

}  // namespace vcl

namespace vcl {
// Text of the C library in the locale's character set (strerror) to UTF-8.
std::string LocaleToUtf8(const char* text);
}  // namespace vcl
