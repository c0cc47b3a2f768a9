// Files that are not plain readable text, chosen in the dialog: each ends in its
// box, and the window goes on working.
#include <sys/stat.h>
#include <unistd.h>

#include "FormFixture.h"

namespace velmora_test {
namespace {

TEST_F(FormTest, SpecialFilesEndInTheirBoxes) {
  std::string fifo = PathOf("fifo.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string dangling = PathOf("dangling.txt");
  ASSERT_EQ(::symlink(PathOf("gone.txt").c_str(), dangling.c_str()), 0);
  struct {
    std::string path;
    std::string whole, reversed;
  } cases[] = {
      // A FIFO with no writer would block an open for ever: refused first.
      {fifo, "Cannot open file \"" + fifo + "\". Permission denied.", "File access denied."},
      {"/dev/zero", "Cannot open file \"/dev/zero\". Permission denied.", "File access denied."},
      {"/dev/urandom", "Cannot open file \"/dev/urandom\". Permission denied.", "File access denied."},
      {dangling, "Cannot open file \"" + dangling + "\". No such file or directory.", "File not found."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, c.path), c.whole);
    EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowywspak1, c.path), c.reversed);
  }
  std::string fine = WriteFile("fine.txt", "fine");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, fine), "");
  EXPECT_EQ(Form1->Memo1->Text(), "fine");
}

TEST_F(FormTest, ATextOfTwoGibibytesOrMoreIsMoreThanThePaneTakes) {
  std::string huge = PathOf("huge.txt");
  {
    std::ofstream out(huge, std::ios::binary);
    out << "x";
  }
  ASSERT_EQ(::truncate(huge.c_str(), (std::int64_t{1} << 31) + 10), 0);  // sparse: no disk used
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, huge), "Text exceeds memo capacity.");
  EXPECT_EQ(Form1->Memo1->Text(), "");
}

// Kernel files whose size is not what they hold: the whole load reads once, as
// many bytes as the size says; the reversed load reads until a request finds
// nothing. Neither hangs or shows more than is there.
TEST_F(FormTest, FilesWhoseSizeIsNotWhatTheyHold) {
  auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  auto crlf = [](const std::string& text) {  // one line ending in LF
    return text.substr(0, text.find('\n'));
  };
  // Says 4096 bytes, holds a few ("0-1\n" on two cores).
  const std::string online = "/sys/devices/system/cpu/online";
  const std::string cpus = contents(online);
  ASSERT_FALSE(cpus.empty());
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, online), "");
  EXPECT_EQ(Form1->Memo1->Text(), crlf(cpus) + "\r\n");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowywspak1, online), "");
  std::string line = crlf(cpus);
  EXPECT_EQ(Form1->Memo1->Text(), std::string(line.rbegin(), line.rend()) + "\r\n");
  // Says 0 bytes, holds a line: the single read of its size reads nothing.
  const std::string version = "/proc/version";
  line = crlf(contents(version));
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, version), "");
  EXPECT_EQ(Form1->Memo1->Text(), "");
  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowywspak1, version), "");
  EXPECT_EQ(Form1->Memo1->Text(), std::string(line.rbegin(), line.rend()) + "\r\n");
}

// One line of 200 MB through both commands: whole, and back to front.
TEST_F(FormTest, ALineOfTwoHundredMegabytesLoadsWholeAndReversed) {
  constexpr std::size_t Size = 200u << 20;
  std::string text(Size, 'w');
  for (std::size_t i = 7; i < Size; i += 8) text[i] = ' ';
  text.front() = '<';
  text.back() = '>';
  std::string path = WriteFile("one-line.txt", text);
  text = std::string();  // the test holds no copy while the program loads

  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowyautomatycznie1, path), "");
  std::string shown = Form1->Memo1->Text();
  ASSERT_EQ(shown.size(), Size);
  EXPECT_EQ(shown.front(), '<');
  EXPECT_EQ(shown.back(), '>');
  shown = std::string();

  EXPECT_EQ(RunCommand(Form1->Wczytajpliktekstowywspak1, path), "");
  shown = Form1->Memo1->Text();
  ASSERT_EQ(shown.size(), Size + 2);
  EXPECT_EQ(shown.substr(0, 9), ">wwwwwww ");
  EXPECT_EQ(shown.substr(Size - 8), " wwwwww<\r\n");
}

}  // namespace
}  // namespace velmora_test
