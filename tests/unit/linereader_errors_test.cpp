// The line reader's check: result codes turned into EInOutError with the
// reader's messages, for failed opens, reads and closes, and what the reversed
// load leaves behind when one of them ends it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "linereader_fixture.h"
#include "platform/system/Exceptions.h"
#include "text/LineReader.h"
#include "text/ReversedLoad.h"

using velmora_test::TCodePageGuard;
using velmora_test::TFaultySource;
using velmora_test::TRecordingStrings;
using velmora_test::TTempDir;

namespace {

// Runs the reversed load and returns the EInOutError it raised.
vcl::EInOutError LoadExpectingError(vcl::TTextFile& file, const std::string& path, TRecordingStrings& lines) {
  try {
    vcl::LoadReversed(file, path, lines);
  } catch (const vcl::EInOutError& e) {
    return e;
  }
  ADD_FAILURE() << "the load of " << path << " raised nothing";
  return vcl::EInOutError("", 0);
}

vcl::EInOutError LoadExpectingError(const std::string& path, TRecordingStrings& lines) {
  vcl::TTextFile file;
  return LoadExpectingError(file, path, lines);
}

TEST(LineReaderCheck, MessageTable) {
  const struct {
    int Code;
    const char* Message;
  } cases[] = {
      {2, "File not found"},        {3, "Invalid filename"},      {4, "Too many open files"},
      {5, "File access denied"},    {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"}, {32, "I/O error 32"},        {103, "I/O error 103"},
      {206, "I/O error 206"},       {1, "I/O error 1"},           {23, "I/O error 23"},
  };
  for (const auto& c : cases) EXPECT_EQ(vcl::InOutErrorMessage(c.Code), c.Message) << c.Code;
}

TEST(LineReaderCheck, ResetsTheCodeAndRaisesWithIt) {
  vcl::TTextFile file;
  std::string line;
  file.ReadLn(line);  // not open
  EXPECT_EQ(file.ResultCode(), 103);
  try {
    vcl::InOutResCheck(file);
    ADD_FAILURE() << "no error raised";
  } catch (const vcl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 103);
    EXPECT_STREQ(e.what(), "I/O error 103");
    EXPECT_STREQ(e.ClassName(), "EInOutError");
  }
  EXPECT_EQ(file.ResultCode(), 0);
  EXPECT_NO_THROW(vcl::InOutResCheck(file));
  file.Reset();  // never assigned
  EXPECT_EQ(file.IOResult(), 102);
  EXPECT_EQ(file.IOResult(), 0);
}

TEST(LineReaderOpen, MissingFileIsFileNotFound) {
  TTempDir dir;
  TRecordingStrings lines;
  vcl::EInOutError e = LoadExpectingError(dir.Path("missing.txt"), lines);
  EXPECT_EQ(e.ErrorCode, 2);
  EXPECT_EQ(e.Message(), "File not found");
  EXPECT_TRUE(lines.Inserted.empty());
}

TEST(LineReaderOpen, MissingFolderIsInvalidFilename) {
  TTempDir dir;
  TRecordingStrings lines;
  vcl::EInOutError e = LoadExpectingError(dir.Path("no-such-folder/a.txt"), lines);
  EXPECT_EQ(e.ErrorCode, 3);
  EXPECT_EQ(e.Message(), "Invalid filename");
  EXPECT_TRUE(lines.Inserted.empty());
}

TEST(LineReaderOpen, FolderIsFileAccessDenied) {
  TTempDir dir;
  std::filesystem::create_directory(dir.Path("sub"));
  TRecordingStrings lines;
  vcl::EInOutError e = LoadExpectingError(dir.Path("sub"), lines);
  EXPECT_EQ(e.ErrorCode, 5);
  EXPECT_EQ(e.Message(), "File access denied");
  EXPECT_TRUE(lines.Inserted.empty());
}

// Another process that holds a file open for writing until released.
class TWriterProcess {
 public:
  explicit TWriterProcess(const std::string& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      // Only its own ends stay open, so closing `release` in the parent ends the wait.
      ::close(ready[0]);
      ::close(release[1]);
      int fd = ::open(path.c_str(), O_WRONLY);
      char c = fd >= 0 ? 'y' : 'n';
      if (::write(ready[1], &c, 1) != 1) ::_exit(2);
      while (::read(release[0], &c, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char c = 0;
    Opened = child_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  ~TWriterProcess() { Release(); }
  void Release() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  bool Opened = false;

 private:
  pid_t child_ = -1;
  int release_ = -1;
};

TEST(LineReaderOpen, FileHeldOpenForWritingElsewhereIsSharingViolation) {
  TTempDir dir;
  std::string path = dir.Write("busy.txt", "abc\n");
  TWriterProcess writer(path);
  ASSERT_TRUE(writer.Opened);

  TRecordingStrings lines;
  vcl::EInOutError e = LoadExpectingError(path, lines);
  EXPECT_EQ(e.ErrorCode, 32);
  EXPECT_EQ(e.Message(), "I/O error 32");
  EXPECT_TRUE(lines.Inserted.empty());

  // With the writer gone the same file loads.
  writer.Release();
  TRecordingStrings after;
  vcl::LoadReversed(path, after);
  EXPECT_EQ(after.Lines, std::vector<std::string>{"cba"});
}

// Four lines, each half a request long: each request holds exactly two of them.
constexpr std::size_t HalfRequestLine = vcl::TTextFile::RequestSize / 2 - 1;
std::string FourLines() {
  std::string bytes;
  for (char c : {'a', 'b', 'c', 'd'}) bytes += std::string(HalfRequestLine, c) + "\n";
  return bytes;
}

TEST(LineReaderRead, FailureMidwayKeepsTheLinesSoFarAndClosesTheFile) {
  TCodePageGuard codePage("WINDOWS-1252");
  TTempDir dir;
  std::string path = dir.Write("four.txt", FourLines());
  TFaultySource::TLog log;
  vcl::TTextFile file(std::make_unique<TFaultySource>(log, /*failOnRead=*/2, /*failCode=*/23));
  TRecordingStrings lines;
  vcl::EInOutError e = LoadExpectingError(file, path, lines);
  EXPECT_EQ(e.ErrorCode, 23);
  EXPECT_EQ(e.Message(), "I/O error 23");
  EXPECT_EQ(lines.Lines, (std::vector<std::string>{std::string(HalfRequestLine, 'b'), std::string(HalfRequestLine, 'a')}));
  EXPECT_EQ(log.Requests.size(), 2u);  // no read after the failed one
  EXPECT_EQ(log.Closes, 1);
  EXPECT_EQ(file.Mode(), vcl::TTextFileMode::Closed);
  EXPECT_EQ(file.ResultCode(), 0);
}

TEST(LineReaderRead, FailureInsideALineDeliversNoPartOfIt) {
  TTempDir dir;
  // The second line runs across the first and second request.
  std::string path = dir.Write("long.txt", "first\n" + std::string(vcl::TTextFile::RequestSize, 's') + "\nthird\n");
  TFaultySource::TLog log;
  vcl::TTextFile file(std::make_unique<TFaultySource>(log, /*failOnRead=*/2, /*failCode=*/5));
  TRecordingStrings lines;
  vcl::EInOutError e = LoadExpectingError(file, path, lines);
  EXPECT_EQ(e.Message(), "File access denied");
  EXPECT_EQ(lines.Lines, std::vector<std::string>{"tsrif"});
  EXPECT_EQ(log.Closes, 1);
}

TEST(LineReaderRead, BrokenPipeCountsAsTheEnd) {
  TCodePageGuard codePage("WINDOWS-1252");
  TTempDir dir;
  std::string path = dir.Write("four.txt", FourLines());
  TFaultySource::TLog log;
  vcl::TTextFile file(std::make_unique<TFaultySource>(log, /*failOnRead=*/2, /*failCode=*/109));
  TRecordingStrings lines;
  EXPECT_NO_THROW(vcl::LoadReversed(file, path, lines));
  EXPECT_EQ(lines.Lines, (std::vector<std::string>{std::string(HalfRequestLine, 'b'), std::string(HalfRequestLine, 'a')}));
  EXPECT_EQ(log.Closes, 1);
}

// A device that fails a read: /proc/self/mem at offset 0, an address the
// process has not mapped, answers every read with EIO. The system's code for
// it is the data error, 23.
TEST(LineReaderRead, ADeviceReadFailureIsTheSystemsDataError) {
  TRecordingStrings lines;
  vcl::EInOutError e = LoadExpectingError("/proc/self/mem", lines);
  EXPECT_EQ(e.ErrorCode, 23);
  EXPECT_EQ(e.Message(), "I/O error 23");
  EXPECT_TRUE(lines.Inserted.empty());
}

TEST(LineReaderClose, FailedCloseIsReported) {
  TTempDir dir;
  std::string path = dir.Write("a.txt", "ab\n");
  TFaultySource::TLog log;
  vcl::TTextFile file(std::make_unique<TFaultySource>(log, 0, 0, /*closeCode=*/5));
  TRecordingStrings lines;
  vcl::EInOutError e = LoadExpectingError(file, path, lines);
  EXPECT_EQ(e.Message(), "File access denied");
  EXPECT_EQ(lines.Lines, std::vector<std::string>{"ba"});
  EXPECT_EQ(log.Closes, 1);  // not closed a second time
}

// A pane that runs out of memory at its third line.
class TFullStrings : public TRecordingStrings {
 public:
  void Insert(int index, const std::string& s) override {
    if (Inserted.size() == 2) vcl::OutOfMemoryError();
    TRecordingStrings::Insert(index, s);
  }
};

TEST(LineReaderRead, AnyFailureAfterTheOpenClosesTheFile) {
  TTempDir dir;
  std::string path = dir.Write("four.txt", FourLines());
  TFaultySource::TLog log;
  vcl::TTextFile file(std::make_unique<TFaultySource>(log));
  TFullStrings lines;
  EXPECT_THROW(vcl::LoadReversed(file, path, lines), vcl::EOutOfMemory);
  EXPECT_EQ(lines.Lines.size(), 2u);
  EXPECT_EQ(log.Closes, 1);
  EXPECT_EQ(file.Mode(), vcl::TTextFileMode::Closed);
}

}  // namespace
