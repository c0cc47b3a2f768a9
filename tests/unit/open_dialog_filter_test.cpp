// The dialog's filter text and its Windows-like pattern matching.
#include <gtest/gtest.h>

#include "platform/vcl/Dialogs.h"

namespace {

// Checks how a filter string is cut at its bars into descriptions and patterns, and how a file
// name is then matched against such patterns.
TEST(ParseFilter, SplitsIntoDescriptionPatternPairs) {
  auto pairs = vcl::ParseFilter("Pliki BMP|*.bmp|Pliki JPG|*.jpg|Wszystkie pliki|*.*");
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].Description, "Pliki BMP");
  EXPECT_EQ(pairs[0].Patterns, "*.bmp");
  EXPECT_EQ(pairs[2].Description, "Wszystkie pliki");
  EXPECT_EQ(pairs[2].Patterns, "*.*");
  EXPECT_TRUE(vcl::ParseFilter("").empty());
  // A description with no bar after it still makes a pair, with empty patterns, whereas an empty
  // filter makes none.
  auto odd = vcl::ParseFilter("Only a description");
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].Patterns, "");
}

TEST(MatchesFilterPatterns, FollowsTheWindowsRules) {
  struct {
    const char* name;
    const char* patterns;
    bool match;
  } cases[] = {
      {"a.txt", "*.txt", true},     {"A.TXT", "*.txt", true},    {"a.txt.bak", "*.txt", false},
      {"a.jpeg", "*.jpg", false},   {"a.jpeg", "*.*", true},     {"README", "*.*", true},
      {".hidden", "*.*", true},     {"a.bmp", "*.jpg;*.bmp", true}, {"a.png", "*.jpg; *.bmp", false},
      {"ab.c", "a?.c", true},       {"abc.c", "a?.c", false},    {"x.tXt", "*.TxT", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vcl::MatchesFilterPatterns(c.name, c.patterns), c.match) << c.name << " ~ " << c.patterns;
}

// No time limit is set here, so a slow matcher would show as a test that hangs.
TEST(MatchesFilterPatterns, ManyStarsStayFast) {
  // A pattern that makes naive backtracking exponential.
  EXPECT_FALSE(vcl::MatchesFilterPatterns(std::string(5000, 'a'), "*a*a*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
