#include "platform/qt/metafile/DibImage.h"

#include <algorithm>
#include <vector>

#include "platform/DibRle.h"
#include "platform/Exceptions.h"

namespace vcl::mf {

namespace {

// Run-length data, decoded into index rows and looked up in the colour table;
// pixels no code writes take the table's first colour, as in a bitmap file.
std::optional<QImage> DecodeRleDib(const TDibInfo& info, int width, int height, const std::uint8_t* bits,
                                   std::size_t bitsSize) {
  std::optional<TDib> dib;
  try {
    dib.emplace(MakeDib(info, width, height));
  } catch (const Exception&) {
    return std::nullopt;
  }
  DecodeRle(bits, bitsSize, *dib);
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  for (int y = 0; y < height; ++y) dib->RowToARGB(y, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
  return image;
}

}  // namespace

TDibRules RecordDibRules(std::uint32_t usage, const TLogPalette& palette) {
  return TDibRules{TDibHeaderSizes::CoreOrInfo, TDibCompressions::RunLength,
                   usage == gdi::DIB_PAL_COLORS ? TDibColours::PaletteIndices : TDibColours::Rgb, &palette};
}

std::optional<QImage> DecodeDib(const std::uint8_t* infoData, std::size_t infoSize,
                                const std::uint8_t* bits, std::size_t bitsSize, const TDibRules& rules,
                                TDibAlpha alpha, TDibRows rows) {
  TMemoryDibSource source(infoData, infoSize);
  TDibInfo info;
  if (ReadDibInfo(source, rules, info) != TDibFault::None) return std::nullopt;
  const TDibHeader& h = info.Header;
  const std::int64_t height = h.TopDown() ? -std::int64_t{h.Height} : h.Height;
  if (h.Width <= 0 || height <= 0) return std::nullopt;
  std::uint64_t pixels = 0;
  if (!CheckedMul(static_cast<std::uint64_t>(h.Width), static_cast<std::uint64_t>(height), &pixels) ||
      pixels > MaxDibPixels)
    return std::nullopt;
  const int width = h.Width;
  if (h.Compression == gdi::BI_RLE8 || h.Compression == gdi::BI_RLE4)
    return DecodeRleDib(info, width, static_cast<int>(height), bits, bitsSize);

  const std::uint64_t rowBytes = DibRowBytes(h);
  const std::int64_t first = rows.First < 0 ? 0 : rows.First;
  const std::int64_t count = rows.Count < 0 ? height : rows.Count;
  if (first > height || count > height - first) return std::nullopt;
  std::uint64_t needed = 0;
  if (!CheckedMul(rowBytes, static_cast<std::uint64_t>(count), &needed) || needed > bitsSize)
    return std::nullopt;

  // A bitmap of no rows carries the format (depth, colour table, masks) the
  // record's rows are converted in.
  TDib format = MakeDib(info, width, 0);
  format.HasAlpha = alpha == TDibAlpha::Premultiplied && (h.BitCount == 32 || h.HasMasks());
  const bool withAlpha = format.HasAlpha && format.AlphaMask != 0;
  QImage image(width, static_cast<int>(height), withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  image.fill(withAlpha ? Qt::transparent : Qt::black);

  for (std::int64_t r = 0; r < count; ++r) {
    const std::int64_t scan = first + r;  // counted from the stored first row
    const int y = static_cast<int>(h.TopDown() ? scan : height - 1 - scan);
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    format.ConvertRow(bits + r * rowBytes, dst);
    if (!withAlpha) continue;
    // Premultiplied data never holds a channel above its alpha.
    for (int x = 0; x < width; ++x) {
      const int a = qAlpha(dst[x]);
      dst[x] = qRgba(std::min(qRed(dst[x]), a), std::min(qGreen(dst[x]), a), std::min(qBlue(dst[x]), a), a);
    }
  }
  return image;
}

bool DibBottomUp(const std::uint8_t* infoData, std::size_t infoSize) {
  TMemoryDibSource source(infoData, infoSize);
  TDibHeader h;
  return ReadDibHeader(source, TDibHeaderSizes::CoreOrInfo, h) == TDibFault::None && h.Height > 0;
}

std::optional<QImage> DecodePackedDib(const std::uint8_t* data, std::size_t size, const TDibRules& rules) {
  TMemoryDibSource source(data, size);
  TDibInfo info;
  if (ReadDibInfo(source, rules, info) != TDibFault::None) return std::nullopt;
  const std::size_t bitsAt = source.Position();
  return DecodeDib(data, bitsAt, data + bitsAt, size - bitsAt, rules);
}

}  // namespace vcl::mf
