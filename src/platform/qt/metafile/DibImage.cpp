#include "platform/qt/metafile/DibImage.h"

#include <QColor>
#include <algorithm>
#include <vector>

#include "platform/ByteReader.h"
#include "platform/DibRle.h"
#include "platform/Exceptions.h"
#include "platform/metafile/RecordView.h"

namespace vcl::mf {

namespace {

enum : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5,
                       BI_ALPHABITFIELDS = 6 };

struct TDibHeader {
  std::int64_t Width = 0, Height = 0;  // Height negative: rows stored top first
  int BitsPerPixel = 0;
  std::uint32_t Compression = BI_RGB;
  std::uint32_t ColorsUsed = 0;
  bool Core = false;
  std::size_t ColorTableOffset = 0;
  std::uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

bool ReadHeader(const TRecordView& info, TDibHeader* h) {
  std::uint32_t size = info.U32(0);
  if (size == 12 && info.Has(0, 12)) {
    h->Core = true;
    h->Width = info.U16(4);
    h->Height = info.U16(6);
    h->BitsPerPixel = info.U16(10);
    h->ColorTableOffset = 12;
    return true;
  }
  if (size < 40 || !info.Has(0, size)) return false;
  h->Width = info.I32(4);
  h->Height = info.I32(8);
  h->BitsPerPixel = info.U16(14);
  h->Compression = info.U32(16);
  h->ColorsUsed = info.U32(32);
  h->ColorTableOffset = size;
  if (h->Compression == BI_BITFIELDS || h->Compression == BI_ALPHABITFIELDS) {
    // Later header versions hold the masks; the 40-byte one is followed by them.
    std::size_t at = size >= 52 ? 40 : size;
    std::size_t count = h->Compression == BI_ALPHABITFIELDS || size >= 56 ? 4 : 3;
    if (!info.HasArray(at, count, 4)) return false;
    for (std::size_t i = 0; i < count; ++i) h->Masks[i] = info.U32(at + 4 * i);
    if (size < 52) h->ColorTableOffset = size + 4 * count;
  }
  return true;
}

std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = __builtin_ctz(mask);
  std::uint32_t max = mask >> shift;
  std::uint32_t value = (pixel & mask) >> shift;
  return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255u + max / 2) / max);
}

std::vector<QRgb> ReadColorTable(const TRecordView& info, const TDibHeader& h, TDibColors colors) {
  std::vector<QRgb> table;
  if (h.BitsPerPixel > 8) return table;
  std::size_t count = std::size_t{1} << h.BitsPerPixel;
  if (h.ColorsUsed != 0 && h.ColorsUsed < count) count = h.ColorsUsed;
  table.assign(count, qRgb(0, 0, 0));
  if (colors == TDibColors::PaletteIndices) {
    // Indices into a palette the metafile selected; no palette is kept, so
    // they show as a grey ramp.
    for (std::size_t i = 0; i < count; ++i) {
      int grey = static_cast<int>(std::min<std::size_t>(255, info.U16(h.ColorTableOffset + 2 * i) * 255u / (count > 1 ? count - 1 : 1)));
      table[i] = qRgb(grey, grey, grey);
    }
    return table;
  }
  std::size_t entry = h.Core ? 3 : 4;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = h.ColorTableOffset + i * entry;
    if (!info.Has(at, 3)) break;  // entries the header leaves out show black
    table[i] = qRgb(info.U8(at + 2), info.U8(at + 1), info.U8(at));
  }
  return table;
}

std::size_t ColorTableBytes(const TDibHeader& h, TDibColors colors) {
  if (h.BitsPerPixel > 8) return h.Core ? 0 : std::size_t{h.ColorsUsed > 256 ? 0 : h.ColorsUsed} * 4;
  std::size_t count = std::size_t{1} << h.BitsPerPixel;
  if (!h.Core && h.ColorsUsed != 0 && h.ColorsUsed < count) count = h.ColorsUsed;
  if (colors == TDibColors::PaletteIndices) return count * 2;
  return count * (h.Core ? 3 : 4);
}

}  // namespace

