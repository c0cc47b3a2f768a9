#pragma once
// The stored window description: a tree of objects with their properties, in a
// small text format of our own:
//   object Name: TClass
//     Property = 12 | 'text' | Identifier | ('line' 'line') | @resource
//     object Child: TClass ... end
//   end
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace vcl {

struct TDescribedObject {
  std::string Name;
  std::string ClassName;
  // Values as written: integers, 'strings' (UTF-8), identifiers, string lists,
  // and @resources (a file beside the description).
  struct TValue {
    enum class TKind { Integer, String, Identifier, StringList, Resource } Kind;
    long long Integer = 0;
    std::string Text;
    std::vector<std::string> List;
  };
  std::vector<std::pair<std::string, TValue>> Properties;
  std::vector<std::unique_ptr<TDescribedObject>> Children;

  const TValue* Find(const std::string& property) const;
};

// Parses a description; a malformed one raises EReadError naming the line.
std::unique_ptr<TDescribedObject> ParseFormDescription(const std::string& text);

}  // namespace vcl
