#pragma once
// A text pane on the offscreen platform, sized and focused, with a hand that
// presses keys and clicks at document positions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <string>

#include "platform/encoding/CodePage.h"
#include "platform/textpane/TextPaneWidget.h"

namespace velmora_test {

class TextPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::SetCodePage("UTF-8");
    pane.resize(400, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    Focus(true);
  }
  void TearDown() override { vcl::SetCodePage("UTF-8"); }

  // Focus as the window system gives and takes it.
  void Focus(bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&pane, &event);
  }
  // The point in the viewport where the caret stands for pos.
  QPoint PointOf(std::size_t pos) {
    QRect r = pane.PosRect(pos);
    return QPoint(r.x(), r.y() + r.height() / 2);
  }
  void Drag(std::size_t from, std::size_t to) {
    QTest::mousePress(pane.viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(from));
    QPoint point = PointOf(to);
    QMouseEvent move(QEvent::MouseMove, point, pane.viewport()->mapToGlobal(point), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &move);
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }
  // A double-click at `from` whose second press stays down while the mouse
  // moves to `to`, as a user selecting word by word.
  void DoubleClickDrag(std::size_t from, std::size_t to) {
    QPoint start = PointOf(from) + QPoint(1, 0);
    QTest::mousePress(pane.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent twice(QEvent::MouseButtonDblClick, start, pane.viewport()->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &twice);
    QPoint point = PointOf(to) + QPoint(1, 0);
    QMouseEvent move(QEvent::MouseMove, point, pane.viewport()->mapToGlobal(point), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane.viewport(), &move);
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }
  // Typed characters as the keyboard delivers them, one key press each.
  void Type(const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                      QString(c));
      QApplication::sendEvent(&pane, &press);
    }
  }
  std::size_t Anchor() const {
    return pane.CaretPos() == pane.SelStart() ? pane.SelStart() + pane.SelLength() : pane.SelStart();
  }

  vcl::TTextPaneWidget pane;
};

}  // namespace velmora_test
