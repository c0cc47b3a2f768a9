// The one line-break normalisation (the whole-text load's and the pasted
// text's), against a byte-by-byte statement of its rules: texts of random
// bytes, rich in CR, LF, NUL and lead bytes, of every length around the
// 64-byte blocks that the first pass reads, under every rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/encoding/CodePage.h"
#include "platform/encoding/CrLfText.h"

namespace {

using vcl::TLeadByteRule;
using vcl::TNulRule;

// The rules one byte at a time: a CR LF pair, a lone LF and a lone CR each
// give CR LF; a lead byte takes the next byte along as its rule says.
std::string Reference(const std::string& in, TLeadByteRule leads, TNulRule nul) {
  std::string text = in;
  if (nul == TNulRule::EndsText) text = text.substr(0, text.find('\0'));
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hasNext = i + 1 < text.size();
    if (leads != TLeadByteRule::NoLeadBytes && vcl::IsDBCSLeadByte(static_cast<std::uint8_t>(c)) && hasNext) {
      const char next = text[i + 1];
      if (leads == TLeadByteRule::TakesAnyByte || (next != '\r' && next != '\n' && next != '\0')) {
        out += c;
        out += next;
        ++i;
        continue;
      }
    }
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && hasNext && text[i + 1] == '\n') ++i;
      continue;
    }
    out += c;
  }
  return out;
}

std::vector<std::uint32_t> LineFeedsOf(const std::string& text) {
  std::vector<std::uint32_t> feeds;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') feeds.push_back(static_cast<std::uint32_t>(i));
  return feeds;
}

struct TRuleCase {
  const char* Name;
  TLeadByteRule Leads;
  TNulRule Nul;
};

class CrLfRules : public ::testing::TestWithParam<TRuleCase> {
 protected:
  void SetUp() override { vcl::SetCodePage("SHIFT_JIS"); }  // 0x81 leads
  void TearDown() override { vcl::SetCodePage("UTF-8"); }
};

TEST_P(CrLfRules, RandomTextsGiveWhatTheRulesSay) {
  const TRuleCase& rule = GetParam();
  std::mt19937 random(11);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\x81', '\xE9'};
  for (int round = 0; round < 3000; ++round) {
    // Lengths around one, two and three 64-byte blocks, and a few longer.
    std::size_t length = round < 2000 ? round % 200 : random() % 2000;
    std::string text(length, 'x');
    // Some texts are mostly plain bytes with a few breaks, some all breaks.
    const unsigned spread = round % 3 == 0 ? 7 : 40;
    for (char& c : text) {
      unsigned pick = random() % spread;
      c = pick < 7 ? alphabet[pick] : 'p';
    }
    const std::string expected = Reference(text, rule.Leads, rule.Nul);

    EXPECT_EQ(vcl::NormaliseLineBreaks(std::string_view(text), rule.Leads, rule.Nul), expected) << round;

    // In place, in a buffer with room for twice the text.
    vcl::TBigBuffer bytes = vcl::TBigBuffer::Reserve(2 * text.size());
    bytes.Resize(text.size());
    if (!text.empty()) std::memcpy(bytes.Data(), text.data(), text.size());
    vcl::TCrLfText widened = vcl::NormaliseLineBreaks(std::move(bytes), rule.Leads, rule.Nul);
    ASSERT_EQ(std::string(widened.Bytes.Data(), widened.Bytes.Size()), expected) << round;
    ASSERT_EQ(std::vector<std::uint32_t>(widened.LineFeeds.begin(), widened.LineFeeds.end()), LineFeedsOf(expected))
        << round;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrLfRules,
    ::testing::Values(TRuleCase{"SingleByteKeepingNul", TLeadByteRule::NoLeadBytes, TNulRule::Kept},
                      TRuleCase{"SingleByteToNul", TLeadByteRule::NoLeadBytes, TNulRule::EndsText},
                      TRuleCase{"LeadTakesAnyKeepingNul", TLeadByteRule::TakesAnyByte, TNulRule::Kept},
                      TRuleCase{"LeadTakesAnyToNul", TLeadByteRule::TakesAnyByte, TNulRule::EndsText},
                      TRuleCase{"LeadTakesNoBreakToNul", TLeadByteRule::TakesNoBreak, TNulRule::EndsText}),
    [](const auto& info) { return std::string(info.param.Name); });

// Around the first pass's blocks: a CR that ends a block pairs with an LF
// that starts the next, or stands alone before anything else.
TEST(CrLfText, PairsAndLoneBreaksAcrossBlocks) {
  struct {
    std::string In, Out;
  } cases[] = {
      {std::string(63, 'a') + "\r\n", std::string(63, 'a') + "\r\n"},
      {std::string(63, 'a') + "\rb", std::string(63, 'a') + "\r\nb"},
      {std::string(63, 'a') + "\r", std::string(63, 'a') + "\r\n"},
      {std::string(64, 'a') + "\n", std::string(64, 'a') + "\r\n"},
      {std::string(63, 'a') + "\r" + std::string(1, '\0'), std::string(63, 'a') + "\r\n"},
      {std::string(127, '\r') + "\n", [] {
         std::string s;
         for (int i = 0; i < 127; ++i) s += "\r\n";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    vcl::TBigBuffer bytes = vcl::TBigBuffer::Reserve(2 * c.In.size());
    bytes.Resize(c.In.size());
    std::memcpy(bytes.Data(), c.In.data(), c.In.size());
    vcl::TCrLfText text = vcl::NormaliseLineBreaks(std::move(bytes), TLeadByteRule::NoLeadBytes, TNulRule::EndsText);
    EXPECT_EQ(std::string(text.Bytes.Data(), text.Bytes.Size()), c.Out) << c.In.size();
  }
}

TEST(CrLfText, TextsBeyondASigned32BitLengthAreRefusedUnread) {
  EXPECT_THROW(vcl::ScanLineBreaks(nullptr, vcl::MaxCrLfText + 1, TLeadByteRule::NoLeadBytes, TNulRule::Kept),
               std::bad_alloc);
}

}  // namespace
