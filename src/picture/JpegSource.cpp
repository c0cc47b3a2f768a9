#include "picture/JpegSource.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

// libjpeg calls these routines from C frames, and a fatal error leaves them by
// longjmp: they keep no local that has a destructor.

namespace vcl {

namespace {

TJpegSource& SourceOf(j_decompress_ptr cinfo) { return *reinterpret_cast<TJpegSource*>(cinfo->src); }

void InitSource(j_decompress_ptr cinfo) { SourceOf(cinfo).StartOfFile = true; }

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  TJpegSource& source = SourceOf(cinfo);
  std::size_t count = std::min(TJpegSource::BufferSize, source.Size - source.Position);
  if (count == 0) {
    if (source.StartOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // Data that ends early ends as if an end-of-image marker followed: the
    // decoder grey-fills what it has not seen.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source.Buffer[0] = 0xFF;
    source.Buffer[1] = JPEG_EOI;
    count = 2;
  } else {
    std::memcpy(source.Buffer, source.Data + source.Position, count);
    source.Position += count;
  }
  source.Public.next_input_byte = source.Buffer;
  source.Public.bytes_in_buffer = count;
  source.StartOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  TJpegSource& source = SourceOf(cinfo);
  std::size_t left = static_cast<std::size_t>(count);
  while (left > source.Public.bytes_in_buffer) {
    left -= source.Public.bytes_in_buffer;
    // Whole stretches of unread data are passed over without copying them.
    std::size_t direct = std::min(left, source.Size - source.Position);
    source.Position += direct;
    left -= direct;
    FillInputBuffer(cinfo);
  }
  source.Public.next_input_byte += left;
  source.Public.bytes_in_buffer -= left;
}

void TermSource(j_decompress_ptr) {}

}  // namespace

void AttachJpegSource(j_decompress_ptr cinfo, TJpegSource& source, const std::uint8_t* data,
                      std::size_t size) {
  std::memset(&source.Public, 0, sizeof source.Public);
  source.Public.init_source = InitSource;
  source.Public.fill_input_buffer = FillInputBuffer;
  source.Public.skip_input_data = SkipInputData;
  source.Public.resync_to_restart = jpeg_resync_to_restart;
  source.Public.term_source = TermSource;
  source.Data = data;
  source.Size = size;
  source.Position = 0;
  source.StartOfFile = true;
  cinfo->src = &source.Public;
}

}  // namespace vcl
