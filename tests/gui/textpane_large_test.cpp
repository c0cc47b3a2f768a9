// Texts far larger than a screen: only what is in view is laid out, a line of
// hundreds of megabytes included, whether it comes whole or at the top; and
// the pane repaints once after a suspended update.
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "textpane_fixture.h"

namespace velmora_test {
namespace {

constexpr std::size_t LineBytes = 200u << 20;  // one line of 200 MB
// Far more than any pane shows, far less than the line.
constexpr std::uint64_t InViewBytes = 1u << 20;

// A line of words, so that wrapping has blanks to break after.
std::string HugeLine() {
  std::string line(LineBytes, 'w');
  for (std::size_t i = 7; i < line.size(); i += 8) line[i] = ' ';
  line.back() = 'z';
  return line;
}

void Render(vcl::TTextPaneWidget& pane) {
  QImage image(pane.size(), QImage::Format_RGB32);
  pane.render(&image);
}

class HugeLineTest : public TextPaneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HugeLineTest, ScrollsToItsEndLayingOutOnlyTheView) {
  bool reversed = GetParam();
  std::uint64_t before = pane.LaidOutBytes();
  if (reversed) {
    pane.Clear();
    std::string line = HugeLine() + "\r\n";
    ASSERT_TRUE(pane.InsertAtTop(line));
  } else {
    ASSERT_TRUE(pane.SetText(HugeLine()));
  }
  std::size_t length = LineBytes + (reversed ? 2 : 0);
  ASSERT_EQ(pane.TextLength(), length);
  Render(pane);
  QTest::keyClick(&pane, Qt::Key_End, Qt::ControlModifier);
  Render(pane);
  EXPECT_EQ(pane.CaretPos(), length);
  QRect caret = pane.PosRect(pane.CaretPos());
  EXPECT_TRUE(pane.viewport()->rect().contains(caret.topLeft())) << caret.y();
  if (!reversed) {
    // The last row holds the line's last character.
    EXPECT_TRUE(pane.viewport()->rect().contains(pane.PosRect(LineBytes - 1).topLeft()));
  }
  // Back up a few rows and down again, as a reader would.
  QTest::keyClick(&pane, Qt::Key_Up);
  QTest::keyClick(&pane, Qt::Key_PageUp);
  Render(pane);
  EXPECT_LT(pane.CaretPos(), LineBytes);
  EXPECT_GT(pane.CaretPos(), LineBytes - InViewBytes);
  EXPECT_LT(pane.LaidOutBytes() - before, InViewBytes);
}

INSTANTIATE_TEST_SUITE_P(WholeAndReversed, HugeLineTest, ::testing::Bool());

TEST_F(TextPaneTest, ManyLinesAtTopKeepLinesInOrder) {
  pane.Clear();
  for (int i = 0; i < 100000; ++i) ASSERT_TRUE(pane.InsertAtTop(std::to_string(i) + "\r\n"));
  EXPECT_EQ(pane.Document().LineCount(), 100001u);
  EXPECT_EQ(pane.Document().Read(pane.Document().LineStart(0), 5), "99999");
  EXPECT_EQ(pane.Document().Read(pane.Document().LineStart(99999), 1), "0");
  QApplication::processEvents();
  EXPECT_EQ(pane.verticalScrollBar()->maximum(), 100001 - pane.PageRows());
}

TEST_F(TextPaneTest, SuspendedUpdateRepaintsOnceAtTheEnd) {
  struct TPaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++Paints;
      return false;
    }
  } counter;
  QApplication::processEvents();
  pane.viewport()->installEventFilter(&counter);
  pane.BeginUpdate();
  pane.SetText("a\r\nb");
  pane.InsertAtTop("c\r\n");
  QApplication::processEvents();
  EXPECT_EQ(counter.Paints, 0);
  pane.EndUpdate();
  EXPECT_EQ(counter.Paints, 1);
  EXPECT_EQ(pane.Text(), "c\r\na\r\nb");
}

}  // namespace
}  // namespace velmora_test
