// The window and its picture decoders: a decoder that dies in the middle of a
// picture costs the user that picture and nothing more.
#include <gtest/gtest.h>

#include <QThread>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>
#include <sys/wait.h>

#include "../unit/BmpWriter.h"
#include "FormFixture.h"
#include "platform/apart/DecoderProcess.h"

namespace velmora_test {
namespace {

// A picture of noise, slow enough to decode that a kill lands inside it.
std::string NoiseJpeg(const std::filesystem::path& dir, int width, int height) {
  const std::filesystem::path ppm = dir / "noise.ppm", jpeg = dir / "noise.jpg";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    std::uint32_t state = 12345;
    std::string row(static_cast<std::size_t>(width) * 3, '\0');
    for (int y = 0; y < height; ++y) {
      for (char& c : row) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
      out << row;
    }
  }
  const std::string command = "cjpeg -quality 95 '" + ppm.string() + "' > '" + jpeg.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return jpeg.string();
}

// Each kind loaded through the menu and shown: read and drawn by decoders
// whose status shows a seccomp filter and no new privileges, none of them
// the window itself.
TEST_F(FormTest, EveryKindIsReadAndDrawnByConfinedDecoders) {
  std::vector<std::string> statuses;
  vcl::SetDecoderWatcher([&](int pid, vcl::TDecoderJob, vcl::TDecoderStage stage) {
    if (stage != vcl::TDecoderStage::Answered) return;
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line, seen = pid == ::getpid() ? "the window;" : "";
    while (std::getline(file, line))
      if (line.rfind("Seccomp:", 0) == 0 || line.rfind("NoNewPrivs:", 0) == 0) seen += line + ";";
    statuses.push_back(seen);
  });
  const std::string corpus = std::string(VELMORA_SOURCE_DIR) + "/fuzz/corpus/";
  // Jobs: the load, and the first paint of the kinds that decode or play there.
  const std::pair<const char*, std::size_t> kinds[] = {
      {"bitmap/bits24.bmp", 1}, {"jpeg/baseline.jpg", 2}, {"icon/bpp_16.ico", 2},
      {"emf/rich.emf", 2},      {"wmf/rich.wmf", 2},
  };
  for (const auto& [file, jobs] : kinds) {
    statuses.clear();
    EXPECT_EQ(RunCommand(Form1->Wczytajobraz1, corpus + file), "") << file;
    Form1->Image1->Handle()->grab();  // a paint, as the screen asks for one
    ASSERT_EQ(statuses.size(), jobs) << file;
    for (const std::string& seen : statuses) EXPECT_EQ(seen, "NoNewPrivs:\t1;Seccomp:\t2;") << file;
  }
  vcl::SetDecoderWatcher({});
}

TEST_F(FormTest, ADecoderKilledInTheMiddleOfABigJpegEndsInTheBoxAndTheWindowGoesOn) {
  const std::string big = NoiseJpeg(dir_, 4000, 3000);
  int killed = 0;
  vcl::SetDecoderWatcher([&](int pid, vcl::TDecoderJob job, vcl::TDecoderStage stage) {
    if (job != vcl::TDecoderJob::DecodeJpeg || stage != vcl::TDecoderStage::RequestSent) return;
    QThread::msleep(40);  // the decoder is in the picture's rows by now
    ::kill(pid, SIGKILL);
    ++killed;
  });
  // The load itself succeeds; the first paint comes with the command or
  // right after it, and its box after that paint.
  std::string box = RunCommand(Form1->Wczytajobraz1, big);
  auto repaint = [] { Form1->Image1->Handle()->repaint(); };
  if (box.empty()) box = BoxOfPaint([&] {
    if (killed == 0) repaint();
  }, 1000);
  vcl::SetDecoderWatcher({});
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(box, "The picture decoder failed: Killed.");
  // Nothing is left running or unreaped.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  // Later paints raise nothing, as after any failed decode.
  EXPECT_EQ(BoxOfPaint(repaint, 100), "");

  // The next picture gets a decoder of its own.
  bmptest::TBmpFile red;
  red.Width = 1;
  red.Height = 1;
  red.Pixels = {0, 0, 0xFF, 0};  // blue, green, red, padding
  const auto bytes = red.Bytes();
  EXPECT_EQ(RunCommand(Form1->Wczytajobraz1, WriteFile("red.bmp", std::string(bytes.begin(), bytes.end()))), "");
  const QImage pane = Form1->Image1->Handle()->grab().toImage();
  EXPECT_EQ(pane.pixel(150, 150), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace velmora_test
