// The whole-text load's line-break normalisation.
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "text/LineBreaks.h"

namespace {

struct TBreakCase {
  const char* name;
  std::string in;
  std::string out;
};

class LineBreaksTest : public ::testing::TestWithParam<TBreakCase> {};

TEST_P(LineBreaksTest, SingleByte) {
  EXPECT_EQ(vcl::AdjustLineBreaks(GetParam().in, false), GetParam().out);
}
// Without lead bytes in the text, the double-byte path must agree.
TEST_P(LineBreaksTest, DoubleBytePathAgreesOnAsciiText) {
  vcl::SetCodePage("SHIFT_JIS");
  EXPECT_EQ(vcl::AdjustLineBreaks(GetParam().in, true), GetParam().out);
  vcl::SetCodePage("UTF-8");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreaksTest,
    ::testing::Values(TBreakCase{"empty", "", ""},
                      TBreakCase{"lf", "a\nb", "a\r\nb"},
                      TBreakCase{"cr", "a\rb", "a\r\nb"},
                      TBreakCase{"crlf", "a\r\nb", "a\r\nb"},
                      TBreakCase{"lfcr_is_two", "a\n\rb", "a\r\n\r\nb"},
                      TBreakCase{"crcrlf", "a\r\r\nb", "a\r\n\r\nb"},
                      TBreakCase{"trailing_lf", "a\n", "a\r\n"},
                      TBreakCase{"trailing_cr", "a\r", "a\r\n"},
                      TBreakCase{"only_breaks", "\n\r\r\n\n", "\r\n\r\n\r\n\r\n"},
                      TBreakCase{"nul_copied", std::string("a\0\nb", 4), std::string("a\0\r\nb", 5)},
                      TBreakCase{"high_bytes", "\xEF\xBB\xBFx\n", "\xEF\xBB\xBFx\r\n"},
                      TBreakCase{"many_lone_crs", std::string(1000, '\r'),
                                 [] {
                                   std::string s;
                                   for (int i = 0; i < 1000; ++i) s += "\r\n";
                                   return s;
                                 }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineBreaksDoubleByte, ALeadByteTakesTheNextByteAlongEvenWhenItIsABreak) {
  vcl::SetCodePage("SHIFT_JIS");
  // 0x81 is a lead byte: the LF after it is its second byte, not a break.
  EXPECT_EQ(vcl::AdjustLineBreaks("\x81\na\n", true), "\x81\na\r\n");
  EXPECT_EQ(vcl::AdjustLineBreaks("\x81\r\r", true), "\x81\r\r\n");
  // A lead byte at the very end is copied alone.
  EXPECT_EQ(vcl::AdjustLineBreaks("a\x81", true), "a\x81");
  vcl::SetCodePage("UTF-8");
}

}  // namespace
