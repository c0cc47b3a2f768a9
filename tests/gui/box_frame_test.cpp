// The message box's own frame, given where Qt would draw its frame with
// minimize and maximize buttons (Wayland without the compositor's frames).
#include <QMessageBox>
#include <QMouseEvent>

#include "FormFixture.h"
#include "platform/qt/BoxFrame.h"

namespace velmora_test {
namespace {

// How many pixels of a square of the bar differ from its background.
int InkIn(const QImage& bar, QRect square) {
  const QRgb background = bar.pixel(bar.width() / 2, 2);
  int ink = 0;
  for (int y = square.top(); y <= square.bottom(); ++y)
    for (int x = square.left(); x <= square.right(); ++x) ink += bar.pixel(x, y) != background;
  return ink;
}

void Click(QWidget* widget, QPoint at) {
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

TEST(BoxFrame, TitleBarCarriesTheCaptionAndACloseButtonOnly) {
  QMessageBox box(QMessageBox::Critical, "velmora", "Cannot open file \"x\". No such file or directory.",
                  QMessageBox::Ok);
  vcl::FrameAsAMessageBox(box);
  box.show();
  QApplication::processEvents();
  EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
  auto* bar = box.findChild<QWidget*>("BoxTitleBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->geometry(), QRect(0, 0, box.width(), 30));
  // The box's own parts stand inside the frame: below the bar, within 3
  // pixels of the other edges.
  for (auto* part : box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (part == bar || !part->isVisible()) continue;
    EXPECT_GE(part->y(), 30) << part->metaObject()->className();
    EXPECT_GE(part->x(), 3) << part->metaObject()->className();
    EXPECT_LE(part->geometry().right(), box.width() - 4) << part->metaObject()->className();
    EXPECT_LE(part->geometry().bottom(), box.height() - 4) << part->metaObject()->className();
  }

  // Qt's frame draws maximize and minimize left of the close button, each an
  // 18-pixel square 5 pixels apart; here only the close button and the
  // caption are drawn.
  const QImage image = bar->grab().toImage();
  const int closeLeft = bar->width() - 18 - 8, top = 6;
  EXPECT_GT(InkIn(image, QRect(closeLeft, top, 18, 18)), 10) << "no close button";
  EXPECT_EQ(InkIn(image, QRect(closeLeft - 23, top, 18, 18)), 0) << "a maximize button";
  EXPECT_EQ(InkIn(image, QRect(closeLeft - 46, top, 18, 18)), 0) << "a minimize button";
  EXPECT_GT(InkIn(image, QRect(bar->width() / 2 - 20, top, 40, 18)), 10) << "no caption";

  // Clicks where Qt's frame has its other buttons leave the box open; the
  // close button closes it as OK.
  Click(bar, QPoint(closeLeft - 23 + 9, 15));
  Click(bar, QPoint(closeLeft - 46 + 9, 15));
  QApplication::processEvents();
  EXPECT_TRUE(box.isVisible());
  Click(bar, QPoint(closeLeft + 9, 15));
  QApplication::processEvents();
  EXPECT_FALSE(box.isVisible());
}

// Where the window system draws the frame (X11 and the offscreen platform), the
// error box keeps that frame.
TEST_F(FormTest, ErrorBoxKeepsTheWindowSystemsFrameWhereItDrawsOne) {
  bool frameless = true;
  QObject scope;
  WhenModal<QMessageBox>(&scope, [&frameless](QWidget* box) {
    frameless = box->windowFlags() & Qt::FramelessWindowHint;
    EXPECT_EQ(box->findChild<QWidget*>("BoxTitleBar"), nullptr);
    qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
  });
  vcl::Application->ShowException(vcl::Exception("a message"));
  EXPECT_FALSE(frameless);
}

}  // namespace
}  // namespace velmora_test
