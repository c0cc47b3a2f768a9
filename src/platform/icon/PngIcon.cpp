// Icon images stored as PNG streams, decoded with Qt's PNG reader.
#include <QByteArrayView>
#include <QImage>
#include <cstring>

#include "platform/icon/IconImage.h"
#include "platform/system/Exceptions.h"

namespace vcl {

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The picture size from the stream's first chunk, which must be its 13-byte
// header chunk. A size of 0 or above the limit counts as no size: the reader
// would refuse it or allocate far more than any icon needs.
bool ReadPngSize(const std::uint8_t* data, std::size_t size, std::uint32_t* width, std::uint32_t* height) {
  // Signature (8), chunk length (4), chunk type (4), width (4), height (4).
  constexpr std::size_t kHeaderEnd = 24;
  if (!HasPngSignature(data, size) || size < kHeaderEnd) return false;
  if (BigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  *width = BigEndian32(data + 16);
  *height = BigEndian32(data + 20);
  return *width > 0 && *height > 0 && *width <= static_cast<std::uint32_t>(MaxPngIconSide) &&
         *height <= static_cast<std::uint32_t>(MaxPngIconSide);
}

}  // namespace

TIconImage DecodePngIcon(const std::uint8_t* data, std::size_t size, int width, int height) {
  std::uint32_t pngWidth = 0, pngHeight = 0;
  if (!ReadPngSize(data, size, &pngWidth, &pngHeight)) throw EOutOfResources(SOutOfResources);

  QImage image;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (!image.loadFromData(bytes, "PNG") || image.isNull() ||
      image.width() != static_cast<int>(pngWidth) || image.height() != static_cast<int>(pngHeight))
    throw EOutOfResources(SOutOfResources);
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) throw EOutOfResources(SOutOfResources);

  // Format_ARGB32 words are 0xAARRGGBB, which in memory is the blue, green,
  // red, alpha order of a 32-bit bitmap row.
  TDib decoded(image.width(), image.height(), 32);
  decoded.HasAlpha = true;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 4;
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(decoded.ScanLine(y), image.constScanLine(y), rowBytes);
  return CreateIconImage(decoded, TDib(), width, height);
}

}  // namespace vcl
