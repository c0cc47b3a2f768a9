// The memory one load gives back is the next load's: the pane's old text goes
// just before the new one is read, and the new one is read into its pages;
// once the program has been idle a while, what was not taken goes back to
// the system.
#include <QElapsedTimer>

#include "FormFixture.h"
#include "platform/memory/BigBuffer.h"

namespace velmora_test {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// A text of about `mib` MiB in lines of 50 bytes, each file its own letters.
std::string Lines(std::size_t mib, char letter) {
  std::string line(49, letter);
  line += '\n';
  std::string text;
  text.reserve(mib * MiB);
  while (text.size() + line.size() <= mib * MiB) text += line;
  return text;
}

// Runs the event loop for `ms` milliseconds, as an idle program does.
void StayIdle(int ms) {
  QElapsedTimer idle;
  idle.start();
  while (idle.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST_F(FormTest, EachTextLoadTakesTheMemoryOfTheTextBeforeIt) {
  const std::string first = WriteFile("first.txt", Lines(8, 'a'));
  const std::string second = WriteFile("second.txt", Lines(8, 'b'));
  struct Step {
    vcl::TMenuItem* Item;
    const std::string& File;
  };
  const Step steps[] = {{Form1->Wczytajpliktekstowyautomatycznie1, first},
                        {Form1->Wczytajpliktekstowyautomatycznie1, second},
                        {Form1->Wczytajpliktekstowywspak1, first},
                        {Form1->Wczytajpliktekstowyautomatycznie1, second}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const std::size_t takenBefore = vcl::TBigBuffer::SpareBytesTaken();
    ASSERT_EQ(RunCommand(steps[i].Item, steps[i].File), "") << "step " << i;
    ASSERT_GT(Form1->Memo1->Text().size(), 8 * MiB) << "step " << i;
    // The text before this one held more than 8 MiB, and this one needs as
    // much: all of it comes from the pages the old one gave back.
    if (i > 0) {
      EXPECT_GE(vcl::TBigBuffer::SpareBytesTaken() - takenBefore, 8 * MiB)
          << "step " << i << " took fresh memory instead";
    }
  }
  EXPECT_EQ(Form1->Memo1->Text().substr(0, 5), "bbbbb");
  StayIdle(2500);
  EXPECT_EQ(vcl::TBigBuffer::SpareBytes(), 0u) << "spares kept by an idle program";
}

}  // namespace
}  // namespace velmora_test
