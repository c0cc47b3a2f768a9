#include "decoder/DecoderService.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <sys/socket.h>
#include <unistd.h>

#include "picture/BitmapReader.h"
#include "picture/Icon.h"
#include "picture/JpegDecoder.h"
#include "picture/JpegImage.h"
#include "picture/Metafile.h"
#include "platform/apart/DecoderProcess.h"
#include "platform/apart/DibTransfer.h"
#include "platform/confine/Confinement.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Startup.h"

namespace vcl {

namespace {

// The largest surface a metafile is played onto, in device pixels a side.
constexpr int MaxSurfaceSide = 16384;

}  // namespace

bool ReceiveDecoderRequest(int socket, TDecoderRequest& request, TSealedMemory& picture) {
  char buffer[sizeof request + 1];
  iovec part{buffer, sizeof buffer};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  do n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(sizeof(int)))
    return false;
  int fd;
  std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
  if (!TSealedMemory::Adopt(fd, picture)) return false;
  if (n != static_cast<ssize_t>(sizeof request) || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) return false;
  std::memcpy(&request, buffer, sizeof request);
  return request.Magic == DecoderProtocolMagic;
}

bool SendDecoderAnswer(int socket, const TDecoderAnswer& answer, const TSealedMemory& pixels) {
  iovec part{const_cast<TDecoderAnswer*>(&answer), sizeof answer};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  if (answer.BitmapCount > 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    const int fd = pixels.Descriptor();
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  }
  ssize_t n;
  do n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof answer);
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
       TSealedMemory& pixels)
      : request_(request), picture_(picture), answer_(answer), pixels_(pixels) {}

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
  void Put(const TDib& dib) { answer_.Bitmaps[answer_.BitmapCount++] = PutDib(dib, pixels_); }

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
};

int Serve(int socket, const TDecoderRequest& request, const TSealedMemory& picture) {
  TDecoderAnswer answer;
  TSealedMemory pixels;
  try {
    // A decoder that cannot be confined reads nothing: the window shows why.
    Confine(DecoderConfinement(request.Job, picture.Size()));
    pixels = TSealedMemory::Create("velmora-pixels");
    const TSealedMemory::TView view = picture.Map();
    TJob(request, view, answer, pixels).Run();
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
  return SendDecoderAnswer(socket, answer, pixels) ? 0 : 1;
}

}  // namespace

TConfinement DecoderConfinement(TDecoderJob job, std::size_t pictureBytes) {
  return PictureReaderConfinement(pictureBytes, job == TDecoderJob::PlayMetafile);
}

int ServeDecoderRequest(int socket) {
  TDecoderRequest request;
  TSealedMemory picture;
  if (!ReceiveDecoderRequest(socket, request, picture)) return 2;
  // Playing draws text: Qt and the font library are set up before the
  // process is confined, as they read their plug-ins and configuration.
  if (request.Job == TDecoderJob::PlayMetafile)
    return RunWithoutDisplay([&] { return Serve(socket, request, picture); });
  return Serve(socket, request, picture);
}

}  // namespace vcl
