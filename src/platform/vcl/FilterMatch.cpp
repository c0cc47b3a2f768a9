/*
 * Splits a dialog's filter text into description and pattern pairs, and tests file names against
 * such patterns. A pattern list is tried piece by piece, with blanks around a piece trimmed, until
 * one matches the whole name.
 */
#include "platform/vcl/Dialogs.h"

namespace vcl {

std::vector<TFilterPair> ParseFilter(const std::string& filter) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = filter.find('|', start);
    fields.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // The loop yields one empty field even for an empty filter, which would otherwise become a pair
  // with nothing in it.
  if (filter.empty()) fields.clear();
  std::vector<TFilterPair> pairs;
  for (std::size_t i = 0; i < fields.size(); i += 2)
    pairs.push_back({fields[i], i + 1 < fields.size() ? fields[i + 1] : std::string()});
  return pairs;
}

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// "*" any run, "?" one byte; case-insensitive for ASCII letters. Iterative
// with one backtrack point, so no pattern can make it exponential.
bool Wildcard(const std::string& name, const std::string& pattern) {
  std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for nothing; its place and the name's are kept for a retry.
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // On a mismatch the latest star takes one more byte and matching resumes after it. For "aab"
      // against "*ab", the star first takes nothing and b fails against the second a; then it
      // takes one a, and "ab" fits.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars may match nothing, but any other pattern byte left over still needs a
  // character.
  return p == pattern.size();
}

}  // namespace

bool MatchesFilterPatterns(const std::string& fileName, const std::string& patterns) {
  std::size_t start = 0;
  for (;;) {
    std::size_t semi = patterns.find(';', start);
    std::string pattern = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    while (!pattern.empty() && pattern.front() == ' ') pattern.erase(0, 1);
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    // "*.*" names every file, with or without a dot, as on the original system.
    if (pattern == "*.*" || pattern == "*") return true;
    if (!pattern.empty() && Wildcard(fileName, pattern)) return true;
    if (semi == std::string::npos) return false;
    start = semi + 1;
  }
}

}  // namespace vcl
