#include "decoder/DecoderService.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "picture/BitmapReader.h"
#include "picture/Icon.h"
#include "picture/JpegDecoder.h"
#include "picture/JpegImage.h"
#include "picture/Metafile.h"
#include "platform/apart/DecoderProcess.h"
#include "platform/apart/DibTransfer.h"
#include "platform/apart/Messages.h"
#include "platform/confine/Confinement.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Startup.h"

namespace vcl {

namespace {

// The largest surface a metafile is played onto, in device pixels a side.
constexpr int MaxSurfaceSide = 16384;

}  // namespace

bool SendDecoderAnswer(int socket, const TDecoderAnswer& answer, const TSealedMemory& pixels,
                       const std::vector<TSealedMemory>& rowFiles) {
  if (answer.BitmapCount == 0) return SendRecord(socket, &answer, sizeof answer);
  std::vector<int> descriptors{pixels.Descriptor()};
  for (const TSealedMemory& rows : rowFiles) descriptors.push_back(rows.Descriptor());
  return SendRecord(socket, &answer, sizeof answer, descriptors);
}

namespace {

void SetFailure(TDecoderAnswer& answer, const char* kind, const std::string& message, int code) {
  answer.Failed = 1;
  std::strncpy(answer.FailureClass, kind, sizeof answer.FailureClass - 1);
  std::strncpy(answer.FailureMessage, message.c_str(), sizeof answer.FailureMessage - 1);
  answer.FailureCode = code;
}

class TJob {
 public:
  TJob(const TDecoderRequest& request, const TSealedMemory::TView& picture, TDecoderAnswer& answer,
       TSealedMemory& pixels, std::vector<TSealedMemory>& rowFiles)
      : request_(request), picture_(picture), answer_(answer), pixels_(pixels), rowFiles_(rowFiles) {}

  void Run() {
    TMemoryStream stream(picture_.Data(), picture_.Size());
    switch (request_.Job) {
      case TDecoderJob::ReadBitmap: {
        const TDib dib = ReadBitmapFile(stream);
        Put(dib);
        return;
      }
      case TDecoderJob::ReadJpegHeader: {
        TJpegDecoder decoder(picture_.Data(), picture_.Size());
        const TJpegHeader header = decoder.ReadHeader();
        answer_.Width = header.Width;
        answer_.Height = header.Height;
        return;
      }
      case TDecoderJob::DecodeJpeg:
        DecodeJpeg(stream);
        return;
      case TDecoderJob::ReadIcon: {
        TIcon icon;
        icon.LoadFromStream(stream);
        answer_.IconType = icon.FileType();
        answer_.Width = icon.Width();
        answer_.Height = icon.Height();
        return;
      }
      case TDecoderJob::MakeIcon: {
        TIcon icon;
        icon.LoadFromStream(stream);
        const TIconImage& image = icon.Image();
        Put(image.Colour);
        Put(image.Mask);
        return;
      }
      case TDecoderJob::ReadMetafile: {
        TMetafile metafile;
        metafile.LoadFromStream(stream);
        answer_.Width = metafile.Width();
        answer_.Height = metafile.Height();
        return;
      }
      case TDecoderJob::PlayMetafile:
        PlayMetafile(stream);
        return;
    }
    throw EInvalidOperation("No such decoder job");
  }

 private:
  void Put(const TDib& dib) { answer_.Bitmaps[answer_.BitmapCount++] = PutDib(dib, pixels_, rowFiles_); }

  void DecodeJpeg(TStream& stream) {
    SetJPEGDefaultPixelFormat(request_.PixelFormat == 1 ? TJPEGPixelFormat::jf8Bit : TJPEGPixelFormat::jf24Bit);
    TJPEGImage jpeg;
    jpeg.OnChange = [this] { answer_.MadePalette = 1; };
    jpeg.LoadFromStream(stream);
    try {
      jpeg.Bitmap();
    } catch (...) {
      // The window keeps what decoding stored before the failure.
      Put(jpeg.Bitmap().Dib());
      throw;
    }
    Put(jpeg.Bitmap().Dib());
  }

  void PlayMetafile(TStream& stream) {
    const TDecoderRequest& r = request_;
    const bool sane = r.Width > 0 && r.Height > 0 && std::isfinite(r.DeviceScale) && r.DeviceScale > 0 &&
                      r.Width * r.DeviceScale <= MaxSurfaceSide && r.Height * r.DeviceScale <= MaxSurfaceSide;
    if (!sane) throw EInvalidOperation("No surface of that size");
    TMetafile metafile;
    metafile.LoadFromStream(stream);
    auto canvas = TCanvas::CreateImageCanvas(r.Width, r.Height, r.Background & 0xFFFFFFu, r.DeviceScale);
    canvas->PlayEnhMetaFile(*metafile.Handle(), {r.Left, r.Top, r.Right, r.Bottom});
    Put(canvas->DevicePixels());
  }

