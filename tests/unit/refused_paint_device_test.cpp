// Painting on a device that refuses the painter (as a display Qt has no pixel
// format for does): every kind of drawing is skipped, and Qt is never asked to
// draw with the inactive painter, which it answers with a warning at best and
// a crash at worst.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"
#include "platform/dib/Dib.h"
#include "platform/icon/IconImage.h"
#include "platform/qt/QtCanvas.h"

namespace {

std::vector<std::string> g_messages;

void Collect(QtMsgType, const QMessageLogContext&, const QString& message) {
  g_messages.push_back(message.toStdString());
}

TEST(RefusedPaintDevice, EveryDrawingIsSkippedWithoutAskingQt) {
  QImage refused;  // a null image has no paint engine
  QPainter painter;
  QtMessageHandler previous = qInstallMessageHandler(Collect);
  painter.begin(&refused);  // Qt says once that it cannot begin
  ASSERT_FALSE(painter.isActive());
  g_messages.clear();

  vcl::TQtCanvas canvas(painter, vcl::clWhite);
  vcl::TDib bitmap(4, 4, 24);
  auto metafile = mftest::Load(mftest::TEmfWriter().Brush(1, 0, mftest::Rgb(255, 0, 0)).Rect(1, 1, 50, 50).Finish());
  canvas.FillRect({0, 0, 10, 10}, vcl::clWhite);
  canvas.StretchDraw({0, 0, 305, 377}, bitmap, vcl::TStretchMode::ColorOnColor);
  canvas.DrawIcon(0, 0, vcl::StandardApplicationIcon());
  canvas.DrawIcon(0, 0, vcl::TIconImage{vcl::TDib(2, 2, 32), vcl::TDib(2, 2, 1)});  // through its mask
  metafile->Draw(canvas, {0, 0, 305, 377});

  qInstallMessageHandler(previous);
  EXPECT_TRUE(g_messages.empty()) << g_messages.size() << " messages, the first: " << g_messages.front();
}

}  // namespace
