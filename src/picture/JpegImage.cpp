#include "picture/JpegImage.h"

#include <cstring>
#include <utility>

#include "platform/system/ByteReader.h"

namespace vcl {

const TGraphicClassInfo TJPEGImage::Class{"TJPEGImage", nullptr, &CreateGraphic<TJPEGImage>};

namespace {

TJPEGPixelFormat defaultPixelFormat = TJPEGPixelFormat::jf24Bit;

}  // namespace

void SetJPEGDefaultPixelFormat(TJPEGPixelFormat format) { defaultPixelFormat = format; }
TJPEGPixelFormat JPEGDefaultPixelFormat() { return defaultPixelFormat; }

TJPEGImage::TJPEGImage() : pixelFormat_(defaultPixelFormat) {}

void TJPEGImage::LoadFromStream(TStream& stream) { Load(stream.ReadRestToBuffer()); }

void TJPEGImage::ReadData(TStream& stream) {
  std::uint8_t field[4];
  stream.ReadBuffer(field, sizeof field);
  const std::int32_t length = TByteReader::Load<std::int32_t>(field);
  const std::int64_t left = stream.Size() - stream.Position();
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

void TJPEGImage::Load(TBigBuffer bytes) {
  bitmap_.reset();
  decodeFailed_ = false;
  width_ = height_ = 0;
  data_ = std::move(bytes);
  if (data_.Size() == 0) return;
  TJpegDecoder decoder(Data(), data_.Size());
  TJpegHeader header = decoder.ReadHeader();
  width_ = header.Width;
  height_ = header.Height;
}

TBitmap& TJPEGImage::Bitmap() {
  if (bitmap_) return *bitmap_;
  // The bitmap stays whatever happens below; a failure is not tried again.
  bitmap_ = std::make_unique<TBitmap>();
  decodeFailed_ = true;
  bool madePalette;
  {
    TJpegDecoder decoder(Data(), data_.Size());
    madePalette = decoder.Decode(*bitmap_, pixelFormat_);
  }
  decodeFailed_ = false;
  if (madePalette) Changed();
  return *bitmap_;
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) { Bitmap().Draw(canvas, rect); }

int TJPEGImage::Width() const { return bitmap_ ? bitmap_->Dib().Width() : width_; }
int TJPEGImage::Height() const { return bitmap_ ? bitmap_->Dib().Height() : height_; }

TJPEGImage::TState TJPEGImage::State() const {
  if (bitmap_) return decodeFailed_ ? TState::DecodeFailed : TState::Decoded;
  return data_.Size() == 0 ? TState::Empty : TState::Loaded;
}

}  // namespace vcl
