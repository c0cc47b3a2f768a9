// The thumbnailer draws a metafile as the picture pane does: the same file,
// loaded through the menu into the pane and given to the built thumbnailer at
// the pane's size, shows the same pixels, with transparency where the pane
// shows its background.
#include <QImage>
#include <QProcess>

#include "../unit/MetafileWriter.h"
#include "FormFixture.h"
#include "platform/vcl/Graphics.h"

namespace velmora_test {
namespace {

using mftest::Rgb;

// Shapes, text and a bitmap over a frame of the pane's own proportions
// (305 x 377 reference pixels), so that at 377 pixels the thumbnail is the pane.
std::vector<std::uint8_t> RichEnhancedMetafile() {
  mftest::TEmfWriter w;
  w.Pen(1, 0, 3, Rgb(0, 0, 160)).Brush(2, 0, Rgb(250, 200, 0)).Add(mftest::emr::Ellipse, {20, 20, 280, 200});
  w.Brush(3, 2 /* hatched */, Rgb(0, 128, 0), 3).Rect(40, 220, 200, 360);
  w.Add(mftest::emr::SetBkMode, {1}).Add(mftest::emr::SetTextColor, {Rgb(200, 0, 0)});
  w.Font(4, -36, 0, u"Sans").Text(30, 90, u"Velmora");
  w.StretchDib(210, 230, 80, 120, mftest::Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}}), 2, 2);
  w.Pen(5, 0, 1, Rgb(0, 0, 0)).Add(mftest::emr::MoveToEx, {5, 370}).Add(mftest::emr::LineTo, {300, 5});
  return w.Finish();
}

std::vector<std::uint8_t> RichWindowsMetafile() {
  using namespace mftest;
  TWmfWriter w;
  w.Brush(0, Rgb(0, 120, 255)).Add(meta::SelectObject, {0}).Pen(0, 2, Rgb(90, 0, 90)).Add(meta::SelectObject, {1});
  w.Add(meta::Polygon, {3, 10, 10, 290, 40, 60, 200});
  w.Add(meta::Ellipse, {370, 300, 220, 120});  // bottom, right, top, left
  w.Add(meta::SetBkMode, {1}).Add(meta::SetTextColor, {0x00C8, 0});
  w.Add(meta::CreateFontIndirect, {-40, 0, 0, 0, 700, 0, 0, 0, 0, 'S' | ('a' << 8), 'n' | ('s' << 8), 0});
  w.Add(meta::SelectObject, {2});
  w.Add(meta::TextOut, {4, 'W' | ('E' << 8), 'M' | ('F' << 8), 330, 20});  // length, text, y, x
  // The bounding box is the pane at 96 units to the inch.
  return Placeable(w.Finish(), 0, 0, 305, 377, 96);
}

QImage Thumbnail(const std::string& input, const std::string& output, int side) {
  QProcess process;
  process.start(VELMORA_THUMBNAILER, {QString::number(side), QString::fromStdString(input),
                                      QString::fromStdString(output)});
  EXPECT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QImage(QString::fromStdString(output), "PNG");
}

class ThumbnailPaneTest : public FormTest {
 protected:
  // Loads the file into the pane, makes its thumbnail at the pane's height,
  // and compares them pixel by pixel: the thumbnail laid over the pane's
  // background must be the pane.
  void Compare(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = WriteFile(name, std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(RunCommand(Form1->Wczytajobraz1, path), "");
    const QImage pane = Form1->Image1->Handle()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(pane.size(), QSize(305, 377));
    const QImage thumbnail = Thumbnail(path, PathOf(name + ".png"), 377).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(thumbnail.size(), pane.size());

    const vcl::TColor back = vcl::ColorToRGB(vcl::clBtnFace);
    const int backRgb[3] = {static_cast<int>(back & 0xFF), static_cast<int>((back >> 8) & 0xFF),
                            static_cast<int>((back >> 16) & 0xFF)};
    int drawn = 0, transparent = 0, differ = 0;
    for (int y = 0; y < 377; ++y)
      for (int x = 0; x < 305; ++x) {
        const QRgb t = thumbnail.pixel(x, y), p = pane.pixel(x, y);
        const int a = qAlpha(t);
        const int over[3] = {(qRed(t) * a + backRgb[0] * (255 - a) + 127) / 255,
                             (qGreen(t) * a + backRgb[1] * (255 - a) + 127) / 255,
                             (qBlue(t) * a + backRgb[2] * (255 - a) + 127) / 255};
        const bool same = std::abs(over[0] - qRed(p)) <= 2 && std::abs(over[1] - qGreen(p)) <= 2 &&
                          std::abs(over[2] - qBlue(p)) <= 2;
        if (!same && differ++ < 5)
          ADD_FAILURE() << name << ": pixel " << x << ", " << y << " is " << std::hex << p << " in the pane, "
                        << t << " in the thumbnail";
        drawn += a == 255;
        transparent += a == 0;
      }
    EXPECT_EQ(differ, 0) << name;
    // Both a picture and its background are there to compare.
    EXPECT_GT(drawn, 305 * 377 / 10) << name;
    EXPECT_GT(transparent, 305 * 377 / 10) << name;
  }
};

TEST_F(ThumbnailPaneTest, AnEnhancedMetafileDrawsAsInThePane) { Compare("rich.emf", RichEnhancedMetafile()); }

TEST_F(ThumbnailPaneTest, AWindowsMetafileDrawsAsInThePane) { Compare("rich.wmf", RichWindowsMetafile()); }

}  // namespace
}  // namespace velmora_test
