// The main window as it starts: settings, panes, menu, focus, closing.
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "FormFixture.h"
#include "platform/qt/FormWindow.h"

namespace velmora_test {
namespace {

TEST_F(FormTest, StartsWithItsStoredSettingsAndPanes) {
  QWidget* window = Form1->Handle();
  EXPECT_EQ(window->windowTitle().toStdString(), "Velmora");
  // The frame, not the client area, stands at the stored place and size.
  QTest::qWait(300);
  EXPECT_EQ(window->frameGeometry(), QRect(256, 186, 870, 480));
  EXPECT_EQ(Form1->Image1->Handle()->geometry(), QRect(16, 20, 305, 377));
  EXPECT_EQ(Form1->Memo1->Handle()->geometry(), QRect(328, 20, 525, 377));
  EXPECT_EQ(Form1->RangeWidth(), 853);
  EXPECT_EQ(Form1->RangeHeight(), 397);
  EXPECT_EQ(Form1->Memo1->Text(), "Memo1\r\n");
  EXPECT_TRUE(Form1->Memo1->Focused());
  EXPECT_EQ(vcl::Application->Title, "velmora");
}

// The window's font is asked for by name, so the desktop's default sans
// (which VELMORA_DEFAULT_SANS names where a run sets it) changes nothing: the
// font measures as the window was designed with, and the panes keep their size.
TEST_F(FormTest, AsksForItsFontByNameWhateverTheDefaultSans) {
  if (const char* expected = std::getenv("VELMORA_DEFAULT_SANS"))
    ASSERT_EQ(QFontInfo(QFont(QStringLiteral("sans-serif"))).family().toStdString(), expected)
        << "the run's fontconfig file did not make the default sans";
  QFont font = Form1->Impl().Window->Client()->font();
  EXPECT_EQ(QFontInfo(font).family().toStdString(), "DejaVu Sans");
  EXPECT_EQ(QFontMetrics(font).height(), 13);
  EXPECT_EQ(QFontInfo(Form1->Memo1->Handle()->font()).family().toStdString(), "DejaVu Sans");
}

// The text pane is the only control that holds the keyboard focus: clicks on
// the other parts of the window and Tab leave it there, and typing edits it.
TEST_F(FormTest, FocusStaysInTheTextPaneWhateverTheUserClicksOrTabs) {
  auto& window = *Form1->Impl().Window;
  QApplication::setActiveWindow(&window);
  const std::vector<std::pair<const char*, std::function<void()>>> actions = {
      {"click on the picture", [] { QTest::mouseClick(Form1->Image1->Handle(), Qt::LeftButton, {}, {10, 10}); }},
      {"click on the background", [&] { QTest::mouseClick(window.Client(), Qt::LeftButton, {}, {5, 390}); }},
      {"click on the scroll area", [&] { QTest::mouseClick(window.ScrollArea(), Qt::LeftButton, {}, {2, 2}); }},
      {"click on the text pane", [] { QTest::mouseClick(Form1->Memo1->Handle(), Qt::LeftButton, {}, {5, 5}); }},
      {"Tab", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
      {"Shift+Tab", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier); }},
  };
  for (const auto& [name, act] : actions) {
    act();
    QApplication::processEvents();
    EXPECT_TRUE(Form1->Memo1->Focused()) << name;
    ASSERT_NE(QApplication::focusWidget(), nullptr) << name;
    QTest::keyClicks(QApplication::focusWidget(), "B");
  }
  // Every "B" reached the pane.
  const std::string text = Form1->Memo1->Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), 'B'), 6) << text;
  // Nothing else in the window takes the focus at all.
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (w->focusPolicy() == Qt::NoFocus || !w->isVisible()) continue;
    EXPECT_TRUE(w == Form1->Memo1->Handle() || Form1->Memo1->Handle()->isAncestorOf(w))
        << w->metaObject()->className() << " " << w->objectName().toStdString();
  }
}

TEST_F(FormTest, MenuCarriesItsAutomaticAccessKeys) {
  EXPECT_EQ(Form1->Plik1->Action->text().toStdString(), "&Plik");
  EXPECT_EQ(Form1->Wyjscie1->Action->text().toStdString(), "&Wyjście");
  EXPECT_EQ(Form1->Wczytajpliktekstowyautomatycznie1->Action->text().toStdString(),
            "&Wczytaj plik tekstowy automatycznie");
  EXPECT_EQ(Form1->Wczytajobraz1->Action->text().toStdString(), "W&czytaj obraz");
  EXPECT_EQ(Form1->Wczytajpliktekstowywspak1->Action->text().toStdString(), "Wc&zytaj plik tekstowy wspak");
  // "Wyjście" is a command on the bar itself, with no drop-down.
  EXPECT_EQ(Form1->Wyjscie1->SubMenu, nullptr);
  auto* window = static_cast<QMainWindow*>(Form1->Handle());
  EXPECT_TRUE(window->menuBar()->actions().contains(Form1->Wyjscie1->Action));
}

