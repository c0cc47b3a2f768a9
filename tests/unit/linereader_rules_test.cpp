// The line reader's rules: which bytes end a line, which are dropped, where the
// text ends, and how the reader reads the file (large requests, whoever owns
// the file; nothing after a Ctrl-Z).
#include <gtest/gtest.h>

#include <fcntl.h>

#include <memory>
#include <string>
#include <vector>

#include "linereader_fixture.h"
#include "platform/system/Exceptions.h"
#include "text/LineReader.h"
#include "text/ReversedLoad.h"

using namespace std::string_literals;
using velmora_test::ReadAllLines;
using velmora_test::TCodePageGuard;
using velmora_test::TFaultySource;
using velmora_test::TRecordingStrings;
using velmora_test::TTempDir;

namespace {

struct TLineCase {
  const char* Name;
  std::string Bytes;                // the file
  std::vector<std::string> Lines;   // the lines the reader delivers, first to last
};

void PrintTo(const TLineCase& c, std::ostream* os) { *os << c.Name; }

std::string Xs(std::size_t n) { return std::string(n, 'x'); }

std::vector<TLineCase> LineCases() {
  return {
      {"EmptyFile", "", {}},
      {"CtrlZFirst", "\x1a" "ab\r\n", {}},
      {"NoLineEnd", "abc", {"abc"}},
      {"CrLfPairs", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"CrLfTwice", "ab\r\n\r\n", {"ab", ""}},
      {"LoneCrIsDropped", "a\rb\n", {"ab"}},
      {"LoneCrAtEndOfFile", "ab\r", {"ab"}},
      // A lone CR is a byte before the end, so it makes an (empty) line.
      {"OnlyLoneCr", "\r", {""}},
      {"CrBeforeCrLf", "a\r\r\nb", {"a", "b"}},
      {"LfCr", "a\n\rb\n", {"a", "b"}},
      {"LfOnlyWithEmptyLines", "\n\nx", {"", "", "x"}},
      {"CtrlZAfterLineEnd", "ab\r\n\x1a" "cd\r\n", {"ab"}},
      {"CtrlZInsideLine", "ab\x1a" "cd\r\nef", {"ab"}},
      {"CrBeforeCtrlZ", "a\r\x1a" "b\n", {"a"}},
      {"NulBelongsToLine", "ab\nc\0d\nef"s, {"ab", "c\0d"s, "ef"}},
      {"Line300", Xs(300) + "\r\n", {Xs(300)}},
      // Stop bytes past the first sixteen bytes of a request, and on the
      // boundaries of such blocks.
      {"CrLfAt16", Xs(16) + "\r\nz", {Xs(16), "z"}},
      {"LfAt17", Xs(17) + "\nz", {Xs(17), "z"}},
      {"LoneCrAt33", Xs(33) + "\ry\n", {Xs(33) + "y"}},
      {"CtrlZAt47", Xs(47) + "\x1a" "more\n", {Xs(47)}},
      {"CtrlZAt31AfterLongLine", Xs(40) + "\n" + Xs(31) + "\x1a" "z\n", {Xs(40), Xs(31)}},
      // Line ends around 128-byte reads: the CR of a CR LF as the last byte of
      // one read and the LF as the first of the next, and so on.
      {"CrLfSplitAt128", Xs(127) + "\r\nz\n", {Xs(127), "z"}},
      {"Line128", Xs(128) + "\r\nz\n", {Xs(128), "z"}},
      {"Line129", Xs(129) + "\r\nz\n", {Xs(129), "z"}},
      {"Line255", Xs(255) + "\r\nz", {Xs(255), "z"}},
      {"Line256", Xs(256) + "\nz", {Xs(256), "z"}},
      {"Line256NoEnd", Xs(256), {Xs(256)}},
      {"LfLastOfRequest", Xs(127) + "\nz", {Xs(127), "z"}},
      {"LoneCrLastOfRequest", Xs(127) + "\ry\n", {Xs(127) + "y"}},
      {"CtrlZFirstOfRequest", Xs(128) + "\x1a" "more\n", {Xs(128)}},
      // The same around the reader's own requests.
      {"CrLfSplitAt64K", Xs(65535) + "\r\nz\n", {Xs(65535), "z"}},
      {"LoneCrLastOf64K", Xs(65535) + "\ry\n", {Xs(65535) + "y"}},
      {"CtrlZFirstOfSecond64K", Xs(65536) + "\x1a" "more\n", {Xs(65536)}},
      {"LinesOverSeveral64K", [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += Xs(i % 97) + (i % 3 ? "\r\n" : "\n");
         return s;
       }(),
       [] {
         std::vector<std::string> lines;
         for (int i = 0; i < 5000; ++i) lines.push_back(Xs(i % 97));
         return lines;
       }()},
  };
}

class LineReaderRules : public ::testing::TestWithParam<TLineCase> {};

TEST_P(LineReaderRules, DeliversTheLines) {
  TTempDir dir;
  std::string path = dir.Write("case.txt", GetParam().Bytes);
  vcl::TTextFile file;
  EXPECT_EQ(ReadAllLines(file, path), GetParam().Lines);
  EXPECT_EQ(file.Mode(), vcl::TTextFileMode::Closed);
}

TEST_P(LineReaderRules, ReversedLoadPutsTheLastLineFirst) {
  TCodePageGuard codePage("WINDOWS-1252");
  TTempDir dir;
  std::string path = dir.Write("case.txt", GetParam().Bytes);
  TRecordingStrings lines;
  vcl::LoadReversed(path, lines);
  std::vector<std::string> expected;
  for (const std::string& line : GetParam().Lines) 
    expected.insert(expected.begin(), std::string(line.rbegin(), line.rend()));
  EXPECT_EQ(lines.Lines, expected);
}

// Reads that come back short, 128 or 7 bytes at a time (every line end split
// somewhere), give the same lines as the reader's own large requests.
TEST_P(LineReaderRules, DeliversTheSameLinesFromShortReads) {
  TTempDir dir;
  std::string path = dir.Write("case.txt", GetParam().Bytes);
  for (std::size_t piece : {std::size_t{128}, std::size_t{7}}) {
    vcl::TTextFile file(std::make_unique<velmora_test::TPiecewiseSource>(piece));
    EXPECT_EQ(ReadAllLines(file, path), GetParam().Lines) << "reads of " << piece << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineReaderRules, ::testing::ValuesIn(LineCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(LineReader, EndTestConsumesNothing) {
  TTempDir dir;
  std::string path = dir.Write("a.txt", "ab\ncd");
  vcl::TTextFile file;
  vcl::AssignFile(file, path);
  vcl::Reset(file);
  std::string line;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(vcl::Eof(file));
  vcl::ReadLn(file, line);
  EXPECT_EQ(line, "ab");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(vcl::Eof(file));
  vcl::ReadLn(file, line);
  EXPECT_EQ(line, "cd");
  EXPECT_TRUE(vcl::Eof(file));
  EXPECT_TRUE(vcl::Eof(file));
  vcl::CloseFile(file);
}

TEST(LineReader, ReadingPastCtrlZGivesEmptyLinesAndReadsNoFurther) {
  TTempDir dir;
  std::string path = dir.Write("z.txt", "ab\x1a" + Xs(1000));
  TFaultySource::TLog log;
  vcl::TTextFile file(std::make_unique<TFaultySource>(log));
  vcl::AssignFile(file, path);
  vcl::Reset(file);
  std::string line;
  vcl::ReadLn(file, line);
  EXPECT_EQ(line, "ab");
  vcl::ReadLn(file, line);  // the reader stays on the Ctrl-Z
  EXPECT_EQ(line, "");
  EXPECT_TRUE(vcl::Eof(file));
  vcl::CloseFile(file);
  EXPECT_EQ(log.Requests.size(), 1u);
}

// The program's own source, its requests logged.
class TLoggedSource : public vcl::TTextSource {
 public:
  explicit TLoggedSource(std::vector<std::size_t>& requests) : requests_(requests) {}
  int Open(const std::string& path) override { return inner_->Open(path); }
  std::ptrdiff_t Read(void* buffer, std::size_t count, int* errorCode) override {
    requests_.push_back(count);
    return inner_->Read(buffer, count, errorCode);
  }
  int Close() override { return inner_->Close(); }

 private:
  std::vector<std::size_t>& requests_;
  std::unique_ptr<vcl::TTextSource> inner_ = vcl::NewSharedReadSource();
};

std::string NumberedLines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  return bytes;
}

// Every file is read in large requests (a system call per 128 bytes cost more
// than the rest of the reversed load), whether or not the system would let
// this process keep writers out of it.
TEST(LineReader, ReadsEveryFileInLargeRequests) {
  TTempDir dir;
  const std::string bytes = NumberedLines(20000);
  ASSERT_GT(bytes.size(), 3 * vcl::TTextFile::RequestSize);
  std::string path = dir.Write("r.txt", bytes);
  std::vector<std::size_t> requests;
  vcl::TTextFile file(std::make_unique<TLoggedSource>(requests));
  std::vector<std::string> lines = ReadAllLines(file, path);
  ASSERT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines[19999], "line 19999");
  ASSERT_EQ(requests.size(), bytes.size() / vcl::TTextFile::RequestSize + 2);
  for (std::size_t request : requests) EXPECT_EQ(request, vcl::TTextFile::RequestSize);
}

// A writer that comes while the file is read gets in at once, even one that
// opens without waiting; the requests stay large and the lines are the file's.
TEST(LineReader, AWriterDuringTheReadGetsInAndTheRequestsStayLarge) {
  TTempDir dir;
  const std::string bytes = NumberedLines(20000);
  std::string path = dir.Write("r.txt", bytes);
  std::vector<std::size_t> requests;
  vcl::TTextFile file(std::make_unique<TLoggedSource>(requests));
  vcl::AssignFile(file, path);
  vcl::Reset(file);
  std::string line;
  vcl::ReadLn(file, line);
  ASSERT_EQ(requests, std::vector<std::size_t>{vcl::TTextFile::RequestSize});
  int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(writer, 0) << "a writer is kept out while the file is read";
  if (writer >= 0) ::close(writer);
  std::vector<std::string> lines{line};
  while (!vcl::Eof(file)) {
    vcl::ReadLn(file, line);
    lines.push_back(line);
  }
  vcl::CloseFile(file);
  ASSERT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines[19999], "line 19999");
  ASSERT_GT(requests.size(), 2u);
  for (std::size_t request : requests) ASSERT_EQ(request, vcl::TTextFile::RequestSize);
}

TEST(LineReader, ReadsAFileThatFitsOneRequestWithTwo) {
  TTempDir dir;
  std::string bytes;
  for (int i = 0; i < 40; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  ASSERT_GT(bytes.size(), 256u);
  std::string path = dir.Write("r.txt", bytes);
  TFaultySource::TLog log;
  vcl::TTextFile file(std::make_unique<TFaultySource>(log));
  std::vector<std::string> lines = ReadAllLines(file, path);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[39], "line 39");
  // One request brings the whole file, the next finds its end.
  EXPECT_EQ(log.Requests, (std::vector<std::size_t>{vcl::TTextFile::RequestSize, vcl::TTextFile::RequestSize}));
  EXPECT_EQ(log.Opens, 1);
  EXPECT_EQ(log.Closes, 1);
}

TEST(LineReader, ReopeningStartsOverWithCtrlZOn) {
  TTempDir dir;
  std::string path = dir.Write("a.txt", "one\ntwo\x1a" "three\n");
  vcl::TTextFile file;
  vcl::AssignFile(file, path);
  vcl::Reset(file);
  file.CtrlZEndsText = false;
  std::string line;
  vcl::ReadLn(file, line);
  vcl::ReadLn(file, line);
  EXPECT_EQ(line, "two\x1a" "three");  // with the switch off Ctrl-Z is a plain byte
  vcl::Reset(file);
  EXPECT_TRUE(file.CtrlZEndsText);
  vcl::ReadLn(file, line);
  EXPECT_EQ(line, "one");
  vcl::ReadLn(file, line);
  EXPECT_EQ(line, "two");
  EXPECT_TRUE(vcl::Eof(file));
  vcl::CloseFile(file);
}

TEST(LineReader, NameFieldHoldsPathMaxBytesWithTheZero) {
  TTempDir dir;
  std::string path = dir.Write("n.txt", "abc\n");
  // Padded with slashes, which name the same file.
  std::size_t slash = path.rfind('/');
  std::string longest = path.substr(0, slash) + std::string(vcl::TTextFile::NameSize - 1 - path.size(), '/') +
                        path.substr(slash);
  ASSERT_EQ(longest.size(), vcl::TTextFile::NameSize - 1);
  vcl::TTextFile file;
  EXPECT_EQ(ReadAllLines(file, longest), std::vector<std::string>{"abc"});
  EXPECT_STREQ(file.Name(), longest.c_str());

  std::string tooLong = "/" + longest;
  try {
    ReadAllLines(file, tooLong);
    ADD_FAILURE() << "a name longer than the field opened";
  } catch (const vcl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 206);
    EXPECT_EQ(e.Message(), "I/O error 206");
  }
  EXPECT_EQ(file.Mode(), vcl::TTextFileMode::Closed);
  EXPECT_EQ(file.ResultCode(), 0);
}

}  // namespace
