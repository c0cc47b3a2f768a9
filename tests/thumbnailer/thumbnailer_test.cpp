// The built velmora-thumbnailer, run as a file manager runs it: SIZE INPUT
// OUTPUT, no display, and what it leaves behind (one PNG, or nothing and one
// line on standard error).
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "unit/BmpWriter.h"
#include "unit/MetafileWriter.h"
#include "unit/icon_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using mftest::Rgb;

// What one run of the program left behind. ExitCode keeps its -1 when the run was killed for
// taking too long and is set to -1 after a crash, so neither an expected 0 nor an expected 1 can
// match such a run.
struct TRun {
  int ExitCode = -1;
  std::string Error;  // standard error
  std::string Output; // standard output
};

// Gives each test a directory tree of its own: inputs are written to "in", while "out" and "home"
// are what the child process is pointed at. Keeping inputs apart lets Leftovers search the other
// two without meeting the test's own files.
class ThumbnailerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test binaries that run at the same time apart, and the test name keeps
    // the tests of one process apart.
    dir_ = fs::temp_directory_path() /
           ("velmora_thumbnailer_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended without TearDown may have left a tree under the same name, and its files
    // would count as leftovers here.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "in");
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "home");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Input(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / "in" / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the child can open it. Empty bytes still create a file, which the "empty" cases rely
    // on.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  // Only builds the path. The file exists once the thumbnailer has written it, so tests can use
  // its absence as proof that nothing came out.
  std::string Out(const std::string& name = "thumbnail.png") const { return (dir_ / "out" / name).string(); }

  // Runs the thumbnailer with a home and a working folder of its own, a
  // display that is not there, and no runtime folder but the output's folder
  // as the temporary one, as in a thumbnail sandbox (where Qt would make a
  // runtime folder of its own there).
  TRun Run(const std::vector<std::string>& arguments, int waitMs = 60000) {
    QProcess process;
    // Starts from the inherited environment and then replaces what matters, so that settings the
    // child needs to load its libraries stay in place.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString((dir_ / "home").string()));
    env.insert("XDG_CACHE_HOME", QString::fromStdString((dir_ / "home/.cache").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir_ / "home/.config").string()));
    env.remove("XDG_RUNTIME_DIR");
    // Temporary files land beside the output, where Leftovers finds any that were not removed.
    env.insert("TMPDIR", QString::fromStdString((dir_ / "out").string()));
    // Replaces any platform inherited from the test process, such as "offscreen". With the display
    // names below leading nowhere, a thumbnailer that relied on these settings to reach a screen
    // would fail.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", ":9999");
    env.insert("WAYLAND_DISPLAY", "wayland-velmora-none");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString((dir_ / "home").string()));
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    process.start(VELMORA_THUMBNAILER, args);
    TRun run;
    // On a timeout the child is killed and waited for again, so it is gone before the QProcess is
    // destroyed and before TearDown removes its folders. The failure is recorded here, and the
    // caller gets the -1 result.
    if (!process.waitForFinished(waitMs)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "the thumbnailer did not end within " << waitMs << " ms";
      return run;
    }
    // After a crash exitCode() has no meaning, so the exit status is asked first.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Error = process.readAllStandardError().toStdString();
    run.Output = process.readAllStandardOutput().toStdString();
    return run;
  }

  // Everything in the folders the thumbnailer could write to, but the output.
  std::vector<std::string> Leftovers() const {
    // Directories count as well as files, so an empty cache folder is reported too. Only the
    // default output name is left out: a thumbnail written under another name would show up as a
    // leftover.
    std::vector<std::string> found;
    for (const char* folder : {"out", "home"})
      for (const auto& entry : fs::recursive_directory_iterator(dir_ / folder))
        if (entry.path() != Out()) found.push_back(entry.path().string());
    return found;
  }

  fs::path dir_;
};

// Fixtures of every kind, with what their thumbnails must show.
struct TKindCase {
  // Becomes the input's file name, so its extension matters: the thumbnailer refuses extensions it
  // does not know. "os2.BMP" has the upper-case form on purpose of the same check.
  const char* Name;
  // A function rather than ready bytes, so that the file is built when the test runs and not while
  // the table is initialized.
  std::function<Bytes()> Make;
  // Gives the expected width and height for a requested side: the longer edge takes the side and
  // the other follows the proportions, so 600 x 300 at 128 gives 128 x 64.
  std::function<std::pair<int, int>(int side)> Size;
  bool Transparent;
  // A pixel of the thumbnail, in fractions of its size, and its 0xAARRGGBB.
  double X, Y;
  std::uint32_t Pixel;
};

