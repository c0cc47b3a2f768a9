#pragma once
// The decoder's source: the in-memory copy of a JPEG file, handed to libjpeg in
// fills of up to 4096 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace vcl {

// `Public` must stay the first member: libjpeg hands our routines a pointer to it.
struct TJpegSource {
  static constexpr std::size_t BufferSize = 4096;

  jpeg_source_mgr Public;
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t Position;  // next unread byte of Data
  bool StartOfFile;      // nothing read yet
  JOCTET Buffer[BufferSize];
};

// Makes `source` the source of the decoder instance, reading data[0, size).
// The bytes must outlive the instance.
void AttachJpegSource(j_decompress_ptr cinfo, TJpegSource& source, const std::uint8_t* data,
                      std::size_t size);

}  // namespace vcl
