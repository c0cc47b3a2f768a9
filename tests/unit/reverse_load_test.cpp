// The reversed load as a whole: what reaches the pane's lines, under the code
// pages, with NUL bytes, and against `tac FILE | rev` for plain files.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "linereader_fixture.h"
#include "text/ReversedLoad.h"

using namespace std::string_literals;
using velmora_test::TCodePageGuard;
using velmora_test::TPaneText;
using velmora_test::TRecordingStrings;
using velmora_test::TTempDir;

namespace {

TEST(ReversedLoad, NulBytesReachTheInsertAndThePaneCutsThere) {
  TCodePageGuard codePage("WINDOWS-1252");
  TTempDir dir;
  std::string path = dir.Write("nul.txt", "ab\r\nc\0d\r\nef\r\n"s);

  TRecordingStrings recorded;
  vcl::LoadReversed(path, recorded);
  // Inserted one by one at the top, each line's reversal with its NUL kept.
  EXPECT_EQ(recorded.Inserted, (std::vector<std::string>{"ba", "d\0c"s, "fe"}));

  // The pane takes "d" without a line end, so it runs into "ba".
  TPaneText pane;
  vcl::LoadReversed(path, pane);
  EXPECT_EQ(pane.Text, "fe\r\ndba\r\n");
}

TEST(ReversedLoad, PaneTextEndsWithALineEnd) {
  TCodePageGuard codePage("WINDOWS-1252");
  TTempDir dir;
  TPaneText pane;
  vcl::LoadReversed(dir.Write("abc.txt", "abc"), pane);
  EXPECT_EQ(pane.Text, "cba\r\n");
  TPaneText twoLines;
  vcl::LoadReversed(dir.Write("two.txt", "ab\r\ncd\r\n"), twoLines);
  EXPECT_EQ(twoLines.Text, "dc\r\nba\r\n");
  TPaneText empty;
  vcl::LoadReversed(dir.Write("empty.txt", ""), empty);
  EXPECT_EQ(empty.Text, "");
}

TEST(ReversedLoad, Utf8LinesComeOutCharacterReversed) {
  TCodePageGuard codePage("UTF-8");
  TTempDir dir;
  std::string path = dir.Write("pl.txt", "zażółć\r\ngęślą jaźń\n");
  TRecordingStrings lines;
  vcl::LoadReversed(path, lines);
  EXPECT_EQ(lines.Lines, (std::vector<std::string>{"ńźaj ąlśęg", "ćłóżaz"}));
}

TEST(ReversedLoad, DoubleByteCharactersComeOutSwapped) {
  TCodePageGuard codePage("SHIFT_JIS");
  TTempDir dir;
  std::string path = dir.Write("sjis.txt", "\x82\xA0" "a\r\nb\x82\xA2\r\n");
  TRecordingStrings lines;
  vcl::LoadReversed(path, lines);
  EXPECT_EQ(lines.Lines, (std::vector<std::string>{"\xA2\x82" "b", "a\xA0\x82"}));
}

// Output of a shell command, read whole.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

// LF-only printable ASCII, every line ended: where the two rules agree.
std::string GeneratedText(unsigned seed, int maxLines, int maxLength) {
  std::mt19937 random(seed);
  std::string text;
  int lineCount = static_cast<int>(random() % (maxLines + 1));
  for (int i = 0; i < lineCount; ++i) {
    int length = static_cast<int>(random() % (maxLength + 1));
    for (int j = 0; j < length; ++j) text += static_cast<char>(random() % 8 == 0 ? '\t' : 0x20 + random() % 95);
    text += '\n';
  }
  return text;
}

TEST(ReversedLoad, AgreesWithTacAndRev) {
  TCodePageGuard codePage("UTF-8");
  TTempDir dir;
  const struct {
    unsigned Seed;
    int MaxLines;
    int MaxLength;
  } files[] = {{1, 5, 10}, {2, 2000, 80}, {3, 300, 400}, {4, 3, 5000}};
  for (const auto& f : files) {
    std::string path = dir.Write("gen" + std::to_string(f.Seed) + ".txt", GeneratedText(f.Seed, f.MaxLines, f.MaxLength));
    TRecordingStrings lines;
    vcl::LoadReversed(path, lines);
    std::string ours;
    for (const std::string& line : lines.Lines) ours += line + "\n";
    EXPECT_EQ(ours, RunCommand("tac '" + path + "' | rev")) << "seed " << f.Seed;
  }
}

}  // namespace
