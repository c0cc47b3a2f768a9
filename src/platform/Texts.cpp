// Texts of the application object that need no window.
#include <cstdio>

#include "platform/Forms.h"

namespace vcl {

std::string TitleFromExeName(const std::string& exeName) {
  std::string name = exeName.substr(exeName.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  // Lower-case every character after the first (UTF-8: ASCII letters and the
  // two-byte Latin capitals are the ones a file name carries in practice).
  std::string out;
  std::size_t i = 0;
  auto firstLen = [&](std::size_t at) -> std::size_t {
    unsigned char c = static_cast<unsigned char>(name[at]);
    if (c < 0x80) return 1;
    if ((c >> 5) == 6) return 2;
    if ((c >> 4) == 14) return 3;
    return 4;
  };
  if (!name.empty()) {
    std::size_t n = std::min(firstLen(0), name.size());
    out = name.substr(0, n);
    i = n;
  }
  for (; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    out += static_cast<char>(c);
  }
  return out;
}

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::string ApplicationErrorText(const std::string& className, const std::string& module,
                                 const void* address, const std::string& message) {
  char where[32];
  std::snprintf(where, sizeof where, "%08zX", reinterpret_cast<std::size_t>(address));
  std::string text = "Exception " + className + " in module " + module + " at " + where + ".\n" + message;
  if (message.empty() || message.back() != '.') text += ".";
  return text;
}

}  // namespace vcl
