// The window's side of the picture decoders against decoders that misbehave
// (tests/decoder/rogue_decoder.cpp) and against the real one: what a confined
// decoder may not do, how every way a decoder can die or lie ends, that
// nothing is left behind, and that a picture decoded apart is the picture
// decoded here.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "picture/Bitmap.h"
#include "picture/DecodeApart.h"
#include "picture/Icon.h"
#include "picture/JpegImage.h"
#include "picture/Metafile.h"
#include "platform/apart/DecoderProcess.h"
#include "platform/confine/Confinement.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/Canvas.h"

namespace {

using vcl::TDecoderJob;

int OpenDescriptors() {
  int count = 0;
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    while (::readdir(folder)) ++count;
    ::closedir(folder);
  }
  return count;
}

// No decoder is left running or unreaped.
bool NoChildren() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// The decoders' pictures go apart while a test runs, to the decoder named.
class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::SetPicturesDecodedApart(true);
    vcl::SetDecoderFileName(VELMORA_DECODER);
  }
  void TearDown() override {
    vcl::SetPicturesDecodedApart(false);
    vcl::SetDecoderFileName({});
    vcl::SetDecoderWaitSeconds(0);
    vcl::SetDecoderWatcher({});
    ::unsetenv("VELMORA_ROGUE");
    EXPECT_TRUE(NoChildren());
  }

  // The message the window raises for the job on a rogue decoder in `mode`,
  // or "answered" when it takes the answer without complaint; and that it
  // left no descriptor open and no child behind.
  static std::string Outcome(const char* mode, TDecoderJob job) {
    // Counted with no server: naming the decoder lets go of the last one.
    vcl::SetDecoderFileName(VELMORA_ROGUE_DECODER);
    const int descriptors = OpenDescriptors();
    const std::string outcome = OutcomeOf(mode, job);
    vcl::SetDecoderFileName(VELMORA_ROGUE_DECODER);
    EXPECT_EQ(OpenDescriptors(), descriptors) << mode << ": a descriptor was left open";
    EXPECT_TRUE(NoChildren()) << mode << ": a decoder was left behind";
    return outcome;
  }

 private:
  static std::string OutcomeOf(const char* mode, TDecoderJob job) {
    ::setenv("VELMORA_ROGUE", mode, 1);
    const std::string bytes = "picture";
    vcl::TMemoryStream stream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    try {
      const vcl::TSealedMemory picture = vcl::TSealedMemory::ReadRest(stream);
      const vcl::TDecoderReply reply = vcl::DecodeApart(picture, {.Job = job});
      if (reply.Answer.BitmapCount > 0) vcl::TakeAnswerBitmap(reply, 0);
      vcl::RaiseAnswerFailure(reply.Answer);
      return "answered";
    } catch (const vcl::Exception& e) {
      return e.Message();
    }
  }
};

// What a decoder taken over by a hostile file tries, once confined: each is
// refused or ends it. A decoder that plays a metafile reads fonts, and only
// fonts; any decoder may start threads, never a process.
TEST_F(DecoderTest, AConfinedDecoderCanReachNothing) {
  const std::string stopped = "The picture decoder was stopped: it asked the system for something it may not do";
  const std::string refused = "refused: Permission denied";
  struct TCase {
    const char* Mode;
    TDecoderJob Job;
    std::string Expected;
  };
  const TCase cases[] = {
      {"open-read", TDecoderJob::ReadBitmap, refused},
      {"open-font", TDecoderJob::ReadBitmap, refused},
      {"open-write", TDecoderJob::DecodeJpeg, refused},
      {"socket", TDecoderJob::ReadIcon, refused},
      {"exec", TDecoderJob::ReadMetafile, stopped},
      {"ptrace", TDecoderJob::MakeIcon, stopped},
      {"fork", TDecoderJob::DecodeJpeg, stopped},
      {"thread", TDecoderJob::DecodeJpeg, "allowed"},
      {"open-read", TDecoderJob::PlayMetafile, refused},
      {"open-write", TDecoderJob::PlayMetafile, refused},
      {"socket", TDecoderJob::PlayMetafile, refused},
      {"exec", TDecoderJob::PlayMetafile, stopped},
      {"open-font", TDecoderJob::PlayMetafile, vcl::PathRestrictionAvailable() ? "allowed" : refused},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Outcome(c.Mode, c.Job), c.Expected) << c.Mode << " in job " << static_cast<int>(c.Job);
}

