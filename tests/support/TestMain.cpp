// One main for the unit and window tests: Qt's offscreen platform, one
// application object for the whole run, the code page fixed to UTF-8.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/encoding/CodePage.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  vcl::SetCodePage("UTF-8");
  return RUN_ALL_TESTS();
}
