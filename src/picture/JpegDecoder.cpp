#include "picture/JpegDecoder.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <jerror.h>

#include "picture/Bitmap.h"
#include "platform/dib/Dib.h"

// A fatal libjpeg error longjmps out of libjpeg's C frames and out of every
// function of ours between a Guarded call and libjpeg (the steps, the rows loop,
// the callbacks). None of those frames holds an object with a destructor; the
// exception is thrown only after the jump, in the frame that called setjmp.

namespace vcl {

// Where decoded rows go: straight into the bitmap's rows, or, for four-component
// pictures, through one row of CMYK samples that is converted into the bitmap row.
struct TRowTarget {
  TDib* Bitmap;
  JSAMPLE* CmykRow;   // null unless converting
  bool InvertedCmyk;  // Adobe's files store CMYK inverted
};

namespace {

// How many bitmap rows one jpeg_read_scanlines call may fill.
constexpr int kRowsPerCall = 16;
// The colours of an 8-bit bitmap, leaving room for the system's static colours.
constexpr int kPaletteColors = 236;

void ProgressMonitor(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > TJpegDecoder::MaxScans) ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

// Four-component samples to blue, green, red; exactly `width` pixels.
void CmykToBgr(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // With inverted samples, 255 means "no ink".
    out[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    out[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
  }
}

// A bitmap of the decoded size. A bitmap the system cannot make is out of resources.
TDib MakeBitmap(int width, int height, int bitsPerPixel) {
  try {
    return TDib(width, height, bitsPerPixel);
  } catch (const EOSError&) {
    throw EOutOfResources(SOutOfResources);
  }
}

}  // namespace

template <typename Step>
void TJpegDecoder::Guarded(Step step) {
  if (setjmp(error_.Jump) == 0) {
    step();
    return;
  }
  RaiseJpegError(error_.Public.msg_code);
}

TJpegDecoder::TJpegDecoder(const std::uint8_t* data, std::size_t size) {
  InitJpegErrorManager(error_);
  std::memset(&cinfo_, 0, sizeof cinfo_);
  std::memset(&progress_, 0, sizeof progress_);
  cinfo_.err = &error_.Public;
  try {
    Guarded([this] { jpeg_create_decompress(&cinfo_); });
  } catch (...) {
    jpeg_destroy_decompress(&cinfo_);  // frees whatever creation had made
    throw;
  }
  created_ = true;
  cinfo_.mem->max_memory_to_use = MaxWorkingMemory;
  AttachJpegSource(&cinfo_, source_, data, size);
}

TJpegDecoder::~TJpegDecoder() {
  if (created_) jpeg_destroy_decompress(&cinfo_);
}

TJpegHeader TJpegDecoder::ReadHeader() {
  Guarded([this] { jpeg_read_header(&cinfo_, TRUE); });
  return {static_cast<int>(cinfo_.image_width), static_cast<int>(cinfo_.image_height)};
}

void TJpegDecoder::Configure(TJPEGPixelFormat format) {
  // The reference decoder of this format has no arithmetic decoding, and the
  // program keeps its answer although the library here could decode it.
  // libjpeg sets arith_code from the frame header's marker (C9, CA; the other
  // arithmetic frame types are refused while reading the header).
  if (cinfo_.arith_code) ERREXIT(&cinfo_, JERR_ARITH_NOTIMPL);

  cinfo_.scale_num = 1;
  cinfo_.scale_denom = 1;
  cinfo_.do_block_smoothing = TRUE;
  cinfo_.dct_method = JDCT_FLOAT;  // the library's default is the integer one
  cinfo_.do_fancy_upsampling = TRUE;
  cinfo_.dither_mode = JDITHER_FS;
  cinfo_.two_pass_quantize = TRUE;
  cinfo_.buffered_image = FALSE;
  cinfo_.quantize_colors = FALSE;

  switch (cinfo_.out_color_space) {
    case JCS_GRAYSCALE:
      cinfo_.quantize_colors = TRUE;
      cinfo_.desired_number_of_colors = kPaletteColors;
      break;
    case JCS_RGB:
      if (format == TJPEGPixelFormat::jf8Bit) {
        cinfo_.quantize_colors = TRUE;
        cinfo_.desired_number_of_colors = kPaletteColors;
      } else {
        cinfo_.out_color_space = JCS_EXT_BGR;  // the order of a 24-bit bitmap row
      }
      break;
    case JCS_CMYK:
      // CMYK and YCCK pictures are converted to 24 bits by us, under either setting.
      break;
    default:
      // Two or five to ten components: no colour meaning to show.
      ERREXIT(&cinfo_, JERR_CONVERSION_NOTIMPL);
  }
}

void TJpegDecoder::ReadRows(TRowTarget& target) {
  TDib& bitmap = *target.Bitmap;
  while (cinfo_.output_scanline < cinfo_.output_height) {
    JDIMENSION first = cinfo_.output_scanline;
    JSAMPROW rows[kRowsPerCall];
    JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, cinfo_.output_height - first);
    if (target.CmykRow) {
      count = 1;
      rows[0] = target.CmykRow;
    } else {
      for (JDIMENSION i = 0; i < count; ++i) rows[i] = bitmap.ScanLine(static_cast<int>(first + i));
    }
    JDIMENSION read = jpeg_read_scanlines(&cinfo_, rows, count);
    if (read == 0) ERREXIT(&cinfo_, JERR_CANT_SUSPEND);  // our source never suspends
    if (target.CmykRow)
      CmykToBgr(target.CmykRow, bitmap.ScanLine(static_cast<int>(first)), cinfo_.output_width,
                target.InvertedCmyk);
  }
}

bool TJpegDecoder::Decode(TBitmap& bitmap, TJPEGPixelFormat format) {
  // Attached for its scan limit; the pane shows no progress.
  progress_.progress_monitor = ProgressMonitor;
  cinfo_.progress = &progress_;

  ReadHeader();
  Guarded([this, format] { Configure(format); });
  Guarded([this] { jpeg_start_decompress(&cinfo_); });

  const bool convertCmyk = cinfo_.out_color_space == JCS_CMYK;
  // Both dimensions are at most 65500: libjpeg refuses larger ones.
  TDib dib = MakeBitmap(static_cast<int>(cinfo_.output_width), static_cast<int>(cinfo_.output_height),
                        cinfo_.quantize_colors ? 8 : 24);
  bool madePalette = false;
  if (cinfo_.quantize_colors && cinfo_.colormap) {
    const bool gray = cinfo_.out_color_components == 1;
    dib.Palette.resize(static_cast<std::size_t>(cinfo_.actual_number_of_colors));
    for (int i = 0; i < cinfo_.actual_number_of_colors; ++i) {
      TRGBQuad& entry = dib.Palette[static_cast<std::size_t>(i)];
      entry.Red = cinfo_.colormap[0][i];
      entry.Green = gray ? cinfo_.colormap[0][i] : cinfo_.colormap[1][i];
      entry.Blue = gray ? cinfo_.colormap[0][i] : cinfo_.colormap[2][i];
    }
    madePalette = true;
  }
  bitmap.SetDib(std::move(dib));

  std::vector<JSAMPLE> cmykRow(convertCmyk ? static_cast<std::size_t>(cinfo_.output_width) * 4 : 0);
  TRowTarget target{&bitmap.Dib(), convertCmyk ? cmykRow.data() : nullptr,
                    cinfo_.saw_Adobe_marker != FALSE};
  Guarded([this, &target] { ReadRows(target); });
  Guarded([this] { jpeg_finish_decompress(&cinfo_); });
  return madePalette;
}

}  // namespace vcl