// Every way a decoder can end without a picture ends the job with a clear
// message, and a decoder that answers what the window cannot check is not
// believed.
TEST_F(DecoderTest, ADecoderThatDiesOrLiesEndsTheJobWithAClearMessage) {
  vcl::SetDecoderWaitSeconds(2);
  const std::string invalid = "The picture decoder gave an answer that is not valid";
  const std::map<std::string, std::string> cases = {
      // Under the address sanitizer its own handler reports the fault and ends with 1.
      {"crash", vcl::AddressSpaceLimitWorks ? "The picture decoder failed: Segmentation fault"
                                            : "The picture decoder ended without an answer (exit code 1)"},
      {"exit", "The picture decoder ended without an answer (exit code 3)"},
      {"spin", "The picture decoder ran out of time"},
      {"sleep", "The picture decoder ran out of time"},
      {"bad-magic", invalid},
      {"past-memory", invalid},
      {"unsealed", invalid},
      {"unterminated", invalid},
      {"short", invalid},
      {"good", "answered"},
      {"rows-good", "answered"},
      {"rows-short", invalid},
      {"rows-missing", invalid},
      {"rows-unsealed", invalid},
  };
  for (const auto& [mode, expected] : cases) EXPECT_EQ(Outcome(mode.c_str(), TDecoderJob::ReadBitmap), expected) << mode;
}

// The open dialog on pictures starts the server ahead, without waiting for
// it: the next job is served by it, and nothing is left waiting to be reaped
// either way. A program that reads its pictures itself starts nothing.
TEST_F(DecoderTest, AServerStartedAheadServesTheNextPicture) {
  const std::string corpus = std::string(VELMORA_SOURCE_DIR) + "/fuzz/corpus/";
  auto load = [&] {
    vcl::TBitmap bitmap;
    vcl::TFileStream stream(corpus + "bitmap/bits24.bmp");
    bitmap.LoadFromStream(stream);
    return bitmap.Width() > 0 && bitmap.Height() > 0;
  };
  vcl::SetPicturesDecodedApart(false);
  vcl::PrepareDecoders();
  EXPECT_TRUE(NoChildren()) << "started a server while pictures are read here";
  vcl::SetPicturesDecodedApart(true);

  // Settled while the dialog is open, as soon as the first process ended,
  // then a picture.
  vcl::SetDecoderFileName(VELMORA_DECODER);  // no server running
  vcl::PrepareDecoders();
  while (!vcl::SettleDecoders(true)) ::usleep(10000);
  EXPECT_TRUE(NoChildren());
  EXPECT_TRUE(load());
  // Settled once the dialog closed.
  vcl::SetDecoderFileName(VELMORA_DECODER);
  vcl::PrepareDecoders();
  EXPECT_TRUE(vcl::SettleDecoders());
  EXPECT_TRUE(NoChildren());
  EXPECT_TRUE(load());
  // A picture chosen before the server's first process had gone.
  vcl::SetDecoderFileName(VELMORA_DECODER);
  vcl::PrepareDecoders();
  EXPECT_TRUE(load());
  EXPECT_TRUE(NoChildren());
  // A server that cannot start is the job's error, not the dialog's.
  vcl::SetDecoderFileName("/nonexistent/velmora-decoder");
  vcl::PrepareDecoders();
  vcl::SettleDecoders();
  EXPECT_THROW(load(), vcl::EInvalidGraphic);
  EXPECT_TRUE(NoChildren());
}

TEST(DecoderPatterns, NameThePicturesTheDecodersRead) {
  const std::pair<const char*, bool> cases[] = {
      {"*.bmp", true},         {"*.JPG", true},  {"*.jpeg", true}, {"*.ico", true}, {"*.emf;*.wmf", true},
      {"*.txt;*.EMF", true},   {"*.txt", false}, {"*.*", false},   {"", false},     {"*.bmpx", false},
  };
  for (const auto& [patterns, expected] : cases) EXPECT_EQ(vcl::PatternsNamePictures(patterns), expected) << patterns;
}

TEST_F(DecoderTest, ADecoderThatCannotBeStartedIsAClearError) {
  vcl::SetDecoderFileName("/nonexistent/velmora-decoder");
  const std::string bytes(10, 'B');
  vcl::TMemoryStream stream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  vcl::TBitmap bitmap;
  try {
    bitmap.LoadFromStream(stream);
    FAIL() << "loaded without a decoder";
  } catch (const vcl::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message().rfind("The picture decoder could not be started (/nonexistent/velmora-decoder)", 0), 0u)
        << e.Message();
  }
}