Bytes SolidBitmap(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  bmptest::TBmpFile bmp;
  bmp.Width = width;
  bmp.Height = height;
  // Rows of a bitmap are padded to a multiple of four bytes. At width 2, (48 + 31) / 32 * 4 is 8,
  // so six bytes of pixels are followed by two of padding; at width 4 the row is exactly 12 bytes.
  const std::size_t rowBytes = ((width * 24 + 31) / 32) * 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bmp.Pixels.insert(bmp.Pixels.end(), {blue, green, red});
    bmp.Pixels.resize(bmp.Pixels.size() + rowBytes - 3 * width, 0);
  }
  return bmp.Bytes();
}

// A bitmap with the 16-byte OS/2 2.x header, 4 bits a pixel: 2 x 2 of palette entry 1.
Bytes Os2Bitmap() {
  bmptest::TBmpFile bmp;
  bmp.HeaderSize = 16;
  bmp.Width = 2;
  bmp.Height = 2;
  bmp.BitCount = 4;
  bmp.Palette.assign(16, 0x000000);
  bmp.Palette[1] = 0x0000FF;  // blue
  // Each row is one byte holding two 4-bit pixels, both index 1, padded to four bytes.
  bmp.Pixels = {0x11, 0, 0, 0, 0x11, 0, 0, 0};
  return bmp.Bytes();
}

const TKindCase KindCases[] = {
    {"wide.emf",
     [] {
       // Only the right half is painted. The sample at three quarters of the width falls in it,
       // and the corner at 0, 0 stays undrawn for the transparency check.
       return mftest::TEmfWriter(400 * 25, 200 * 25).NullPen().Brush(1, 0, Rgb(255, 0, 0)).Rect(200, 0, 401, 201).Finish();
     },
     [](int side) { return std::pair{side, side / 2}; }, true, 0.75, 0.5, 0xFFFF0000},
    {"tall.wmf",
     [] {
       mftest::TWmfWriter w;
       // Metafile parameters are stored last one first, so this is a window 300 wide and 600 high.
       // Only its lower half is painted below, which the sample at three quarters of the height
       // hits.
       w.Add(mftest::meta::SetWindowExt, {600, 300}).Brush(0, 0x00FF00).Add(mftest::meta::SelectObject, {0});
       w.Add(mftest::meta::CreatePenIndirect, {5, 0, 0, 0, 0}).Add(mftest::meta::SelectObject, {1});
       w.Rect(0, 300, 301, 601);
       // Placeable box 300 x 600 units at 1440 to the inch.
       return mftest::Placeable(w.Finish(), 0, 0, 300, 600, 1440);
     },
     [](int side) { return std::pair{side / 2, side}; }, true, 0.5, 0.75, 0xFF00FF00},
    {"sizes.ico",
     [] {
       using namespace icontest;
       // A size byte of 0 means 256 in an icon directory. The three images differ in colour and
       // the largest is neither first nor last, so a blue pixel shows that it was picked by size,
       // even for a side of 128.
       return IconFile({Entry(16, 16, 0, SolidImage(16, 16, 0xFF0000)),
                        Entry(0, 0, 0, SolidImage(256, 256, 0x0000FF)),
                        Entry(48, 48, 0, SolidImage(48, 48, 0x00FF00))});
     },
     [](int side) { return std::pair{side, side}; }, true, 0.5, 0.5, 0xFF0000FF},
    {"photo.bmp", [] { return SolidBitmap(600, 300, 0, 128, 255); },
     [](int side) { return std::pair{side, side / 2}; }, false, 0.5, 0.5, 0xFFFF8000},
    {"small.bmp", [] { return SolidBitmap(40, 20, 255, 0, 0); },  // enlarged too
     [](int side) { return std::pair{side, side / 2}; }, false, 0.5, 0.5, 0xFF0000FF},
    {"os2.BMP", Os2Bitmap, [](int side) { return std::pair{side, side}; }, false, 0.5, 0.5, 0xFF0000FF},
};

