/*
 * Reads the text form of a window description into a tree of objects with properties. The parser
 * goes line by line and keeps a stack of the objects not yet closed: "object" pushes one, "end"
 * pops it, and a "name = value" line belongs to the innermost. A value's first character decides
 * its kind. Broken input raises EReadError with the line number.
 */
#include "platform/vcl/FormDescription.h"

#include <cctype>
#include <sstream>

#include "platform/system/Exceptions.h"

namespace vcl {

namespace {

[[noreturn]] void Malformed(int line) {
  throw EReadError("Invalid window description at line " + std::to_string(line));
}

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Reads a 'quoted' string at `pos` ('' stands for one quote); moves pos past it.
std::string ReadQuoted(const std::string& s, std::size_t& pos, int line) {
  if (pos >= s.size() || s[pos] != '\'') Malformed(line);
  std::string out;
  for (++pos; pos < s.size(); ++pos) {
    if (s[pos] == '\'') {
      // A doubled quote yields one and reading goes on, so 'it''s' gives it's; a single one ends
      // the string.
      if (pos + 1 < s.size() && s[pos + 1] == '\'') {
        out += '\'';
        ++pos;
      } else {
        ++pos;
        return out;
      }
    } else {
      out += s[pos];
    }
  }
  Malformed(line);
}

TDescribedObject::TValue ParseValue(const std::string& text, int line) {
  using K = TDescribedObject::TValue::TKind;
  TDescribedObject::TValue v{K::Identifier};
  if (text.empty()) Malformed(line);
  if (text[0] == '\'') {
    std::size_t pos = 0;
    v.Kind = K::String;
    v.Text = ReadQuoted(text, pos, line);
    if (pos != text.size()) Malformed(line);
  } else if (text[0] == '(') {
    v.Kind = K::StringList;
    std::size_t pos = 1;
    for (;;) {
      while (pos < text.size() && text[pos] == ' ') ++pos;
      if (pos < text.size() && text[pos] == ')') break;
      // A list without its closing bracket ends here too, since ReadQuoted throws when no quote
      // follows.
      v.List.push_back(ReadQuoted(text, pos, line));
    }
  } else if (text[0] == '@') {
    v.Kind = K::Resource;
    v.Text = text.substr(1);
  } else if (text[0] == '-' || std::isdigit(static_cast<unsigned char>(text[0]))) {
    v.Kind = K::Integer;
    try {
      // A lone "-" or a number too big for long long throws, and is reported like other malformed
      // lines.
      v.Integer = std::stoll(text);
    } catch (const std::exception&) {
      Malformed(line);
    }
  } else {
    v.Text = text;
  }
  return v;
}

}  // namespace

// When a property is given twice, the first one wins; null means it is absent.
const TDescribedObject::TValue* TDescribedObject::Find(const std::string& property) const {
  for (const auto& [name, value] : Properties)
    if (name == property) return &value;
  return nullptr;
}

std::unique_ptr<TDescribedObject> ParseFormDescription(const std::string& text) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  std::unique_ptr<TDescribedObject> root;
  std::vector<TDescribedObject*> open;
  while (std::getline(in, raw)) {
    ++line;
    std::string s = Trim(raw);
    if (s.empty() || s[0] == '#') continue;
    if (s.rfind("object ", 0) == 0) {
      std::size_t colon = s.find(':');
      if (colon == std::string::npos) Malformed(line);
      auto obj = std::make_unique<TDescribedObject>();
      obj->Name = Trim(s.substr(7, colon - 7));
      obj->ClassName = Trim(s.substr(colon + 1));
      // Taken before obj is moved into the tree, which owns the object from then on; the stack
      // only points to it.
      TDescribedObject* raw_obj = obj.get();
      if (open.empty()) {
        if (root) Malformed(line);
        root = std::move(obj);
      } else {
        open.back()->Children.push_back(std::move(obj));
      }
      open.push_back(raw_obj);
    } else if (s == "end") {
      if (open.empty()) Malformed(line);
      open.pop_back();
    } else {
      // Only the first "=" splits the line, so a quoted value may contain more of them.
      std::size_t eq = s.find('=');
      if (eq == std::string::npos || open.empty()) Malformed(line);
      open.back()->Properties.emplace_back(Trim(s.substr(0, eq)), ParseValue(Trim(s.substr(eq + 1)), line));
    }
  }
  // Text without any object, or with one still open at its end, is refused.
  if (!root || !open.empty()) Malformed(line);
  return root;
}

}  // namespace vcl