// The status the system shows for each decoder the real server starts: a
// seccomp filter (mode 2) of its own on top of the server's, and no new
// privileges, for every job of every kind; none of it in the window.
TEST_F(DecoderTest, EveryJobRunsInAConfinedChild) {
  std::map<TDecoderJob, std::string> statuses;
  vcl::SetDecoderWatcher([&](int pid, TDecoderJob job, vcl::TDecoderStage stage) {
    if (stage != vcl::TDecoderStage::Answered) return;
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line, seen;
    while (std::getline(file, line))
      if (line.rfind("Seccomp", 0) == 0 || line.rfind("NoNewPrivs:", 0) == 0 || line.rfind("Name:", 0) == 0)
        seen += line + ";";
    statuses[job] = seen;
  });
  const std::string corpus = std::string(VELMORA_SOURCE_DIR) + "/fuzz/corpus/";
  auto load = [&](vcl::TGraphic& picture, const std::string& file) {
    vcl::TFileStream stream(corpus + file);
    picture.LoadFromStream(stream);
    auto canvas = vcl::TCanvas::CreateImageCanvas(40, 30, vcl::clWindow);
    picture.Draw(*canvas, {0, 0, 40, 30});
  };
  vcl::TBitmap bitmap;
  vcl::TJPEGImage jpeg;
  vcl::TIcon icon;
  vcl::TMetafile metafile;
  load(bitmap, "bitmap/bits24.bmp");
  load(jpeg, "jpeg/baseline.jpg");
  load(icon, "icon/bpp_16.ico");
  load(metafile, "emf/rich.emf");
  const std::string confined = "Seccomp:\t2;";
  for (TDecoderJob job : {TDecoderJob::ReadBitmap, TDecoderJob::ReadJpegHeader, TDecoderJob::DecodeJpeg,
                          TDecoderJob::ReadIcon, TDecoderJob::MakeIcon, TDecoderJob::ReadMetafile,
                          TDecoderJob::PlayMetafile}) {
    const std::string& seen = statuses[job];
    EXPECT_NE(seen.find("NoNewPrivs:\t1;"), std::string::npos) << static_cast<int>(job) << ": " << seen;
    EXPECT_NE(seen.find(confined), std::string::npos) << static_cast<int>(job) << ": " << seen;
    // The server's filter and the job's own.
    EXPECT_NE(seen.find("Seccomp_filters:\t2;"), std::string::npos) << static_cast<int>(job) << ": " << seen;
    EXPECT_NE(seen.find("Name:\tvelmora-decoder;"), std::string::npos) << seen;
  }
}

// The decoder's big bitmaps reach the window as memory files of their own,
// mapped, not copied: the same rows and colour table as a bitmap read here, a
// mapping of the decoder's memory while the bitmap lives, and rows the window
// may still write (its own copy of the pages written). While the program
// keeps spare memory, the mapping goes only when the spares go back.
TEST_F(DecoderTest, ABigBitmapIsTakenAsTheDecoderWroteIt) {
  auto mappedFromDecoders = [] {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line)) count += line.find("memfd:velmora-rows") != std::string::npos;
    return count;
  };
  struct TCase {
    int Width, Height, BitCount;
  };
  // Rows of 1 MiB and more: 24 bits, and 8 bits with a colour table.
  for (const TCase& c : {TCase{700, 600, 24}, TCase{1200, 1000, 8}}) {
    bmptest::TBmpFile file;
    file.Width = c.Width;
    file.Height = c.Height;
    file.BitCount = static_cast<std::uint16_t>(c.BitCount);
    if (c.BitCount == 8)
      for (std::uint32_t i = 0; i < 256; ++i) file.Palette.push_back(i * 0x010203u);
    const std::size_t rowBytes = (static_cast<std::size_t>(c.Width) * c.BitCount / 8 + 3) / 4 * 4;
    for (std::size_t i = 0; i < rowBytes * c.Height; ++i) file.Pixels.push_back(static_cast<std::uint8_t>(i * 7 + i / 4099));
    const std::vector<std::uint8_t> bytes = file.Bytes();
    auto load = [&](vcl::TBitmap& bitmap, bool apart) {
      vcl::SetPicturesDecodedApart(apart);
      vcl::TMemoryStream stream(bytes.data(), bytes.size());
      bitmap.LoadFromStream(stream);
    };
    vcl::TBitmap here, apart;
    load(here, false);
    const int before = mappedFromDecoders();
    load(apart, true);
    EXPECT_EQ(mappedFromDecoders(), before + 1) << c.BitCount << " bits: the rows were not mapped";
    const vcl::TDib& expected = here.Dib();
    vcl::TDib& taken = apart.Dib();
    ASSERT_EQ(taken.Width(), c.Width);
    ASSERT_EQ(taken.Height(), c.Height);
    ASSERT_EQ(taken.BitsPerPixel(), c.BitCount);
    ASSERT_EQ(taken.Palette.size(), expected.Palette.size());
    for (std::size_t i = 0; i < expected.Palette.size(); ++i)
      EXPECT_EQ(std::memcmp(&taken.Palette[i], &expected.Palette[i], 4), 0) << "colour " << i;
    EXPECT_EQ(std::memcmp(taken.ScanLine(0), expected.ScanLine(0), expected.ImageBytes()), 0) << c.BitCount;
    std::memset(taken.ScanLine(c.Height - 1), 0x5A, taken.RowBytes());
    EXPECT_EQ(taken.ScanLine(c.Height - 1)[c.Width / 2], 0x5A);
    apart.SetDib(vcl::TDib());
    EXPECT_EQ(mappedFromDecoders(), before) << c.BitCount << " bits: the mapping outlived its bitmap";
  }
  // The same with spares kept, as in the window.
  vcl::SetPicturesDecodedApart(true);
  vcl::TBigBuffer::KeepSpares(true);
  {
    vcl::TBitmap apart;
    bmptest::TBmpFile file;
    file.Width = 1000;
    file.Height = 400;
    file.Pixels.assign(3000 * 400, 0x42);
    const std::vector<std::uint8_t> bytes = file.Bytes();
    vcl::TMemoryStream stream(bytes.data(), bytes.size());
    apart.LoadFromStream(stream);
    ASSERT_EQ(apart.Dib().ScanLine(399)[2999], 0x42);
  }
  EXPECT_EQ(mappedFromDecoders(), 1) << "the mapping went with its bitmap, not with the spares";
  vcl::TBigBuffer::ReleaseSpares();
  EXPECT_EQ(mappedFromDecoders(), 0) << "the mapping outlived the spares";
  vcl::TBigBuffer::KeepSpares(false);
}

