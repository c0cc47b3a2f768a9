/*
 * Keeps a JPEG picture as undecoded bytes and decodes them when the bitmap is first asked for. The
 * bytes lie either in data_, read in this process, or in apartBytes_, read by a separate decoder;
 * loading one way clears the other, and Bitmap chooses its path by whether apartBytes_ is valid.
 * Each load also drops the old bitmap, whose presence, together with decodeFailed_, gives the
 * state.
 */
#include "picture/JpegImage.h"

#include <cstring>
#include <utility>

#include "picture/DecodeApart.h"
#include "platform/system/ByteReader.h"

namespace vcl {

const TGraphicClassInfo TJPEGImage::Class{"TJPEGImage", nullptr, &CreateGraphic<TJPEGImage>};

namespace {

TJPEGPixelFormat defaultPixelFormat = TJPEGPixelFormat::jf24Bit;

}  // namespace

void SetJPEGDefaultPixelFormat(TJPEGPixelFormat format) { defaultPixelFormat = format; }
TJPEGPixelFormat JPEGDefaultPixelFormat() { return defaultPixelFormat; }

TJPEGImage::TJPEGImage() : pixelFormat_(defaultPixelFormat) {}

void TJPEGImage::LoadFromStream(TStream& stream) {
  if (PicturesDecodedApart()) LoadApart(stream);
  else Load(stream.ReadRestToBuffer());
}

void TJPEGImage::ReadData(TStream& stream) {
  std::uint8_t field[4];
  stream.ReadBuffer(field, sizeof field);
  const std::int32_t length = TByteReader::Load<std::int32_t>(field);
  const std::int64_t left = stream.Size() - stream.Position();
  // Checked before allocating: a length of 5000 with 100 bytes left raises the error without
  // asking for memory, and a negative length never reaches the cast to an unsigned size. A length
  // of 0 passes and gives an empty picture.
  if (length < 0 || length > left) throw EReadError(SReadError);
  TBigBuffer bytes = TBigBuffer::Allocate(static_cast<std::size_t>(length));
  stream.ReadBuffer(bytes.Data(), bytes.Size());
  Load(std::move(bytes));
}

void TJPEGImage::LoadFromBytes(const std::uint8_t* data, std::size_t size) {
  TBigBuffer bytes = TBigBuffer::Allocate(size);
  if (size > 0) std::memcpy(bytes.Data(), data, size);
  Load(std::move(bytes));
}

// The old picture is gone before the new header is read, so a header that fails leaves the new
// bytes held with a size of 0 by 0.
void TJPEGImage::Load(TBigBuffer bytes) {
  bitmap_.reset();
  decodeFailed_ = false;
  width_ = height_ = 0;
  apartBytes_ = TSealedMemory();
  data_ = std::move(bytes);
  if (data_.Size() == 0) return;
  TJpegDecoder decoder(Data(), data_.Size());
  TJpegHeader header = decoder.ReadHeader();
  width_ = header.Width;
  height_ = header.Height;
}

// The stored picture of the window's description is the program's own and is
// read here; a file is read by decoders only.
void TJPEGImage::LoadApart(TStream& stream) {
  TSealedMemory bytes = TSealedMemory::ReadRest(stream);
  int width = 0, height = 0;
  if (bytes.Size() > 0) {
    const TDecoderReply reply = vcl::DecodeApart(bytes, {.Job = TDecoderJob::ReadJpegHeader});
    RaiseAnswerFailure(reply.Answer);
    width = reply.Answer.Width;
    height = reply.Answer.Height;
  }
  // Members change only from here on, so an exception raised above leaves the previous picture as
  // it was, unlike in Load.
  bitmap_.reset();
  decodeFailed_ = false;
  data_ = TBigBuffer();
  apartBytes_ = std::move(bytes);
  width_ = width;
  height_ = height;
}

// Bitmap must have created bitmap_ before this call, because the result is stored into it.
bool TJPEGImage::DecodeApart() {
  TDecoderRequest request{.Job = TDecoderJob::DecodeJpeg};
  request.PixelFormat = pixelFormat_ == TJPEGPixelFormat::jf8Bit ? 1 : 0;
  const TDecoderReply reply = vcl::DecodeApart(apartBytes_, request);
  // What decoding stored stays, also when it failed part way.
  if (reply.Answer.BitmapCount > 0) bitmap_->SetDib(TakeAnswerBitmap(reply, 0));
  RaiseAnswerFailure(reply.Answer);
  return reply.Answer.MadePalette != 0;
}

TBitmap& TJPEGImage::Bitmap() {
  if (bitmap_) return *bitmap_;
  if (apartBytes_.Valid()) {
    bitmap_ = std::make_unique<TBitmap>();
    // Set before the attempt and cleared after it, so an exception on the way leaves the failure
    // recorded without a catch.
    decodeFailed_ = true;
    const bool madePalette = DecodeApart();
    decodeFailed_ = false;
    if (madePalette) Changed();
    return *bitmap_;
  }
  // The bitmap stays whatever happens below; a failure is not tried again.
  bitmap_ = std::make_unique<TBitmap>();
  decodeFailed_ = true;
  bool madePalette;
  {
    // The inner block destroys the decoder, and frees its working memory, before Changed is
    // called.
    TJpegDecoder decoder(Data(), data_.Size());
    madePalette = decoder.Decode(*bitmap_, pixelFormat_);
  }
  decodeFailed_ = false;
  // Called last, so that code reached from here finds the state Decoded and gets the finished
  // bitmap.
  if (madePalette) Changed();
  return *bitmap_;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) { Bitmap().Draw(canvas, rect); }

// After a failed decode this is also the bitmap's width, which may differ from the header's.
int TJPEGImage::Width() const { return bitmap_ ? bitmap_->Dib().Width() : width_; }
int TJPEGImage::Height() const { return bitmap_ ? bitmap_->Dib().Height() : height_; }

TJPEGImage::TState TJPEGImage::State() const {
  if (bitmap_) return decodeFailed_ ? TState::DecodeFailed : TState::Decoded;
  return ByteCount() == 0 ? TState::Empty : TState::Loaded;
}

}  // namespace vcl
