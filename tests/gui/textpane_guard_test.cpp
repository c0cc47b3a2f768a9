// The pane in the real window when an edit fails: the error box shows the
// error, the text stays as it was, and the pane goes on working.
#include <QClipboard>
#include <QGuiApplication>

#include <optional>

#include "FormFixture.h"
#include "platform/textpane/TextPaneWidget.h"
#include "platform/vcl/StdCtrls.h"
#include "support/FailingAllocation.h"

namespace velmora_test {
namespace {

TEST_F(FormTest, PasteThatRunsOutOfMemoryShowsTheErrorAndKeepsTheText) {
  auto* pane = qobject_cast<vcl::TTextPaneWidget*>(Form1->Memo1->Handle());
  ASSERT_NE(pane, nullptr);
  pane->SetText("kept\r\ntext");
  pane->SetSelection(2, 2);
  // Four million characters: taking them from the clipboard needs more than
  // the memory left.
  constexpr int Characters = 4 << 20;
  QGuiApplication::clipboard()->setText(QString(Characters, QChar(u'x')));
  std::optional<TFailingAllocation> failing;
  failing.emplace(TFailing::FromSize, 6u << 20);
  std::string shown;
  QObject scope;
  WhenModal<QMessageBox>(&scope, [&](QWidget* box) {
    failing.reset();
    auto* message = qobject_cast<QMessageBox*>(box);
    shown = message->text().toStdString();
    message->button(QMessageBox::Ok)->click();
  });
  QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
  bool refused = TFailingAllocation::Refused();
  failing.reset();
  QApplication::processEvents();
  EXPECT_TRUE(refused);
  EXPECT_EQ(shown, "Out of memory.");
  EXPECT_EQ(pane->Text(), "kept\r\ntext");
  EXPECT_EQ(pane->CaretPos(), 2u);
  // With memory to spare the same paste goes in.
  QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane->TextLength(), 10u + Characters);
  EXPECT_EQ(pane->CaretPos(), 2u + Characters);
}

}  // namespace
}  // namespace velmora_test