namespace {

// Run-length data, decoded into index rows and looked up in the colour table;
// pixels no code writes take the table's first colour, as in a bitmap file.
std::optional<QImage> DecodeRleDib(const TDibHeader& h, const std::vector<QRgb>& table, const std::uint8_t* bits,
                                   std::size_t bitsSize) {
  const int width = static_cast<int>(h.Width), height = static_cast<int>(h.Height);
  std::optional<TDib> dib;
  try {
    dib.emplace(width, height, h.BitsPerPixel);
  } catch (const Exception&) {
    return std::nullopt;
  }
  DecodeRle(bits, bitsSize, *dib);
  for (QRgb c : table)
    dib->Palette.push_back({static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                            static_cast<std::uint8_t>(qRed(c)), 0});
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  for (int y = 0; y < height; ++y) dib->RowToARGB(y, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
  return image;
}

}  // namespace

std::optional<QImage> DecodeDib(const std::uint8_t* infoData, std::size_t infoSize,
                                const std::uint8_t* bits, std::size_t bitsSize, TDibColors colors,
                                TDibAlpha alpha, TDibRows rows) {
  TRecordView info(infoData, infoSize);
  TDibHeader h;
  if (!ReadHeader(info, &h)) return std::nullopt;
  const bool topDown = h.Height < 0;
  const std::int64_t height = topDown ? -h.Height : h.Height;
  if (h.Width <= 0 || height <= 0) return std::nullopt;
  std::uint64_t pixels = 0;
  if (!CheckedMul(static_cast<std::uint64_t>(h.Width), static_cast<std::uint64_t>(height), &pixels) ||
      pixels > MaxDibPixels)
    return std::nullopt;

  if (h.Compression == BI_JPEG || h.Compression == BI_PNG) {
    QImage image;
    if (!image.loadFromData(bits, static_cast<int>(std::min<std::size_t>(bitsSize, INT32_MAX)),
                            h.Compression == BI_PNG ? "PNG" : "JPEG"))
      return std::nullopt;
    return image.convertToFormat(QImage::Format_RGB32);
  }
  if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
    if (h.BitsPerPixel != (h.Compression == BI_RLE8 ? 8 : 4) || topDown) return std::nullopt;
    return DecodeRleDib(h, ReadColorTable(info, h, colors), bits, bitsSize);
  }
  if (h.Compression != BI_RGB && h.Compression != BI_BITFIELDS && h.Compression != BI_ALPHABITFIELDS)
    return std::nullopt;
  switch (h.BitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  if (h.Compression != BI_RGB && h.BitsPerPixel != 16 && h.BitsPerPixel != 32) return std::nullopt;
  if (h.Compression == BI_RGB) {
    if (h.BitsPerPixel == 16) { h.Masks[0] = 0x7C00; h.Masks[1] = 0x03E0; h.Masks[2] = 0x001F; }
    if (h.BitsPerPixel == 32) { h.Masks[0] = 0xFF0000; h.Masks[1] = 0xFF00; h.Masks[2] = 0xFF; }
    h.Masks[3] = alpha == TDibAlpha::Premultiplied && h.BitsPerPixel == 32 ? 0xFF000000u : 0;
  }

  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(h.Width) * h.BitsPerPixel + 31) / 32 * 4;
  const std::int64_t first = rows.First < 0 ? 0 : rows.First;
  const std::int64_t count = rows.Count < 0 ? height : rows.Count;
  if (first > height || count > height - first) return std::nullopt;
  std::uint64_t needed = 0;
  if (!CheckedMul(rowBytes, static_cast<std::uint64_t>(count), &needed) || needed > bitsSize)
    return std::nullopt;

  const std::vector<QRgb> table = ReadColorTable(info, h, colors);
  const bool withAlpha = h.Masks[3] != 0;
  QImage image(static_cast<int>(h.Width), static_cast<int>(height),
               withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  image.fill(withAlpha ? Qt::transparent : Qt::black);

  auto indexed = [&](unsigned index) { return index < table.size() ? table[index] : qRgb(0, 0, 0); };
  const int width = static_cast<int>(h.Width);
  for (std::int64_t r = 0; r < count; ++r) {
    const std::uint8_t* src = bits + r * rowBytes;
    const std::int64_t scan = first + r;  // counted from the stored first row
    const int y = static_cast<int>(topDown ? scan : height - 1 - scan);
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      switch (h.BitsPerPixel) {
        case 1: dst[x] = indexed((src[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: dst[x] = indexed((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F); break;
        case 8: dst[x] = indexed(src[x]); break;
        case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
        case 16:
        case 32: {
          std::uint32_t p = h.BitsPerPixel == 16
                                ? static_cast<std::uint32_t>(TByteReader::Load<std::uint16_t>(src + 2 * x))
                                : TByteReader::Load<std::uint32_t>(src + 4 * x);
          int a = withAlpha ? Channel(p, h.Masks[3]) : 255;
          int red = Channel(p, h.Masks[0]), green = Channel(p, h.Masks[1]), blue = Channel(p, h.Masks[2]);
          // Premultiplied data never holds a channel above its alpha.
          if (withAlpha) { red = std::min(red, a); green = std::min(green, a); blue = std::min(blue, a); }
          dst[x] = qRgba(red, green, blue, a);
          break;
        }
      }
    }
  }
  return image;
}

bool DibBottomUp(const std::uint8_t* infoData, std::size_t infoSize) {
  TRecordView info(infoData, infoSize);
  TDibHeader h;
  return ReadHeader(info, &h) && h.Height > 0;
}

std::optional<QImage> DecodePackedDib(const std::uint8_t* data, std::size_t size, TDibColors colors) {
  TRecordView info(data, size);
  TDibHeader h;
  if (!ReadHeader(info, &h)) return std::nullopt;
  std::uint64_t bitsOffset = 0;
  if (!CheckedAdd(h.ColorTableOffset, ColorTableBytes(h, colors), &bitsOffset) || bitsOffset > size)
    return std::nullopt;
  return DecodeDib(data, static_cast<std::size_t>(bitsOffset), data + bitsOffset,
                   size - static_cast<std::size_t>(bitsOffset), colors);
}

}  // namespace vcl::mf
