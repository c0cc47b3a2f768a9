// Texts of the application object that need no window.
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string_view>

#include "platform/vcl/Forms.h"

namespace vcl {

namespace {

// Characters as the C library's locale reads them (set from the environment at
// start); a byte it cannot read stands for itself.
template <typename Each>
void ForEachCharacter(std::string_view bytes, Each each) {
  std::mbstate_t state{};
  for (std::size_t i = 0; i < bytes.size();) {
    wchar_t wide = 0;
    std::size_t n = std::mbrtowc(&wide, bytes.data() + i, bytes.size() - i, &state);
    // A NUL gives 0 and would stall the loop, so like an unreadable or cut-off sequence it passes
    // as one byte with no character; the state is reset because a failed conversion leaves it
    // unusable.
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
      state = {};
      n = 1;
      each(bytes.substr(i, 1), std::optional<wchar_t>{});
    } else {
      each(bytes.substr(i, n), std::optional<wchar_t>{wide});
    }
    i += n;
  }
}

}  // namespace

std::string TitleFromExeName(const std::string& exeName) {
  std::string_view name(exeName);
  // Without a "/" the search gives npos, and adding 1 wraps to 0, which keeps the whole name.
  name = name.substr(name.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  std::string out;
  bool first = true;
  ForEachCharacter(name, [&](std::string_view bytes, std::optional<wchar_t> character) {
    // "/usr/bin/FooBAR.bin" is cut to "FooBAR" and becomes "Foobar".
    if (first || !character) {
      out += bytes;
    } else {
      char lowered[MB_LEN_MAX];
      std::mbstate_t state{};
      std::size_t n = std::wcrtomb(lowered, static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*character))), &state);
      // A lower-case form the locale cannot encode leaves the original bytes.
      if (n == static_cast<std::size_t>(-1)) out += bytes;
      else out.append(lowered, n);
    }
    first = false;
  });
  return out;
}

std::string ErrorBoxText(const std::string& message) {
  // Compared unsigned, so a message ending in a UTF-8 byte from 0x80 up gets its full stop too;
  // "Done!" stays, as "!" sorts below ".".
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::string ApplicationErrorText(const std::string& className, const std::string& module,
                                 const void* address, const std::string& message) {
  char where[32];
  // Padded to at least eight upper-case hex digits: 0x4A10 gives "00004A10".
  std::snprintf(where, sizeof where, "%08zX", reinterpret_cast<std::size_t>(address));
  std::string text = "Exception " + className + " in module " + module + " at " + where + ".\n" + message;
  // Unlike in ErrorBoxText, "Failed!" becomes "Failed!." and an empty message a lone ".".
  if (message.empty() || message.back() != '.') text += ".";
  return text;
}

}  // namespace vcl
