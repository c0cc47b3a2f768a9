// The caret steps over what a user sees as one character, as Qt's text
// widgets step: Left, Right and Delete take a grapheme cluster whole,
// Backspace takes one character back (an accent alone); a click lands on a
// cluster's boundary; rows copied as a user copies them start on one.
#include <QApplication>
#include <QClipboard>
#include <QTextBoundaryFinder>

#include <string>
#include <vector>

#include "textpane_fixture.h"

namespace velmora_test {
namespace {

struct TCluster {
  const char* Name;
  const char* Bytes;      // one grapheme cluster
  const char* LastChar;   // its last code point, which Backspace takes alone
};

const TCluster Clusters[] = {
    {"e with two accents", "e\xCC\x81\xCC\xA3", "\xCC\xA3"},
    {"family emoji", "👨‍👩‍👧‍👦", "👦"},
    {"thumb with skin tone", "👍🏽", "🏽"},
    {"flag", "🇵🇱", "🇱"},
    {"Hangul syllable of three jamo", "\u1100\u1161\u11A8", "\u11A8"},
    {"Devanagari consonant with vowel sign", "कि", "ि"},
    {"Hebrew letter with points", "שָׁ", "ׁ"},
    {"CR LF", "\r\n", "\n"},
};

class ClusterSteps : public TextPaneTest, public ::testing::WithParamInterface<TCluster> {};

TEST_P(ClusterSteps, ArrowsSelectAndDeleteTheClusterWhole) {
  const TCluster& c = GetParam();
  const std::string cluster = c.Bytes;
  const std::string text = "x" + cluster + "y";
  pane.SetText(text);
  pane.SetSelection(1, 1);
  QTest::keyClick(&pane, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(pane.SelText(), cluster) << c.Name;
  QTest::keyClick(&pane, Qt::Key_Right);
  EXPECT_EQ(pane.CaretPos(), 1 + cluster.size()) << c.Name;
  QTest::keyClick(&pane, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(pane.SelText(), cluster) << c.Name;
  QTest::keyClick(&pane, Qt::Key_Left);
  QTest::keyClick(&pane, Qt::Key_Left);
  EXPECT_EQ(pane.CaretPos(), 0u) << c.Name;

  pane.SetSelection(1, 1);
  QTest::keyClick(&pane, Qt::Key_Delete);
  EXPECT_EQ(pane.Text(), "xy") << c.Name;
  pane.Undo();

  // Backspace takes the last character only, as Qt's own widgets do.
  std::string last = c.LastChar;
  if (cluster == "\r\n") last = cluster;  // a line break goes whole
  pane.SetSelection(1 + cluster.size(), 1 + cluster.size());
  QTest::keyClick(&pane, Qt::Key_Backspace);
  EXPECT_EQ(pane.Text(), "x" + cluster.substr(0, cluster.size() - last.size()) + "y") << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Clusters, ClusterSteps, ::testing::ValuesIn(Clusters),
                         [](const ::testing::TestParamInfo<TCluster>& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

TEST_F(TextPaneTest, AClickInsideAClusterLandsOnItsBoundary) {
  const std::string family = "👨‍👩‍👧‍👦";
  pane.SetText("ab" + family + family + "cd");
  for (std::size_t cluster : {std::size_t{2}, 2 + family.size()}) {
    QRect from = pane.PosRect(cluster), to = pane.PosRect(cluster + family.size());
    for (int x = from.x(); x <= to.x(); ++x) {
      std::size_t pos = pane.PosAt(QPoint(x, from.y() + from.height() / 2));
      EXPECT_TRUE(pos == cluster || pos == cluster + family.size()) << x << " gave " << pos;
    }
  }
}

// Each row, selected from Home to Shift+End and copied, starts and ends on
// a cluster's boundary of its line, and the rows together are the line.
TEST_F(TextPaneTest, RowsCopiedAsAUserCopiesThemNeverCutACluster) {
  std::string line;
  const char* parts[] = {"👨‍👩‍👧‍👦", "🇵🇱🇯🇵", "e\xCC\x81\xCC\xA3", "\u1100\u1161\u11A8", "हिन्दी", "ภาษาไทย", "👍🏽", "العربية"};
  for (int i = 0; i < 160; ++i) line += std::string(parts[i % 8]) + (i % 3 == 0 ? " " : "");
  pane.SetText(line);
  QString whole = QString::fromStdString(line);
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, whole);
  QString joined;
  int rows = 0;
  for (std::size_t start = 0; start < pane.TextLength() && rows < 500; ++rows) {
    pane.SetSelection(start, start);  // the start of a row, as the caret goes there from the row before
    QTest::keyClick(&pane, Qt::Key_Home);
    QTest::keyClick(&pane, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    QString row = QApplication::clipboard()->text();
    clusters.setPosition(joined.size());
    EXPECT_TRUE(clusters.isAtBoundary()) << "row " << rows << " starts inside a cluster: " << row.toStdString();
    joined += row;
    ASSERT_GT(pane.CaretPos(), start);
    start = pane.CaretPos();
  }
  EXPECT_GT(rows, 8);
  EXPECT_EQ(joined, whole);
}

}  // namespace
}  // namespace velmora_test
