// A file that is cut short or grows while the line reader reads it. The sharing
// rule keeps writers out wherever the system grants a lease; where it cannot
// (a file of another owner, a file system without leases) the reader must
// still end with the lines it saw, never hang or read past what is there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "linereader_fixture.h"
#include "text/ReversedLoad.h"

using velmora_test::ReadAllLines;
using velmora_test::TCodePageGuard;
using velmora_test::TRecordingStrings;
using velmora_test::TTempDir;

namespace {

// Reads the real file without a lease and, just before the read request
// numbered ChangeBeforeRead (1 = the first), changes the file on disk.
class TChangingSource : public vcl::TTextSource {
 public:
  TChangingSource(int changeBeforeRead, std::function<void(const std::string&)> change)
      : changeBeforeRead_(changeBeforeRead), change_(std::move(change)) {}
  ~TChangingSource() override { Close(); }

  int Open(const std::string& path) override {
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ < 0 ? 2 : 0;
  }
  std::ptrdiff_t Read(void* buffer, std::size_t count, int* errorCode) override {
    if (++reads_ == changeBeforeRead_) change_(path_);
    ssize_t n = ::read(fd_, buffer, count);
    if (n < 0) *errorCode = 30;
    return n;
  }
  int Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return 0;
  }

 private:
  int changeBeforeRead_;
  std::function<void(const std::string&)> change_;
  std::string path_;
  int fd_ = -1;
  int reads_ = 0;
};

// Ten lines of 49 bytes and a line feed each: 500 bytes, four requests of 128.
std::string TenLines() {
  std::string text;
  for (char c = 'a'; c < 'a' + 10; ++c) text += std::string(49, c) + "\n";
  return text;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) lf = text.size();
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  return lines;
}

void TruncateTo(const std::string& path, off_t size) { ASSERT_EQ(::truncate(path.c_str(), size), 0); }

void Append(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

struct TChangeCase {
  const char* Name;
  int ChangeBeforeRead;
  std::function<void(const std::string&)> Change;
  std::string Seen;  // the bytes the reader gets to see, in order
};

void PrintTo(const TChangeCase& c, std::ostream* os) { *os << c.Name; }

std::vector<TChangeCase> ChangeCases() {
  const std::string text = TenLines();
  return {
      // Cut inside the third request: that request ends early, mid-line.
      {"CutAheadOfTheReader", 3, [](const std::string& p) { TruncateTo(p, 300); }, text.substr(0, 300)},
      // Cut behind what was already read: the next request finds the end.
      {"CutBehindTheReader", 3, [](const std::string& p) { TruncateTo(p, 100); }, text.substr(0, 256)},
      {"CutToNothing", 2, [](const std::string& p) { TruncateTo(p, 0); }, text.substr(0, 128)},
      // Growth before the end is read: the new lines are read too.
      {"GrowsWhileRead", 2, [](const std::string& p) { Append(p, "tail one\ntail two"); },
       text + "tail one\ntail two"},
      // Growth just before the request that would have found the end.
      {"GrowsAtTheLastRequest", 5, [](const std::string& p) { Append(p, "late\n"); }, text + "late\n"},
  };
}

class ChangingFile : public ::testing::TestWithParam<TChangeCase> {};

TEST_P(ChangingFile, ReaderDeliversTheLinesItSaw) {
  TTempDir dir;
  std::string path = dir.Write("changing.txt", TenLines());
  const TChangeCase& c = GetParam();
  vcl::TTextFile file(std::make_unique<TChangingSource>(c.ChangeBeforeRead, c.Change));
  EXPECT_EQ(ReadAllLines(file, path), LinesOf(c.Seen));
}

TEST_P(ChangingFile, ReversedLoadEndsWithThoseLinesLastFirst) {
  TCodePageGuard codePage("WINDOWS-1252");
  TTempDir dir;
  std::string path = dir.Write("changing.txt", TenLines());
  const TChangeCase& c = GetParam();
  vcl::TTextFile file(std::make_unique<TChangingSource>(c.ChangeBeforeRead, c.Change));
  TRecordingStrings lines;
  vcl::LoadReversed(file, path, lines);
  std::vector<std::string> expected;
  for (const std::string& line : LinesOf(c.Seen)) expected.insert(expected.begin(), std::string(line.rbegin(), line.rend()));
  EXPECT_EQ(lines.Lines, expected);
  EXPECT_EQ(file.Mode(), vcl::TTextFileMode::Closed);
}

INSTANTIATE_TEST_SUITE_P(Table, ChangingFile, ::testing::ValuesIn(ChangeCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
