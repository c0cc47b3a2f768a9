// The floor of a JPEG's first paint on this machine: the file read, and
// decoded as the program decodes (float DCT, smooth upsampling, blue-green-red
// rows) into fresh memory that holds the whole picture in rows of a bitmap.
// Prints the picture's size.
//   velmora_fresh_jpeg FILE
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "FreshMemory.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[1 << 16];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(file);

  jpeg_decompress_struct cinfo {};
  jpeg_error_mgr error {};
  cinfo.err = jpeg_std_error(&error);  // a broken file ends the program: these are timing runs
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_FLOAT;
  cinfo.do_fancy_upsampling = TRUE;
  cinfo.do_block_smoothing = TRUE;
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  const std::size_t stride = (cinfo.output_width * 3 + 3) / 4 * 4;
  unsigned char* pixels = reinterpret_cast<unsigned char*>(velmora_bench::FreshMemory(stride * cinfo.output_height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = pixels + stride * (cinfo.output_scanline + i);
    jpeg_read_scanlines(&cinfo, rows, count);
  }
  std::printf("%u x %u\n", cinfo.output_width, cinfo.output_height);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}
