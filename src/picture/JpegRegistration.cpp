/*
 * Ties the JPEG kind to the program's list of picture formats. Both extensions are added under the
 * same class pointer, so removal needs only that pointer and not the extensions.
 */
#include "picture/FileFormats.h"
#include "picture/JpegImage.h"

namespace vcl {

void RegisterJPEGKind(int screenBitsPerPixelTimesPlanes) {
  SetJPEGDefaultPixelFormat(screenBitsPerPixelTimesPlanes <= 8 ? TJPEGPixelFormat::jf8Bit
                                                               : TJPEGPixelFormat::jf24Bit);
  TFileFormatsList& formats = GetFileFormats();
  formats.Add("jpeg", "JPEG Image File", &TJPEGImage::Class);
  formats.Add("jpg", "JPEG Image File", &TJPEGImage::Class);
}

void UnregisterJPEGKind() { GetFileFormats().Remove(&TJPEGImage::Class); }

}  // namespace vcl
