// The picture command through the real menu and dialog, and what the pane shows.
#include "../unit/BmpWriter.h"
#include <QAccessible>
#include <QLabel>

#include "FormFixture.h"
#include "picture/JpegImage.h"
#include "picture/Picture.h"

namespace velmora_test {
namespace {

// A 2 x 2 bitmap, bottom row first as stored: red green / blue white on top.
std::string TwoByTwo() {
  bmptest::TBmpFile bmp;
  bmp.Width = 2;
  bmp.Height = 2;
  bmp.Pixels = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,   // bottom: blue, white
                0, 0, 0xFF, 0, 0xFF, 0, 0, 0};        // top: red, green
  auto bytes = bmp.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

QImage PaneImage() { return Form1->Image1->Handle()->grab().toImage(); }

TEST_F(FormTest, StartsWithTheBuiltInPictureDecodedAtTheFirstPaintOnly) {
  // A second window made from the same description, not yet shown.
  auto* second = new TForm1(app_);
  auto* jpeg = dynamic_cast<vcl::TJPEGImage*>(static_cast<vcl::TPicture*>(second->Image1->Picture.get())->Graphic());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->Width(), 1372);
  EXPECT_EQ(jpeg->Height(), 1905);
  EXPECT_EQ(jpeg->State(), vcl::TJPEGImage::TState::Loaded);  // making the window decodes nothing
  QImage pane = second->Image1->Handle()->grab().toImage();
  EXPECT_EQ(jpeg->State(), vcl::TJPEGImage::TState::Decoded);
  EXPECT_EQ(pane.size(), QSize(305, 377));
  // The picture's night sky at the top, its grass at the bottom.
  EXPECT_LT(pane.pixelColor(150, 5).lightness(), 100);
  EXPECT_GT(pane.pixelColor(150, 350).green(), pane.pixelColor(150, 350).blue());
  delete second;
}

TEST_F(FormTest, ABitmapFillsThePaneInFourBlocks) {
  std::string path = WriteFile("two.bmp", TwoByTwo());
  EXPECT_EQ(RunCommand(Form1->Wczytajobraz1, path), "");
  QImage pane = PaneImage();
  EXPECT_EQ(pane.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(pane.pixelColor(304, 0), QColor(0, 255, 0));
  EXPECT_EQ(pane.pixelColor(0, 376), QColor(0, 0, 255));
  EXPECT_EQ(pane.pixelColor(304, 376), QColor(255, 255, 255));
  EXPECT_EQ(pane.pixelColor(152, 188), QColor(255, 0, 0));  // nearest neighbour: no blending
  EXPECT_EQ(pane.pixelColor(153, 189), QColor(255, 255, 255));
}

TEST_F(FormTest, EveryFailedLoadKeepsThePicture) {
  std::string good = WriteFile("two.bmp", TwoByTwo());
  ASSERT_EQ(RunCommand(Form1->Wczytajobraz1, good), "");
  QImage before = PaneImage();
  struct {
    std::string name, bytes, message;
  } cases[] = {
      {"photo.png", "x", "Unknown picture file extension (.png)"},
      {"photo.PNG", "x", "Unknown picture file extension (.PNG)"},
      {"noext", "x", "Unknown picture file extension (.)"},
      {"ends.", "x", "Unknown picture file extension (.)"},
      {"short.bmp", "BM", "Stream read error."},
      {"jpeg.bmp", "\xFF\xD8\xFF\xE0 not a bitmap", "Bitmap image is not valid."},
      {"bitmap.jpg", "BM not a jpeg", "JPEG error #53."},
      {"type2.ico", std::string("\0\0\2\0\1\0", 6), "Icon image is not valid."},
      {"short.wmf", "tiny", "Metafile is not valid."},
  };
  for (const auto& c : cases) {
    std::string path = WriteFile(c.name, c.bytes);
    EXPECT_EQ(RunCommand(Form1->Wczytajobraz1, path), c.message) << c.name;
    EXPECT_EQ(PaneImage(), before) << c.name;
  }
  std::string missing = PathOf("missing.bmp");
  EXPECT_EQ(RunCommand(Form1->Wczytajobraz1, missing),
            "Cannot open file \"" + missing + "\". No such file or directory.");
  // An unknown extension is refused before any open: no such file is needed.
  EXPECT_EQ(RunCommand(Form1->Wczytajobraz1, PathOf("nowhere/x.gif")), "Unknown picture file extension (.gif)");
  EXPECT_EQ(PaneImage(), before);
}

TEST_F(FormTest, AnEmptyJpegFailsAtItsFirstPaintOnce) {
  std::string path = WriteFile("empty.jpg", "");
  EXPECT_EQ(RunCommand(Form1->Wczytajobraz1, path), "");  // the load itself succeeds
  // The error comes from the paint, in a box shown right after it.
  auto repaint = [] { Form1->Image1->Handle()->repaint(); };
  EXPECT_EQ(BoxOfPaint(repaint), "JPEG error #42.");
  EXPECT_EQ(BoxOfPaint(repaint, 100), "");  // later paints raise nothing
}

// A message is text, never markup, whatever characters a file name holds: the
// box shows (as a screen reader reads it) and copies exactly the message.
TEST_F(FormTest, ErrorBoxShowsAndCopiesItsTextLiterally) {
  const std::string name = PathOf("<b>bold</b> &amp; <i>x</i>.txt");
  const std::string message = "Cannot open file \"" + name + "\". No such file or directory.";
  QObject scope;
  QString shown, copied;
  WhenModal<QFileDialog>(&scope, [&name](QWidget* modal) { TypeIntoDialog(modal, name); });
  WhenModal<QMessageBox>(&scope, [&shown, &copied](QWidget* modal) {
    auto* label = modal->findChild<QLabel*>("qt_msgbox_label");
    if (QAccessibleInterface* reader = label ? QAccessible::queryAccessibleInterface(label) : nullptr)
      shown = reader->text(QAccessible::Name);
    QApplication::clipboard()->clear();
    QApplication::setActiveWindow(modal);
    QTest::keyClick(modal, Qt::Key_C, Qt::ControlModifier);
    copied = QApplication::clipboard()->text();
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
  });
  Form1->Wczytajpliktekstowyautomatycznie1->Action->trigger();
  EXPECT_EQ(shown.toStdString(), message);
  EXPECT_EQ(copied.toStdString(), message);
}

TEST_F(FormTest, ErrorBoxCopiesItsTextWithCtrlC) {
  QObject scope;
  QString copied;
  WhenModal<QFileDialog>(&scope, [this](QWidget* modal) { TypeIntoDialog(modal, PathOf("x.png")); });
  WhenModal<QMessageBox>(&scope, [&copied](QWidget* modal) {
    QApplication::clipboard()->clear();
    QApplication::setActiveWindow(modal);
    QTest::keyClick(modal, Qt::Key_C, Qt::ControlModifier);
    copied = QApplication::clipboard()->text();
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
  });
  Form1->Wczytajobraz1->Action->trigger();
  EXPECT_EQ(copied.toStdString(), "Unknown picture file extension (.png)");
}

}  // namespace
}  // namespace velmora_test
