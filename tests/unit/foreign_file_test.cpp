// Files of another owner, read by an ordinary user. The system gives such a
// user no read lease, so it cannot tell whether a writer holds the file: the
// file is read as it is, and in the same large requests as the user's own.
// The run as the test user (tests/user/run.sh) makes the files as root and
// names them here; without them there is nothing to test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "linereader_fixture.h"
#include "platform/system/FileAccess.h"

using velmora_test::ReadAllLines;
using velmora_test::TFaultySource;

namespace {

// The file named by `variable`, which must be another owner's; empty to skip.
std::string ForeignFile(const char* variable) {
  const char* path = std::getenv(variable);
  if (path == nullptr) return {};
  struct stat st {};
  EXPECT_EQ(::stat(path, &st), 0) << path;
  EXPECT_NE(st.st_uid, ::getuid()) << path << " is the user's own";
  return path;
}

// The file's lines as plain reading finds them (it holds CR LF line ends only).
std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(bytes, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(ForeignFile, IsReadInLargeRequests) {
  const std::string path = ForeignFile("VELMORA_FOREIGN_FILE");
  if (path.empty()) GTEST_SKIP() << "run by tests/user/run.sh as the test user";
  const std::vector<std::string> expected = LinesOf(path);
  ASSERT_GT(expected.size(), 1000u);
  TFaultySource::TLog log;
  vcl::TTextFile file(std::make_unique<TFaultySource>(log));
  EXPECT_EQ(ReadAllLines(file, path), expected);
  // A request for every 64 KiB and the one that finds the end: 128-byte
  // requests would be a thousand times as many.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const auto size = static_cast<std::size_t>(st.st_size);
  ASSERT_GT(size, 2 * vcl::TTextFile::RequestSize);
  EXPECT_LE(log.Requests.size(), size / vcl::TTextFile::RequestSize + 2);
  for (std::size_t request : log.Requests) EXPECT_EQ(request, vcl::TTextFile::RequestSize);
}

// Only the owner (or root) could take the lease that tells: for this user a
// file that its owner holds open for writing opens, and reads as it is.
TEST(ForeignFile, HeldOpenForWritingByItsOwnerIsReadAsItIs) {
  const std::string path = ForeignFile("VELMORA_FOREIGN_HELD_FILE");
  if (path.empty()) GTEST_SKIP() << "run by tests/user/run.sh as the test user";
  vcl::TSharedReadFile probe;
  EXPECT_EQ(probe.Open(path), 0);
  vcl::TTextFile file;
  EXPECT_EQ(ReadAllLines(file, path), LinesOf(path));
}

}  // namespace
