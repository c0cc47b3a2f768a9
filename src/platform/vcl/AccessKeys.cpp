/*
 * Marks menu captions with access keys. Going in list order, a caption gets "&" before its first
 * ASCII letter or digit that no earlier caption took, and stays as it is when none is free.
 */
#include <set>

#include "platform/vcl/Menus.h"

namespace vcl {

std::vector<std::string> AssignAccessKeys(const std::vector<std::string>& captions) {
  static const std::string keys = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::set<char> taken;
  std::vector<std::string> result;
  for (const std::string& caption : captions) {
    std::string marked = caption;
    if (!caption.empty() && caption != "-") {
      // Only single bytes count: a UTF-8 letter such as "ś" is never a key.
      for (std::size_t i = 0; i < caption.size(); ++i) {
        char c = caption[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        // After "Save" has taken S, "Select" falls through to its e and becomes "S&elect".
        if (static_cast<unsigned char>(c) < 0x80 && keys.find(c) != std::string::npos && !taken.count(c)) {
          taken.insert(c);
          marked.insert(i, "&");
          break;
        }
      }
    }
    result.push_back(std::move(marked));
  }
  return result;
}

}  // namespace vcl