  const TDecoderRequest& request_;
  const TSealedMemory::TView& picture_;
  TDecoderAnswer& answer_;
  TSealedMemory& pixels_;
  std::vector<TSealedMemory>& rowFiles_;
};

}  // namespace

int ServeDecoderJob(int socket, const TDecoderRequest& request, const TSealedMemory& picture) {
  TDecoderAnswer answer;
  TSealedMemory pixels;
  std::vector<TSealedMemory> rowFiles;
  try {
    // A decoder that cannot be confined reads nothing: the window shows why.
    Confine(DecoderConfinement(request.Job, picture.Size()));
    pixels = TSealedMemory::Create("velmora-pixels");
    const TSealedMemory::TView view = picture.Map();
    TJob(request, view, answer, pixels, rowFiles).Run();
  } catch (const EOSError& e) {
    SetFailure(answer, e.ClassName(), e.Message(), e.ErrorCode);
  } catch (const Exception& e) {
    SetFailure(answer, e.ClassName(), e.Message(), 0);
  } catch (const std::bad_alloc&) {
    SetFailure(answer, "EOutOfMemory", SOutOfMemory, 0);
  } catch (const std::exception& e) {
    SetFailure(answer, "Exception", e.what(), 0);
  }
  if (!pixels.Valid()) {
    answer.BitmapCount = 0;
  } else {
    try {
      pixels.Seal();
    } catch (const std::bad_alloc&) {
      return 1;
    }
  }
  if (!SendDecoderAnswer(socket, answer, pixels, rowFiles)) return 1;
  // The window lets go of the decoder once it has taken the answer: until
  // then it can still look at it.
  char end;
  while (::read(socket, &end, 1) > 0) {
  }
  return 0;
}

TConfinement DecoderConfinement(TDecoderJob job, std::size_t pictureBytes) {
  return PictureReaderConfinement(pictureBytes, job == TDecoderJob::PlayMetafile);
}

namespace {

// A server with nothing to do ends; the window starts another for its next
// picture. Long enough for a user to choose a picture in the dialog that
// started it.
constexpr long long IdleMilliseconds = 30000;

// Runs the decoder until it has ended, and says so; a window that goes takes
// its decoder with it. False when the window is gone.
bool Watch(int control, pid_t child) {
  TDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  TDecoderControl word{.Event = TDecoderEvent::Started, .ProcessId = child};
  bool windowThere = process.Valid() && SendRecord(control, &word, sizeof word, {process.Get()});
  const auto stop = [&] { ::syscall(SYS_pidfd_send_signal, process.Get(), SIGKILL, nullptr, 0); };
  for (;;) {
    pollfd watch[2] = {{process.Get(), POLLIN, 0}, {control, 0, 0}};
    if (!windowThere) stop();
    const int n = ::poll(watch, windowThere ? 2 : 1, -1);
    if (n < 0 && errno != EINTR) stop();
    if (windowThere && (watch[1].revents & (POLLHUP | POLLERR))) windowThere = false;
    if (!process.Valid() || (watch[0].revents & POLLIN)) break;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  word = {.Event = TDecoderEvent::Ended, .ProcessId = child, .Status = status};
  return windowThere && SendRecord(control, &word, sizeof word);
}

}  // namespace

TConfinement DecoderServerConfinement() {
  TConfinement confinement = PictureReaderConfinement(0, true);
  // Each decoder sets its own limits; the server's must leave room for them.
  confinement.AddressSpaceBytes = 0;
  confinement.ProcessorSeconds = 0;
  confinement.MayStartDecoders = true;
  return confinement;
}

int RunDecoderServer(int control, TDecoderJobServer serveJob) {
  // Qt and the font library are set up once, here, before anything is
  // confined: they read their plug-ins and configuration as they start.
  return RunWithoutDisplay([&] {
    Confine(DecoderServerConfinement());
    for (;;) {
      if (!WaitReadable(control, MonotonicMilliseconds() + IdleMilliseconds)) return 0;
      TDecoderRequest request;
      std::vector<TDescriptor> descriptors;
      const TReceived got = ReceiveRecord(control, &request, sizeof request, descriptors, 2);
      if (got == TReceived::Ended) return 0;
      TSealedMemory picture;
      if (got != TReceived::Record || descriptors.size() != 2 || request.Magic != DecoderProtocolMagic ||
          !TSealedMemory::Adopt(descriptors[1].Release(), picture))
        return 2;  // not the window: the window sees the server go
      std::fflush(stderr);
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(control);
        ::_exit(serveJob(descriptors[0].Get(), request, picture));
      }
      descriptors.clear();
      picture = TSealedMemory();
      if (child < 0 || !Watch(control, child)) return 0;
    }
  });
}

}  // namespace vcl