// Every picture of the fuzzers' seeds, drawn after loading it here and after
// loading it apart: the same pixels, or the same failure.
TEST_F(DecoderTest, APictureDecodedApartIsThePictureDecodedHere) {
  const std::filesystem::path corpus = std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz/corpus";
  struct TKind {
    const char* Folder;
    std::unique_ptr<vcl::TGraphic> (*Make)();
  };
  const TKind kinds[] = {
      {"bitmap", &vcl::CreateGraphic<vcl::TBitmap>},
      {"jpeg", &vcl::CreateGraphic<vcl::TJPEGImage>},
      {"icon", &vcl::CreateGraphic<vcl::TIcon>},
      {"emf", &vcl::CreateGraphic<vcl::TMetafile>},
      {"wmf", &vcl::CreateGraphic<vcl::TMetafile>},
  };
  // What a user would see: the size and the pixels of a pane-sized drawing
  // at 150 %, or the message.
  struct TSeen {
    std::string Outcome;
    std::vector<std::uint32_t> Pixels;
  };
  auto seen = [](const TKind& kind, const std::string& path, bool apart) {
    vcl::SetPicturesDecodedApart(apart);
    TSeen result;
    auto picture = kind.Make();
    auto canvas = vcl::TCanvas::CreateImageCanvas(61, 75, vcl::clWindow, 1.5);
    try {
      vcl::TFileStream stream(path);
      picture->LoadFromStream(stream);
      result.Outcome = std::to_string(picture->Width()) + "x" + std::to_string(picture->Height());
      picture->Draw(*canvas, {0, 0, 61, 75});
    } catch (const vcl::Exception& e) {
      result.Outcome += std::string(" ") + e.ClassName() + " " + e.Message();
    }
    for (int y = 0; y < 113; ++y)
      for (int x = 0; x < 92; ++x) result.Pixels.push_back(canvas->Pixel(x, y));
    return result;
  };
  int compared = 0;
  for (const TKind& kind : kinds) {
    for (const auto& entry : std::filesystem::directory_iterator(corpus / kind.Folder)) {
      const std::string path = entry.path().string();
      const TSeen apart = seen(kind, path, true), here = seen(kind, path, false);
      EXPECT_EQ(apart.Outcome, here.Outcome) << path;
      std::size_t differing = 0;
      for (std::size_t i = 0; i < here.Pixels.size(); ++i) differing += apart.Pixels[i] != here.Pixels[i];
      EXPECT_EQ(differing, 0u) << path << ": pixels that differ of " << here.Pixels.size();
      ++compared;
    }
  }
  vcl::SetPicturesDecodedApart(true);
  EXPECT_GT(compared, 50);
}

}  // namespace