TEST_F(ThumbnailerTest, EveryKindAtTheDesktopsSizes) {
  for (const TKindCase& c : KindCases) {
    const std::string input = Input(c.Name, c.Make());
    for (int side : {128, 256, 512}) {
      SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(side));
      // Without this, the PNG of the previous side or kind could pass for the output of a run that
      // wrote nothing.
      fs::remove(Out());
      const TRun run = Run({std::to_string(side), input, Out()});
      ASSERT_EQ(run.ExitCode, 0) << run.Error;
      EXPECT_EQ(run.Error, "");
      EXPECT_EQ(run.Output, "");
      QImage png(QString::fromStdString(Out()), "PNG");
      ASSERT_FALSE(png.isNull());
      const auto [width, height] = c.Size(side);
      EXPECT_EQ(png.width(), width);
      EXPECT_EQ(png.height(), height);
      EXPECT_EQ(png.hasAlphaChannel(), c.Transparent);
      // Scaling by the size less one keeps the sample inside the image. For "wide.emf" at 128 the
      // picture is 128 x 64, and the sample is x = 95, y = 31.
      const int x = static_cast<int>(c.X * (png.width() - 1)), y = static_cast<int>(c.Y * (png.height() - 1));
      EXPECT_EQ(png.pixel(x, y), c.Pixel) << std::hex << png.pixel(x, y);
      // Metafiles show what they do not draw as transparency.
      if (c.Transparent && std::string(c.Name).find(".ico") == std::string::npos) {
        // The icon is left out because its images are one solid colour, corner included.
        EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
      }
      EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
  }
}

TEST_F(ThumbnailerTest, AJpegPictureShrinksOpaque) {
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/resources/BuiltinPicture.jpg", std::ios::binary);
  const Bytes jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 1372 x 1905: decoded whole, then shrunk by the pane's stretch.
  ASSERT_FALSE(jpeg.empty());
  const TRun run = Run({"256", Input("builtin.jpeg", jpeg), Out()});
  ASSERT_EQ(run.ExitCode, 0) << run.Error;
  QImage png(QString::fromStdString(Out()), "PNG");
  // The height is the longer edge and takes 256; the width is 1372 * 256 / 1905 = 184.37, cut to
  // 184.
  EXPECT_EQ(png.size(), QSize(184, 256));  // 1372 x 1905
  EXPECT_FALSE(png.hasAlphaChannel());
}

