// Opening files under the sharing rule, the system codes and their texts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/system/Exceptions.h"
#include "platform/system/FileAccess.h"
#include "platform/system/Streams.h"
#include "platform/system/SystemErrors.h"

namespace {

class FileAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("velmora_fa_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(FileAccessTest, OpenGivesTheSystemCodeOfEachFailure) {
  std::ofstream(dir_ / "file") << "x";
  ::mkfifo((dir_ / "fifo").c_str(), 0600);
  struct {
    std::string path;
    int code;
  } cases[] = {
      {(dir_ / "file").string(), 0},
      {(dir_ / "missing").string(), 2},
      {(dir_ / "nodir/missing").string(), 3},
      {(dir_ / "file/below").string(), 3},
      {dir_.string(), 5},
      {(dir_ / "fifo").string(), 5},  // a FIFO would block the open for ever
      {"/dev/zero", 5},
      {std::string(5000, 'a'), 206},
  };
  for (const auto& c : cases) {
    vcl::TSharedReadFile file;
    EXPECT_EQ(file.Open(c.path), c.code) << c.path.substr(0, 80);
  }
}

TEST_F(FileAccessTest, AFileOpenForWritingHereIsASharingViolation) {
  auto path = (dir_ / "w").string();
  std::ofstream writer(path);
  vcl::TSharedReadFile file;
  EXPECT_EQ(file.Open(path), vcl::ERROR_SHARING_VIOLATION);
  writer.close();
  EXPECT_EQ(file.Open(path), 0);
  // Another reader may open it while we hold it.
  vcl::TSharedReadFile second;
  EXPECT_EQ(second.Open(path), 0);
}

TEST_F(FileAccessTest, CannotOpenMessageNamesTheExpandedPathAndTrimsTheSystemText) {
  auto path = (dir_ / "missing").string();
  try {
    vcl::TFileStream stream(dir_.string() + "/./sub/../missing");
    FAIL() << "opened a missing file";
  } catch (const vcl::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". No such file or directory");
  }
}

TEST(ExpandFileName, FoldsDotsAndMakesTheNameAbsolute) {
  EXPECT_EQ(vcl::ExpandFileName("/a/./b/../c"), "/a/c");
  EXPECT_EQ(vcl::ExpandFileName("/../x"), "/x");
  EXPECT_EQ(vcl::ExpandFileName("/a//b"), "/a/b");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(vcl::ExpandFileName("rel.txt"), std::string(cwd) + "/rel.txt");
}

// Every errno maps to a code the system gives, with a text: never to a code of
// the program's own.
TEST(SystemErrors, EveryErrnoHasASystemCodeWithAText) {
  for (int err = 1; err < 134; ++err) {
    const int code = vcl::ErrnoToSystemCode(err, "/");
    EXPECT_NE(code, 0) << err;
    EXPECT_NE(code, 1000 + err) << err;
    EXPECT_FALSE(vcl::SysErrorMessage(code).empty()) << err << " gives " << code;
  }
}

TEST(SystemErrors, NearestCodesAndTheirTexts) {
  const struct {
    int Errno;
    int Code;
    std::string Text;
  } cases[] = {
      // A device read failure, as the system reports one; its text is the system's.
      {EIO, 23, ::strerror(EIO)},
      {EBADMSG, 23, ::strerror(EIO)},
      {ELOOP, 1921, ::strerror(ELOOP)},
      {ESTALE, 1006, ::strerror(ESTALE)},
      {ENOTCONN, 64, ::strerror(ENOTCONN)},
      {EINVAL, 87, ::strerror(EINVAL)},
      {ENOKEY, 5, ::strerror(EACCES)},
      {EAGAIN, 32, "The process cannot access the file because it is being used by another process."},
      // Nothing nearer: a device that failed.
      {EDOM, 31, "A device attached to the system is not functioning."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vcl::ErrnoToSystemCode(c.Errno, "/"), c.Code) << c.Errno;
    EXPECT_EQ(vcl::SysErrorMessage(c.Code), c.Text) << c.Code;
  }
}

// A real failed read: /proc/self/mem is a regular file whose offset 0 is an
// address this process has not mapped, so the system answers with EIO.
TEST(SystemErrors, AFailedReadOfTheDeviceIsTheDataError) {
  vcl::TSharedReadFile file;
  ASSERT_EQ(file.Open("/proc/self/mem"), 0);
  char buffer[128];
  int code = 0;
  EXPECT_EQ(file.Read(buffer, sizeof buffer, &code), -1);
  EXPECT_EQ(code, vcl::ERROR_CRC);
}

TEST(SystemErrors, MessagesAreTrimmedOfSpacesControlsAndFullStops) {
  EXPECT_EQ(vcl::TrimSystemMessage("Access is denied.\r\n"), "Access is denied");
  EXPECT_EQ(vcl::TrimSystemMessage("x . . "), "x");
  EXPECT_EQ(vcl::TrimSystemMessage(""), "");
  try {
    vcl::RaiseLastOSError(8);
    FAIL();
  } catch (const vcl::EOSError& e) {
    EXPECT_EQ(e.ErrorCode, 8);
    EXPECT_EQ(e.Message(), "System Error.  Code: 8.\r\nCannot allocate memory");
  }
}

}  // namespace

namespace {

// Root may read anything: run as root, the refusal is checked in a child that
// has become an unprivileged user; run as one, in a child as it is.
TEST(FileAccessUnprivileged, AFileWithoutReadPermissionIsAccessDenied) {
  auto path = std::filesystem::temp_directory_path() / ("velmora_noread_" + std::to_string(::getpid()));
  std::ofstream(path) << "secret";
  ::chmod(path.c_str(), 0200);
  pid_t child = ::fork();
  if (child == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    vcl::TSharedReadFile file;
    ::_exit(file.Open(path.string()));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::filesystem::remove(path);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot drop to an unprivileged user here";
  EXPECT_EQ(WEXITSTATUS(status), vcl::ERROR_ACCESS_DENIED);
}

}  // namespace
