#pragma once
// One libjpeg decompressor over an in-memory JPEG file: made for one call and
// destroyed when the call returns, whether it succeeded or failed.
#include <cstddef>
#include <cstdint>

#include "picture/JpegErrors.h"
#include "picture/JpegSource.h"

namespace vcl {

class TBitmap;
struct TRowTarget;

enum class TJPEGPixelFormat { jf24Bit, jf8Bit };

// What the header says.
struct TJpegHeader {
  int Width = 0;
  int Height = 0;
};

class TJpegDecoder {
 public:
  // A scan count that no sensible file reaches: a progressive file with more
  // scans (each one a pass over the whole picture) is refused.
  static constexpr int MaxScans = 500;
  // The decoder's own working memory (coefficient and quantizer buffers); the
  // bitmap is not counted here.
  static constexpr long MaxWorkingMemory = 1L << 30;

  TJpegDecoder(const std::uint8_t* data, std::size_t size);
  ~TJpegDecoder();
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;

  // Reads the markers up to the first scan, image required.
  TJpegHeader ReadHeader();

  // Decodes the whole picture into `bitmap` at full size, rows straight into its
  // pixel rows. The bitmap keeps whatever was stored when a failure is raised.
  // Returns whether a palette was made.
  bool Decode(TBitmap& bitmap, TJPEGPixelFormat format);

 private:
  // Runs one call into libjpeg; a fatal library error comes back here by
  // longjmp and leaves as an exception.
  template <typename Step>
  void Guarded(Step step);

  void Configure(TJPEGPixelFormat format);
  void ReadRows(TRowTarget& target);

  jpeg_decompress_struct cinfo_;
  TJpegErrorManager error_;
  TJpegSource source_;
  jpeg_progress_mgr progress_;
  bool created_ = false;
};

}  // namespace vcl