// Pixels of the bar's highlight colour inside the title of `action`.
int HighlightedPixels(QMenuBar* bar, QAction* action) {
  const QImage image = bar->grab().toImage();
  const QRect title = bar->actionGeometry(action);
  const QRgb highlight = bar->palette().color(QPalette::Highlight).rgb();
  int count = 0;
  for (int y = title.top(); y <= title.bottom(); ++y)
    for (int x = title.left(); x <= title.right(); ++x)
      if (image.pixel(x, y) == highlight) ++count;
  return count;
}

// Alt+P, then Esc: the drop-down closes and the bar stays in keyboard mode,
// where the next letter picks a title. The chosen title shows it; a second Esc
// ends the mode and the keys go back to the pane.
TEST_F(FormTest, EscOutOfTheDropDownLeavesItsTitleHighlightedOnTheBar) {
  auto* window = static_cast<QMainWindow*>(Form1->Handle());
  QMenuBar* bar = window->menuBar();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(Form1->Memo1->Focused());
  EXPECT_EQ(HighlightedPixels(bar, Form1->Plik1->Action), 0);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
  QTRY_COMPARE(QApplication::activePopupWidget(), Form1->Plik1->SubMenu);
  QTest::keyClick(Form1->Plik1->SubMenu, Qt::Key_Escape);
  QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
  EXPECT_TRUE(bar->hasFocus()) << "the bar left keyboard mode";
  EXPECT_GT(HighlightedPixels(bar, Form1->Plik1->Action), 20) << "keyboard mode with no title highlighted";
  EXPECT_EQ(HighlightedPixels(bar, Form1->Wyjscie1->Action), 0);

  QTest::keyClick(bar, Qt::Key_Escape);
  QTRY_VERIFY(Form1->Memo1->Focused());
  EXPECT_EQ(HighlightedPixels(bar, Form1->Plik1->Action), 0);
  QTest::keyClicks(QApplication::focusWidget(), "w");
  EXPECT_EQ(Form1->Memo1->Text().substr(0, 1), "w");
}

TEST_F(FormTest, ScrollBarsComeWhenTheClientAreaIsSmallerThanThePanes) {
  auto& window = *Form1->Impl().Window;
  window.resize(600, 480);
  QApplication::processEvents();
  EXPECT_TRUE(window.ScrollArea()->horizontalScrollBar()->isVisible());
  EXPECT_EQ(Form1->Memo1->Handle()->geometry(), QRect(328, 20, 525, 377));  // panes keep place and size
  window.resize(1000, 600);
  QApplication::processEvents();
  EXPECT_FALSE(window.ScrollArea()->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(window.ScrollArea()->verticalScrollBar()->isVisible());
}

TEST_F(FormTest, WyjscieEndsTheLoopWithExitCodeZero) {
  QTimer::singleShot(0, [] { Form1->Wyjscie1->Action->trigger(); });
  EXPECT_EQ(vcl::Application->Run(), 0);
}

TEST_F(FormTest, ClosingTheWindowEndsTheLoopWithExitCodeZero) {
  QTimer::singleShot(0, [] { Form1->Handle()->close(); });
  EXPECT_EQ(vcl::Application->Run(), 0);
}

}  // namespace
}  // namespace velmora_test

namespace velmora_test {
namespace {

// A pane made before the program's parts were registered says so, instead of
// leaving a pane without lines or pictures for a command to stumble on.
TEST(ProgramParts, APaneMadeBeforeItsPartsAreRegisteredRaisesAClearError) {
  vcl::TMemo::LinesFactory = nullptr;
  vcl::TImage::PictureFactory = nullptr;
  try {
    vcl::TMemo memo(nullptr);
    ADD_FAILURE() << "a memo without lines was made";
  } catch (const vcl::EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "TMemo made before its lines were registered");
  }
  try {
    vcl::TImage image(nullptr);
    ADD_FAILURE() << "a picture pane without a holder was made";
  } catch (const vcl::EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "TImage made before its picture holder was registered");
  }
  vcl::RegisterProgramParts(24);
  vcl::TMemo memo(nullptr);
  EXPECT_NE(memo.Lines, nullptr);
  vcl::TImage image(nullptr);
  EXPECT_NE(image.Picture, nullptr);
  vcl::UnregisterProgramParts();
}

}  // namespace
}  // namespace velmora_test
