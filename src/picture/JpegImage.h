#pragma once
// The JPEG picture kind: keeps a copy of the file, reads only its header when
// loaded, and decodes once, at the first draw, into a bitmap that it then draws.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/Bitmap.h"
#include "picture/Graphic.h"
#include "picture/JpegDecoder.h"
#include "picture/JpegErrors.h"
#include "platform/apart/SealedMemory.h"
#include "platform/memory/BigBuffer.h"

namespace vcl {

class TJPEGImage : public TGraphic {
 public:
  static const TGraphicClassInfo Class;

  enum class TState {
    Empty,         // nothing loaded, or 0 bytes
    Loaded,        // bytes and header held, not decoded yet
    Decoded,       // the bitmap is complete
    DecodeFailed,  // the bitmap keeps what decoding stored; never decoded again
  };

  // Takes the pixel format that was in effect when the program started.
  TJPEGImage();

  TGraphicClass ClassType() const override { return &Class; }
  // The rest of the stream is the file.
  void LoadFromStream(TStream& stream) override;
  // A 4-byte little-endian signed length, then that many bytes of file.
  void ReadData(TStream& stream) override;
  // Decodes at the first draw, then draws the bitmap stretched into `rect`.
  void Draw(TCanvas& canvas, const TRect& rect) override;
  // The header's size until decoded, the bitmap's afterwards.
  int Width() const override;
  int Height() const override;

  // Loads a copy of the bytes; later changes to them change nothing here.
  void LoadFromBytes(const std::uint8_t* data, std::size_t size);
  // The decoded bitmap, decoding first if there is none yet.
  TBitmap& Bitmap();

  TState State() const;
  TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }

 private:
  void Load(TBigBuffer bytes);
  void LoadApart(TStream& stream);
  // Decodes in a decoder into bitmap_; returns whether a palette was made.
  bool DecodeApart();
  const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(data_.Data()); }
  std::size_t ByteCount() const { return apartBytes_.Valid() ? apartBytes_.Size() : data_.Size(); }

  TBigBuffer data_;
  // A file loaded in a process that decodes apart: its bytes, which only a
  // decoder reads.
  TSealedMemory apartBytes_;
  int width_ = 0, height_ = 0;
  TJPEGPixelFormat pixelFormat_;
  std::unique_ptr<TBitmap> bitmap_;
  bool decodeFailed_ = false;
};

// The pixel format that pictures made from now on take.
void SetJPEGDefaultPixelFormat(TJPEGPixelFormat format);
TJPEGPixelFormat JPEGDefaultPixelFormat();

// At program start, before the main window: settles the pixel format from the
// screen (8 bits or fewer per pixel: 8-bit) and adds the rows "jpeg" and "jpg"
// to the picture-kind table.
void RegisterJPEGKind(int screenBitsPerPixelTimesPlanes);
// At program end: removes the kind's rows again.
void UnregisterJPEGKind();

}  // namespace vcl
