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

}  // namespace
}  // namespace velmora_test
