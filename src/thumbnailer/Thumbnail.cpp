#include "thumbnailer/Thumbnail.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "picture/Icon.h"
#include "picture/JpegImage.h"
#include "picture/Metafile.h"
#include "picture/Picture.h"
#include "platform/apart/SealedMemory.h"
#include "platform/confine/Confinement.h"
#include "platform/system/Exceptions.h"
#include "platform/system/FileCreate.h"
#include "platform/system/SystemErrors.h"
#include "platform/vcl/Startup.h"
#include "platform/system/TimeLimit.h"

namespace vcl {

namespace {

bool IsKind(const TGraphic& picture, const TGraphicClassInfo& kind) {
  return picture.ClassType()->InheritsFrom(&kind);
}

std::string ProgramName() {
  const std::string exe = ProgramFileName();
  return exe.substr(exe.find_last_of('/') + 1);
}

int ParseSide(const std::string& text) {
  int side = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, side);
  if (error != std::errc() || stop != end || side < 1 || side > MaxThumbnailSide)
    throw EInvalidOperation("Thumbnail size \"" + text + "\" is not a number from 1 to " +
                            std::to_string(MaxThumbnailSide));
  return side;
}

}  // namespace

TSize ThumbnailSize(const TGraphic& picture, int side) {
  if (IsKind(picture, TMetafile::Class)) {
    const TMetafileData* metafile = static_cast<const TMetafile&>(picture).Handle();
    const TRect frame = metafile ? metafile->Frame() : TRect{};
    const std::int64_t width = std::int64_t{frame.Right} - frame.Left;
    const std::int64_t height = std::int64_t{frame.Bottom} - frame.Top;
    // Without a frame the player maps the records' bounds onto the whole
    // target: a square shows them undistorted as often as any other shape.
    if (width <= 0 || height <= 0) return {side, side};
    return ScaleToSide(width, height, side);
  }
  if (picture.Width() <= 0 || picture.Height() <= 0) throw EInvalidGraphic("Picture is empty");
  return ScaleToSide(picture.Width(), picture.Height(), side);
}

std::unique_ptr<TImageCanvas> DrawThumbnail(TGraphic& picture, int side) {
  if (IsKind(picture, TIcon::Class)) static_cast<TIcon&>(picture).ShowLargestImage(side);
  const TSize size = ThumbnailSize(picture, side);
  auto canvas = TImageCanvas::Create(size.Width, size.Height,
                                     picture.Transparent() ? TImageBackground::Transparent : TImageBackground::Opaque);
  picture.Draw(*canvas, {0, 0, size.Width, size.Height});
  return canvas;
}

namespace {

// Reads the picture and draws its thumbnail in a child of its own that is
// confined before it reads a byte, and returns the thumbnail as PNG bytes.
// The child reports its own failures on standard error and ends with 1;
// that ends the thumbnailer with 1 too.
std::vector<std::uint8_t> DrawConfined(int side, const std::string& input) {
  TSealedMemory png = TSealedMemory::Create("velmora-thumbnail");
  // A thumbnail is a true-colour picture, whatever the screen.
  RegisterJPEGKind(24);
  // Only a metafile draws text: for the other kinds the font library is
  // never read, nor may the child read its folders. A name of no kind keeps
  // them, for the child to say what is wrong with it.
  TGraphicClass kind = nullptr;
  try {
    kind = TPicture::KindOfFile(input);
  } catch (const Exception&) {
  }
  const bool drawsText = kind == nullptr || kind == &TMetafile::Class;
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child < 0) RaiseLastOSError(ErrnoToSystemCode(errno));
  if (child == 0) {
    // Qt, the font library and the JPEG kind start here, in the child: the
    // thumbnailer itself holds no more than the files it was given.
    ::_exit(RunWithoutDisplay([&] {
      TTimeLimit limit(ThumbnailSeconds,
                       ProgramName() + ": Picture not drawn within " + std::to_string(ThumbnailSeconds) + " seconds");
      std::unique_ptr<TGraphic> picture = TPicture::KindOfFile(input)->Create();
      TFileStream stream(input);
      Confine(
          PictureReaderConfinement(static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)), drawsText));
      picture->LoadFromStream(stream);
      const std::vector<std::uint8_t> bytes = DrawThumbnail(*picture, side)->PngBytes();
      png.Append(bytes.data(), bytes.size());
      // Ends here: a confined child tears nothing down (the time limit's
      // timer, Qt), as the calls for that are not among what it may make.
      ::_exit(0);
      return 0;
    }, drawsText));
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) ::_exit(1);  // the child said why
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU) throw EInvalidGraphic("Picture not drawn: it took too long");
    if (signal == SIGSYS) throw EInvalidGraphic("Picture not drawn: its reader asked the system for something it may not do");
    throw EInvalidGraphic(std::string("Picture not drawn: ") + ::strsignal(signal));
  }
  struct stat written {};
  if (::fstat(png.Descriptor(), &written) != 0 || written.st_size <= 0) throw EInvalidGraphic("Picture not drawn");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(written.st_size));
  if (::pread(png.Descriptor(), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    throw EInvalidGraphic("Picture not drawn");
  return bytes;
}

}  // namespace

int RunThumbnailer(const std::vector<std::string>& arguments) {
  try {
    if (arguments.size() != 3) throw EInvalidOperation("usage: velmora-thumbnailer SIZE INPUT OUTPUT");
    const int side = ParseSide(arguments[0]);
    const std::vector<std::uint8_t> png = DrawConfined(side, arguments[1]);
    WriteWholeFile(arguments[2], png.data(), png.size());
    return 0;
  } catch (const Exception& e) {
    ExitWithMessage(e.Message());
  } catch (const std::bad_alloc&) {
    ExitWithMessage(SOutOfMemory);
  }
}

}  // namespace vcl
