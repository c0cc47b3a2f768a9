// A file that is cut short or grows while the line reader reads it: nothing
// keeps a writer out once the file is open, so the reader must end with the
// lines it saw, never hang or read past what is there; and a writer that opens
// the file during a load gets in at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "linereader_fixture.h"
#include "text/ReversedLoad.h"

using velmora_test::ReadAllLines;
using velmora_test::TCodePageGuard;
using velmora_test::TRecordingStrings;
using velmora_test::TTempDir;

namespace {

// Reads the real file without a lease and, just before the read numbered
// ChangeBeforeRead (1 = the first), changes the file on disk. Each read hands
// out at most `piece` bytes (the reader's whole request when 0), as reads of
// a file that a writer is busy with may come back short.
class TChangingSource : public vcl::TTextSource {
 public:
  TChangingSource(int changeBeforeRead, std::function<void(const std::string&)> change, std::size_t piece)
      : changeBeforeRead_(changeBeforeRead), change_(std::move(change)), piece_(piece) {}
  ~TChangingSource() override { Close(); }

  int Open(const std::string& path) override {
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ < 0 ? 2 : 0;
  }
  std::ptrdiff_t Read(void* buffer, std::size_t count, int* errorCode) override {
    if (++reads_ == changeBeforeRead_) change_(path_);
    ssize_t n = ::read(fd_, buffer, piece_ ? std::min(count, piece_) : count);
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
  std::size_t piece_;
  std::string path_;
  int fd_ = -1;
  int reads_ = 0;
};

// Ten lines of 49 bytes and a line feed each: 500 bytes, four reads of 128.
std::string TenLines() {
  std::string text;
  for (char c = 'a'; c < 'a' + 10; ++c) text += std::string(49, c) + "\n";
  return text;
}

// Lines of about 60 bytes over three and a half of the reader's requests.
constexpr std::size_t Request = vcl::TTextFile::RequestSize;
std::string LinesOverRequests() {
  std::string text;
  for (int i = 0; text.size() < 3 * Request + Request / 2; ++i)
    text += "line " + std::to_string(i) + std::string(50, '.') + "\n";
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
  std::string Text;  // the file before the change
  std::size_t Piece;  // bytes a read hands out at most; 0: as many as asked
  int ChangeBeforeRead;
  std::function<void(const std::string&)> Change;
  std::string Seen;  // the bytes the reader gets to see, in order
};

void PrintTo(const TChangeCase& c, std::ostream* os) { *os << c.Name; }

std::vector<TChangeCase> ChangeCases() {
  const std::string text = TenLines();
  const std::string big = LinesOverRequests();
  return {
      // Reads of 128 bytes, as a writer's pauses may cut them.
      // Cut inside the third read: that read ends early, mid-line.
      {"CutAheadOfTheReader", text, 128, 3, [](const std::string& p) { TruncateTo(p, 300); }, text.substr(0, 300)},
      // Cut behind what was already read: the next read finds the end.
      {"CutBehindTheReader", text, 128, 3, [](const std::string& p) { TruncateTo(p, 100); }, text.substr(0, 256)},
      {"CutToNothing", text, 128, 2, [](const std::string& p) { TruncateTo(p, 0); }, text.substr(0, 128)},
      // Growth before the end is read: the new lines are read too.
      {"GrowsWhileRead", text, 128, 2, [](const std::string& p) { Append(p, "tail one\ntail two"); },
       text + "tail one\ntail two"},
      // Growth just before the read that would have found the end.
      {"GrowsAtTheLastRequest", text, 128, 5, [](const std::string& p) { Append(p, "late\n"); }, text + "late\n"},
      // The reader's own requests, the file changed between two of them.
      {"LargeCutAheadOfTheReader", big, 0, 2,
       [](const std::string& p) { TruncateTo(p, static_cast<off_t>(Request + 1000)); }, big.substr(0, Request + 1000)},
      {"LargeCutBehindTheReader", big, 0, 3, [](const std::string& p) { TruncateTo(p, 10); },
       big.substr(0, 2 * Request)},
      {"LargeGrowsWhileRead", big, 0, 2, [](const std::string& p) { Append(p, "tail\nend"); }, big + "tail\nend"},
      // The last request came back short; growth after it is still read.
      {"LargeGrowsAfterAShortRead", big, 0, 5, [](const std::string& p) { Append(p, "late\n"); }, big + "late\n"},
  };
}

class ChangingFile : public ::testing::TestWithParam<TChangeCase> {};

TEST_P(ChangingFile, ReaderDeliversTheLinesItSaw) {
  TTempDir dir;
  const TChangeCase& c = GetParam();
  std::string path = dir.Write("changing.txt", c.Text);
  vcl::TTextFile file(std::make_unique<TChangingSource>(c.ChangeBeforeRead, c.Change, c.Piece));
  EXPECT_EQ(ReadAllLines(file, path), LinesOf(c.Seen));
}

TEST_P(ChangingFile, ReversedLoadEndsWithThoseLinesLastFirst) {
  TCodePageGuard codePage("WINDOWS-1252");
  TTempDir dir;
  const TChangeCase& c = GetParam();
  std::string path = dir.Write("changing.txt", c.Text);
  vcl::TTextFile file(std::make_unique<TChangingSource>(c.ChangeBeforeRead, c.Change, c.Piece));
  TRecordingStrings lines;
  vcl::LoadReversed(file, path, lines);
  std::vector<std::string> expected;
  for (const std::string& line : LinesOf(c.Seen)) expected.insert(expected.begin(), std::string(line.rbegin(), line.rend()));
  EXPECT_EQ(lines.Lines, expected);
  EXPECT_EQ(file.Mode(), vcl::TTextFileMode::Closed);
}

INSTANTIATE_TEST_SUITE_P(Table, ChangingFile, ::testing::ValuesIn(ChangeCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// The seconds after which the system lets a writer in whatever the reader does.
int LeaseBreakSeconds() {
  int seconds = 0;
  std::ifstream("/proc/sys/fs/lease-break-time") >> seconds;
  return seconds;
}

// A pane that, when it gets its first line, has another process open the file
// for writing (a blocking open, as loggers and editors open) and append a
// line, and waits for that process up to `bound`. A writer held until the
// reader lets go would wait until the load ends or the lease-break time passes.
class TWriterAtTheFirstLine : public TRecordingStrings {
 public:
  TWriterAtTheFirstLine(std::string path, std::chrono::seconds bound) : path_(std::move(path)), bound_(bound) {}
  ~TWriterAtTheFirstLine() override { Reap(); }

  void Insert(int index, const std::string& s) override {
    if (Inserted.empty()) RunWriter();
    TRecordingStrings::Insert(index, s);
  }
  // Waits for a writer still held up, once the load has let it go.
  void Reap() {
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

  bool WriterDone = false;

 private:
  void RunWriter() {
    child_ = ::fork();
    if (child_ == 0) {
      int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      const char line[] = "appended\n";
      ::_exit(fd >= 0 && ::write(fd, line, sizeof line - 1) == sizeof line - 1 ? 0 : 1);
    }
    const auto until = std::chrono::steady_clock::now() + bound_;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        WriterDone = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string path_;
  std::chrono::seconds bound_;
  pid_t child_ = -1;
};

TEST(ChangingFileWriter, AWriterDuringTheLoadIsNotHeldUp) {
  const int breakSeconds = LeaseBreakSeconds();
  // Half the break time, at most 20 s: a writer that waited for the lease to
  // break cannot make it, one that did not wait makes it in milliseconds.
  if (breakSeconds < 4) GTEST_SKIP() << "the system breaks leases after " << breakSeconds << " s: too soon to tell";
  const auto bound = std::chrono::seconds(std::min(20, breakSeconds / 2));
  TCodePageGuard codePage("WINDOWS-1252");
  TTempDir dir;
  const std::string text = LinesOverRequests();
  std::string path = dir.Write("log.txt", text);
  TWriterAtTheFirstLine lines(path, bound);
  vcl::LoadReversed(path, lines);
  lines.Reap();
  EXPECT_TRUE(lines.WriterDone) << "the writer's open did not return within " << bound.count() << " s";
  // The line it appended came before the reader reached the end: it is read too.
  ASSERT_FALSE(lines.Lines.empty());
  EXPECT_EQ(lines.Lines.front(), "dedneppa");
  EXPECT_EQ(lines.Lines.size(), LinesOf(text).size() + 1);
}

}  // namespace
