// The whole-text load's line-break normalisation.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/encoding/CodePage.h"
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

// The load's form works in place on the file's bytes, in a buffer with room
// for twice them, and hands the pane the text up to its first NUL.
std::string InPlace(const std::string& in, bool doubleByte) {
  vcl::TBigBuffer bytes = vcl::TBigBuffer::Reserve(2 * in.size());
  bytes.Resize(in.size());
  if (!in.empty()) std::memcpy(bytes.Data(), in.data(), in.size());
  vcl::TCrLfText text = vcl::AdjustLineBreaks(std::move(bytes), doubleByte);
  return std::string(text.Bytes.Data(), text.Bytes.Size());
}

TEST_P(LineBreaksTest, InPlaceGivesTheSameBytesUpToTheFirstNul) {
  const std::string expected = GetParam().out.substr(0, GetParam().out.find('\0'));
  EXPECT_EQ(InPlace(GetParam().in, false), expected);
  vcl::SetCodePage("SHIFT_JIS");
  EXPECT_EQ(InPlace(GetParam().in, true), expected);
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
  // In place the same; a NUL taken along by a lead byte still ends the text.
  EXPECT_EQ(InPlace("\x81\na\n", true), "\x81\na\r\n");
  EXPECT_EQ(InPlace(std::string("a\x81\0b\n", 5), true), "a\x81");
  vcl::SetCodePage("UTF-8");
}

}  // namespace
