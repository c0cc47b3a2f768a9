// Turning a line back to front under each kind of code page.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "linereader_fixture.h"
#include "text/ReverseLine.h"

using namespace std::string_literals;
using velmora_test::TCodePageGuard;

namespace {

struct TReverseCase {
  std::string Line;
  std::string Reversed;
};

void ExpectReversals(const std::vector<TReverseCase>& cases) {
  for (const TReverseCase& c : cases) {
    EXPECT_EQ(vcl::ReverseLine(c.Line), c.Reversed) << ::testing::PrintToString(c.Line);
  }
}

TEST(ReverseLine, SingleByteCodePageReversesBytes) {
  TCodePageGuard codePage("WINDOWS-1252");
  ExpectReversals({
      {"", ""},
      {"a", "a"},
      {"abc", "cba"},
      {"a\0b"s, "b\0a"s},                   // NUL is a byte like any other
      {"\xFF\x80 x", "x \x80\xFF"},
      {"za\xC5\xBC", "\xBC\xC5" "az"},    // UTF-8 bytes mean nothing here
  });
}

TEST(ReverseLine, DoubleByteCharacterComesOutSwapped) {
  TCodePageGuard codePage("SHIFT_JIS");
  ExpectReversals({
      {"\x82\xA0", "\xA0\x82"},             // one two-byte character
      {"a\x82\xA0" "b", "b\xA0\x82" "a"},
      {"\x82\xA0\x82\xA2", "\xA2\x82\xA0\x82"},
  });
}

TEST(ReverseLine, Utf8ReversesCharacters) {
  TCodePageGuard codePage("UTF-8");
  ExpectReversals({
      {"", ""},
      {"abc", "cba"},
      {"zażółć", "ćłóżaz"},                // z a ż ó ł ć, back to front
      {"gęślą jaźń", "ńźaj ąlśęg"},
      {"a€b", "b€a"},                      // three bytes
      {"x😀y", "y😀x"},                     // four bytes
      {"€😀ż", "ż😀€"},
      {"a\0ż"s, "ż\0a"s},
      {"a\xF4\x8F\xBF\xBF" "b", "b\xF4\x8F\xBF\xBF" "a"},  // U+10FFFF, the last one
      {"\xED\x9F\xBF!", "!\xED\x9F\xBF"},                 // U+D7FF, just below the surrogates
      {"\xEE\x80\x80!", "!\xEE\x80\x80"},                 // U+E000, just above them
  });
}

TEST(ReverseLine, Utf8BytesOfNoValidSequenceReverseOneByOne) {
  TCodePageGuard codePage("UTF-8");
  ExpectReversals({
      {"\x80" "ab", "ba\x80"},                         // stray continuation byte
      {"\xC5\xBC\x80", "\x80\xC5\xBC"},                // after a valid character
      {"\xC0\xAF", "\xAF\xC0"},                        // overlong "/"
      {"\xC1\xBF", "\xBF\xC1"},
      {"\xE0\x80\xAF", "\xAF\x80\xE0"},                // overlong, three bytes
      {"\xF0\x8F\xBF\xBF", "\xBF\xBF\x8F\xF0"},        // overlong, four bytes
      {"\xED\xA0\x80", "\x80\xA0\xED"},                // a surrogate
      {"\xF4\x90\x80\x80", "\x80\x80\x90\xF4"},        // above U+10FFFF
      {"\xF5\x80", "\x80\xF5"},
      {"\xFF", "\xFF"},
      {"a\xC5", "\xC5" "a"},                           // cut at the end of the line
      {"\xE2\x82x", "x\x82\xE2"},                      // cut by an ASCII byte
      {"\xF0\x9F\x98", "\x98\x9F\xF0"},
      {"\xC5\xC5\xBC", "\xC5\xBC\xC5"},                // a lead byte, then a whole character
      {"\xE2\x82\xE2\x82\xAC", "\xE2\x82\xAC\x82\xE2"},
  });
}

// UTF-8 of one code point.
std::string Encode(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

TEST(ReverseLine, Utf8GeneratedLinesComeOutCharacterReversed) {
  TCodePageGuard codePage("UTF-8");
  std::mt19937 random(20240611);
  // Code points from every encoded length, with runs of ASCII between them.
  const std::vector<std::pair<char32_t, char32_t>> ranges = {
      {0x01, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
  std::string reused;
  for (int lineNo = 0; lineNo < 200; ++lineNo) {
    std::vector<char32_t> chars(random() % 300);
    for (char32_t& c : chars) {
      const auto& range = ranges[random() % 8 < 4 ? 0 : random() % ranges.size()];
      c = range.first + random() % (range.second - range.first + 1);
    }
    std::string line, expected;
    for (char32_t c : chars) line += Encode(c);
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) expected += Encode(*it);
    ASSERT_EQ(vcl::ReverseLine(line), expected) << "line " << lineNo;
    vcl::ReverseLineInto(line, reused);  // the storage of the line before is reused
    ASSERT_EQ(reused, expected) << "line " << lineNo;
  }
}

}  // namespace

namespace {

// Lines of every length around the eight-byte steps, ASCII and not, under a
// single-byte and the UTF-8 code page: each must come out exactly reversed.
TEST(ReverseLine, EveryLengthAroundWordStepsReversesExactly) {
  for (const char* page : {"WINDOWS-1252", "UTF-8"}) {
    TCodePageGuard codePage(page);
    std::string reused;
    for (std::size_t length = 0; length <= 40; ++length) {
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('A' + i % 26);
      std::string expected(line.rbegin(), line.rend());
      vcl::ReverseLineInto(line, reused);
      ASSERT_EQ(reused, expected) << page << ", length " << length;
      // One character of two bytes at each place in the line moves whole
      // under UTF-8 and byte for byte otherwise.
      for (std::size_t at = 0; at < length; ++at) {
        std::string mixed = line.substr(0, at) + "\xC5\xBC" + line.substr(at);
        std::string want = std::string(line.rbegin(), line.rend() - static_cast<std::ptrdiff_t>(at));
        want += std::string(page) == "UTF-8" ? "\xC5\xBC" : "\xBC\xC5";
        want += std::string(line.rend() - static_cast<std::ptrdiff_t>(at), line.rend());
        ASSERT_EQ(vcl::ReverseLine(mixed), want) << page << ", length " << length << ", at " << at;
      }
    }
  }
}

}  // namespace