// A file that cannot be opened gives empty bytes and no failure here; the case using it then fails
// on its message, since an empty JPEG is reported as "Picture is empty".
Bytes Corpus(const std::string& name) {
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/fuzz/corpus/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file it cannot read: exit code 1, one line naming the fault, no output.
TEST_F(ThumbnailerTest, BadAndCutFilesLeaveNoOutput) {
  using namespace icontest;
  const Bytes emf = mftest::TEmfWriter().NullPen().Brush(1, 0, Rgb(0, 0, 255)).Rect(0, 0, 100, 100).Finish();
  const Bytes icon = IconFile({Entry(32, 32, 0, SolidImage(32, 32, 0xFF0000))});
  const Bytes bitmap = SolidBitmap(4, 4, 1, 2, 3);
  // The length must not exceed the size of the bytes, as the end iterator is not checked.
  auto cut = [](const Bytes& bytes, std::size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); };
  // Message is the text after the program's name. Each input is meant to fail for one reason:
  // "no-extension", for instance, holds a complete metafile, so only its name can be refused.
  struct {
    std::string Name;
    Bytes Content;
    std::string Message;
  } cases[] = {
      {"cut-in-header.emf", cut(emf, 60), "Metafile is not valid"},
      {"cut-in-records.emf", cut(emf, emf.size() - 8), "Stream read error"},
      {"no-placeable-header.wmf", mftest::TWmfWriter().Finish(), "Metafile is not valid"},
      {"cut-in-header.ico", cut(icon, 5), "Stream read error"},
      {"cut-in-image.ico", cut(icon, icon.size() - 100), "Out of system resources"},
      {"type-2.ico", IconFile({Entry(16, 16, 0, SolidImage(16, 16, 0))}, 2), "Icon image is not valid"},
      {"cut-in-header.bmp", cut(bitmap, 10), "Stream read error"},
      {"not-a-bitmap.bmp", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Bitmap image is not valid"},
      {"empty.bmp", {}, "Picture is empty"},
      {"empty.jpg", {}, "Picture is empty"},
      {"arithmetic.jpg", Corpus("jpeg/arithmetic.jpg"), "JPEG error #1"},  // fails as it is drawn
      {"not-a-jpeg.jpg", {'B', 'M', 0, 0}, "JPEG error #53"},
      {"picture.png", {0x89, 'P', 'N', 'G'}, "Unknown picture file extension (.png)"},
      {"no-extension", emf, "Unknown picture file extension (.)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun run = Run({"128", Input(c.Name, c.Content), Out()});
    EXPECT_EQ(run.ExitCode, 1);
    // Compares the whole of standard error, so an extra line, such as a warning from a library,
    // fails the case too.
    EXPECT_EQ(run.Error, "velmora-thumbnailer: " + c.Message + "\n");
    EXPECT_FALSE(fs::exists(Out()));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
  // Files that are not there or not files.
  const std::string missing = (dir_ / "in/missing.emf").string();
  TRun run = Run({"128", missing, Out()});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Error, "velmora-thumbnailer: Cannot open file \"" + missing + "\". No such file or directory\n");
  // The folder carries a known extension, so that it is refused on opening and not for its name.
  fs::create_directories(dir_ / "in/folder.bmp");
  run = Run({"128", (dir_ / "in/folder.bmp").string(), Out()});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Error.find("Permission denied"), std::string::npos) << run.Error;
  EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(ThumbnailerTest, ArgumentsAndOutputFolderErrors) {
  const std::string input = Input("one.bmp", SolidBitmap(2, 2, 0, 0, 0));
  // The input is a valid bitmap, so the arguments alone are at fault. "-s" comes with three
  // arguments in all: it passes the count and is then read as the size.
  struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } cases[] = {
      {{}, "usage: velmora-thumbnailer SIZE INPUT OUTPUT"},
      {{"128", input}, "usage: velmora-thumbnailer SIZE INPUT OUTPUT"},
      {{"128", input, Out(), "extra"}, "usage: velmora-thumbnailer SIZE INPUT OUTPUT"},
      {{"0", input, Out()}, "Thumbnail size \"0\" is not a number from 1 to 4096"},
      {{"4097", input, Out()}, "Thumbnail size \"4097\" is not a number from 1 to 4096"},
      {{"12x", input, Out()}, "Thumbnail size \"12x\" is not a number from 1 to 4096"},
      {{"-s", "128", input}, "Thumbnail size \"-s\" is not a number from 1 to 4096"},
      {{"128", input, (dir_ / "no-such-folder/t.png").string()},
       "Cannot create file \"" + (dir_ / "no-such-folder/t.png").string() + "\". No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const TRun run = Run(c.Arguments);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Error, "velmora-thumbnailer: " + c.Message + "\n");
    EXPECT_FALSE(fs::exists(Out()));
  }
}

// A metafile that would draw for minutes is given up after the limit, with
// nothing written.
TEST_F(ThumbnailerTest, AMetafileThatDrawsTooLongIsGivenUp) {
  // 40,000 gradient fills over the whole picture: about 3 ms each at 512 pixels.
  mftest::TEmfWriter w(512 * 25, 512 * 25);
  // The two triangles 0, 1, 2 and 1, 2, 3 share an edge and together cover the square. At 3 ms
  // each, 40,000 fills take about 120 seconds, twelve times the limit, so a much faster machine
  // still reaches it.
  for (int i = 0; i < 40000; ++i)
    w.Gradient({{0, 0, 0xFF}, {512, 0, 0xFF00}, {0, 512, 0xFF0000}, {512, 512, 0xFF}}, {0, 1, 2, 1, 2, 3}, 2, 2);
  const std::string input = Input("slow.emf", w.Finish());
  // Waits far longer than the thumbnailer's own 10 seconds, so that it ends by its own limit with
  // exit code 1 and is not killed by Run, which would give -1.
  const TRun run = Run({"512", input, Out()}, 120000);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Error, "velmora-thumbnailer: Picture not drawn within 10 seconds\n");
  EXPECT_FALSE(fs::exists(Out()));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
