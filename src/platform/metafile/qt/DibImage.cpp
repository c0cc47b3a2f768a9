/*
 * Decodes the bitmaps found in metafile records into QImages for drawing or for pattern brushes.
 * Each DIB goes through ReadInfo, which checks the header and bounds the picture's size, and then
 * through Convert, which picks the run-length or the plain row path. For drawing, only the pixels
 * under the source rectangle are converted, and the rectangle is returned relative to that part.
 * Device bitmaps have no DIB header, so one is built for them and their rows are converted by the
 * same row code. Input that cannot be decoded gives no value, and no partial image.
 */
#include "platform/metafile/qt/DibImage.h"

#include <algorithm>

#include "platform/dib/DibRle.h"
#include "platform/metafile/RecordTypes.h"
#include "platform/system/Exceptions.h"

namespace vcl::mf {

namespace {

// The header and colour table, checked, with the picture's size; none when
// the bitmap cannot be shown or is larger than MaxDibPixels.
std::optional<TDibInfo> ReadInfo(const std::uint8_t* data, std::size_t size, const TDibRules& rules, QSize* picture,
                                 std::size_t* infoBytes = nullptr) {
  TMemoryDibSource source(data, size);
  TDibInfo info;
  if (ReadDibInfo(source, rules, info) != TDibFault::None) return std::nullopt;
  const TDibHeader& h = info.Header;
  // Negated in 64 bits, because the lowest 32-bit height has no positive counterpart in 32 bits.
  const std::int64_t height = h.TopDown() ? -std::int64_t{h.Height} : h.Height;
  if (h.Width <= 0 || height <= 0) return std::nullopt;
  std::uint64_t pixels = 0;
  // The product is checked for overflow before it is compared, so huge sides cannot wrap to a
  // small count. This runs before any image is allocated.
  if (!CheckedMul(static_cast<std::uint64_t>(h.Width), static_cast<std::uint64_t>(height), &pixels) ||
      pixels > MaxDibPixels)
    return std::nullopt;
  *picture = QSize(h.Width, static_cast<int>(height));
  // The source has just read the header and colour table, so its position is their length, and in
  // a packed bitmap the place where the pixels begin.
  if (infoBytes) *infoBytes = source.Position();
  return info;
}

// Run-length data, decoded into index rows and looked up in the colour table;
// pixels no code writes take the table's first colour, as in a bitmap file.
std::optional<QImage> ConvertRunLength(const TDibInfo& info, QSize picture, const std::uint8_t* bits,
                                       std::size_t bitsSize, const QRect& part) {
  std::optional<TDib> dib;
  // A failure to make the bitmap becomes no value, like the other failures here, so this exception
  // does not reach playback.
  try {
    dib.emplace(MakeDib(info, picture.width(), picture.height()));
  } catch (const Exception&) {
    return std::nullopt;
  }
  // The whole picture is decoded even when a small part is shown, since the place of a run depends
  // on the codes before it. Only the conversion below is limited to the part.
  DecodeRle(bits, bitsSize, *dib);
  QImage image(part.size(), QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  for (int y = 0; y < part.height(); ++y)
    dib->ConvertRow(dib->ScanLine(part.top() + y), reinterpret_cast<std::uint32_t*>(image.scanLine(y)), part.left(),
                    part.width());
  return image;
}

// Uncompressed rows; the bits may hold only some of them (`rows`), and the
// rest of the picture stays black (transparent where alpha counts).
std::optional<QImage> ConvertRows(const TDibInfo& info, QSize picture, const std::uint8_t* bits, std::size_t bitsSize,
                                  const QRect& part, TDibAlpha alpha, TDibRows rows) {
  const TDibHeader& h = info.Header;
  const std::int64_t height = picture.height();
  const std::uint64_t rowBytes = DibRowBytes(h);
  // A negative First stands for row 0 and a negative Count for the full height.
  const std::int64_t first = rows.First < 0 ? 0 : rows.First;
  const std::int64_t count = rows.Count < 0 ? height : rows.Count;
  // Comparing with height - first avoids adding two caller values, which could overflow. For a
  // height of 10 and a first row of 8, a count of 2 passes and 3 does not.
  if (first > height || count > height - first) return std::nullopt;
  std::uint64_t needed = 0;
  // Only the rows said to be present must fit in the bits, not the whole picture. This check is
  // what keeps the row pointers below inside the buffer.
  if (!CheckedMul(rowBytes, static_cast<std::uint64_t>(count), &needed) || needed > bitsSize) return std::nullopt;

  // A bitmap of no rows carries the format (depth, colour table, masks) the
  // record's rows are converted in.
  TDib format = MakeDib(info, picture.width(), 0);
  format.HasAlpha = alpha == TDibAlpha::Premultiplied;
  // Bit fields that name the colours only leave the alpha in the free top
  // byte, where the system's blending finds it (writers put three masks
  // before premultiplied pixels).
  if (format.HasAlpha && format.AlphaMask == 0 &&
      ((format.RedMask | format.GreenMask | format.BlueMask) & 0xFF000000u) == 0)
    format.AlphaMask = 0xFF000000u;
  // Needs both the caller's request and a mask to read alpha from; otherwise the image is opaque
  // and its unfilled rows are black.
  const bool withAlpha = format.HasAlpha && format.AlphaMask != 0;
  QImage image(part.size(), withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  image.fill(withAlpha ? Qt::transparent : Qt::black);

  for (int y = 0; y < part.height(); ++y) {
    const std::int64_t top = part.top() + y;
    // For a bottom-up picture of 10 rows with First 2 and Count 3, top row 7 is stored row 10 - 1
    // - 7 - 2 = 0 and row 5 is stored row 2. Row 8 gives -1 and row 4 gives 3, so both are skipped
    // and keep the fill.
    const std::int64_t stored = (h.TopDown() ? top : height - 1 - top) - first;  // counted from the bits' first row
    if (stored < 0 || stored >= count) continue;
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    format.ConvertRow(bits + stored * rowBytes, dst, part.left(), part.width());
    if (!withAlpha) continue;
    // Premultiplied data never holds a channel above its alpha.
    for (int x = 0; x < part.width(); ++x) {
      // Caps each colour at the alpha, as the premultiplied format requires: red 200 with alpha
      // 128 becomes 128.
      const int a = qAlpha(dst[x]);
      dst[x] = qRgba(std::min(qRed(dst[x]), a), std::min(qGreen(dst[x]), a), std::min(qBlue(dst[x]), a), a);
    }
  }
  return image;
}

// A pattern of the two colours 0 black and 1 white as a one-bit image whose
// colour table the brush sets anew at each use. Nearest colours of two exact
// ones: no pixel changes.
std::optional<TPatternImage> MonochromePattern(const QImage& blackAndWhite) {
  // The table passed in fixes the indexes, 0 for black and 1 for white, so a brush can later put
  // its own two colours in the same places.
  QImage mono = blackAndWhite.convertToFormat(QImage::Format_Mono, {qRgb(0, 0, 0), qRgb(0xFF, 0xFF, 0xFF)});
  if (mono.isNull()) return std::nullopt;
  return TPatternImage{std::move(mono), true};
}

// The run-length path takes neither `alpha` nor `rows`: it yields an opaque image of the full
// picture's data.
std::optional<QImage> Convert(const TDibInfo& info, QSize picture, const std::uint8_t* bits, std::size_t bitsSize,
                              const QRect& part, TDibAlpha alpha, TDibRows rows) {
  if (info.Header.Compression == gdi::BI_RLE8 || info.Header.Compression == gdi::BI_RLE4)
    return ConvertRunLength(info, picture, bits, bitsSize, part);
  return ConvertRows(info, picture, bits, bitsSize, part, alpha, rows);
}

// The part of the picture under `source`, converted.
std::optional<TDibPart> ConvertShown(const TDibInfo& info, QSize picture, const std::uint8_t* bits,
                                     std::size_t bitsSize, const QRectF& source, TSourceOrigin origin,
                                     TDibAlpha alpha, TDibRows rows) {
  // Kept as it came apart from the flip and the final shift, so a negative width or height, which
  // means mirroring, still reaches the caller.
  QRectF shown = source;
  if (origin == TSourceOrigin::BottomLeftOfBottomUp && !info.Header.TopDown())
    shown.moveTop(picture.height() - shown.top() - shown.height());
  // The pixels the source rectangle touches, as drawing the image picks them.
  const QRect whole(QPoint(0, 0), picture);
  // Fractional edges are widened to whole pixels: a source from 2.5 to 7.2 touches pixels 2 to 7,
  // and the returned rectangle then starts at 0.5. The last intersection keeps the rounded result
  // inside the picture, which the row code relies on.
  const QRect part = (shown.normalized() & QRectF(whole)).toAlignedRect() & whole;
  // A source wholly outside the picture, or one with no area, yields nothing to draw.
  if (part.isEmpty()) return std::nullopt;
  std::optional<QImage> image = Convert(info, picture, bits, bitsSize, part, alpha, rows);
  if (!image) return std::nullopt;
  return TDibPart{std::move(*image), shown.translated(-part.left(), -part.top())};
}

}  // namespace

// Usage values other than the two tested are read as an RGB table. The result holds a pointer to
// `palette`, so the palette must outlive the rules.
TDibRules RecordDibRules(std::uint32_t usage, const TLogPalette& palette) {
  const TDibColours colours = usage == gdi::DibPalColors    ? TDibColours::PaletteIndices
                              : usage == gdi::DibPalIndices ? TDibColours::NoTable
                                                            : TDibColours::Rgb;
  return TDibRules{TDibHeaderSizes::CoreOrInfo, TDibCompressions::RunLength, colours, &palette};
}

std::optional<TDibPart> DecodeDib(const std::uint8_t* infoData, std::size_t infoSize, const std::uint8_t* bits,
                                  std::size_t bitsSize, const TDibRules& rules, const QRectF& source,
                                  TSourceOrigin origin, TDibAlpha alpha, TDibRows rows) {
  QSize picture;
  const std::optional<TDibInfo> info = ReadInfo(infoData, infoSize, rules, &picture);
  // Premultiplied alpha is accepted for 32-bit pixels only; other depths are refused instead of
  // being drawn opaque.
  if (!info || (alpha == TDibAlpha::Premultiplied && info->Header.BitCount != 32)) return std::nullopt;
  return ConvertShown(*info, picture, bits, bitsSize, source, origin, alpha, rows);
}

std::optional<TDibPart> DecodeMaskDib(const std::uint8_t* infoData, std::size_t infoSize, const std::uint8_t* bits,
                                      std::size_t bitsSize, const TDibRules& rules, const QRectF& source) {
  QSize picture;
  std::optional<TDibInfo> info = ReadInfo(infoData, infoSize, rules, &picture);
  if (!info || info->Header.BitCount != 1) return std::nullopt;
  // Replaces the bitmap's own table, so a clear bit is black and a set bit white whatever colours
  // the file names. It must happen after ReadInfo, which fills the table, and before the
  // conversion, which uses it.
  info->ColourTable = {TRGBQuad{0, 0, 0, 0}, TRGBQuad{0xFF, 0xFF, 0xFF, 0}};
  return ConvertShown(*info, picture, bits, bitsSize, source, TSourceOrigin::TopLeft, TDibAlpha::Ignore, {});
}

std::optional<TDibPart> DecodePackedDib(const std::uint8_t* data, std::size_t size, const TDibRules& rules,
                                        const QRectF& source, TSourceOrigin origin) {
  QSize picture;
  std::size_t bitsAt = 0;
  // This first read only finds where the pixels start. DecodeDib then reads the header again from
  // the same bytes, now limited to `bitsAt`, and takes the remainder as pixels.
  if (!ReadInfo(data, size, rules, &picture, &bitsAt)) return std::nullopt;
  return DecodeDib(data, bitsAt, data + bitsAt, size - bitsAt, rules, source, origin);
}

std::optional<TPatternImage> DecodePatternDib(const std::uint8_t* infoData, std::size_t infoSize,
                                              const std::uint8_t* bits, std::size_t bitsSize, const TDibRules& rules) {
  QSize picture;
  std::optional<TDibInfo> info = ReadInfo(infoData, infoSize, rules, &picture);
  // The limit applies to each side, since a pattern is converted whole and not cut to a source
  // rectangle.
  if (!info || picture.width() > MaxPatternSide || picture.height() > MaxPatternSide) return std::nullopt;
  const bool monochrome = info->Header.BitCount == 1;
  // Exact black and white are needed for the step to a one-bit image; the file's own two colours
  // are dropped because the brush supplies them.
  if (monochrome) info->ColourTable = {TRGBQuad{0, 0, 0, 0}, TRGBQuad{0xFF, 0xFF, 0xFF, 0}};
  std::optional<QImage> image = Convert(*info, picture, bits, bitsSize, QRect(QPoint(0, 0), picture),
                                        TDibAlpha::Ignore, {});
  if (!image) return std::nullopt;
  if (monochrome) return MonochromePattern(*image);
  return TPatternImage{std::move(*image), false};
}

std::optional<TPatternImage> DecodePackedPatternDib(const std::uint8_t* data, std::size_t size,
                                                    const TDibRules& rules) {
  QSize picture;
  std::size_t bitsAt = 0;
  if (!ReadInfo(data, size, rules, &picture, &bitsAt)) return std::nullopt;
  // The same split as for a packed picture: header and table up to `bitsAt`, pixels after it.
  return DecodePatternDib(data, bitsAt, data + bitsAt, size - bitsAt, rules);
}

std::optional<TDibPart> DecodeDeviceBitmap(const TDeviceBitmap& b, QRgb zero, QRgb one, const TLogPalette& palette,
                                           const QRectF& source) {
  TDibInfo info;
  // Fills in just enough of a DIB header for the showable test and MakeDib to work from.
  info.Header.Size = InfoHeaderBytes;
  info.Header.Width = b.Width;
  info.Header.Height = b.Height;
  info.Header.Planes = static_cast<std::uint16_t>(b.Planes);
  info.Header.BitCount = static_cast<std::uint16_t>(b.BitsPixel);
  // Rejects non-positive sides before they are cast to unsigned below, where a negative one would
  // become huge.
  if (b.Planes != 1 || b.Width <= 0 || b.Height <= 0 || !DibShowable(info.Header, TDibCompressions::Uncompressed))
    return std::nullopt;
  // The bytes of a row that hold pixels, rounded up: 17 pixels of 1 bit need (17 + 7) / 8 = 3. The
  // stored row may be longer because of padding, but not shorter.
  const std::uint64_t usedBytes = (std::uint64_t{static_cast<std::uint32_t>(b.Width)} * b.BitsPixel + 7) / 8;
  std::uint64_t pixels = 0, rowsBytes = 0;
  // Together these tests keep each row read inside the buffer: a row holds all its pixels, and all
  // rows fit in RowsSize. The stride is the bitmap's own RowBytes, not the one a DIB of this width
  // would have.
  if (b.RowBytes < 0 || static_cast<std::uint64_t>(b.RowBytes) < usedBytes ||
      !CheckedMul(std::uint64_t{static_cast<std::uint32_t>(b.Width)}, std::uint64_t{static_cast<std::uint32_t>(b.Height)},
                  &pixels) ||
      pixels > MaxDibPixels ||
      !CheckedMul(std::uint64_t{static_cast<std::uint32_t>(b.RowBytes)}, std::uint64_t{static_cast<std::uint32_t>(b.Height)},
                  &rowsBytes) ||
      rowsBytes > b.RowsSize)
    return std::nullopt;
  if (b.BitsPixel == 1) {
    // A one-bit device bitmap has no colours of its own, so the caller gives them. The quad is
    // ordered blue, green, red.
    info.ColourTable = {TRGBQuad{static_cast<std::uint8_t>(qBlue(zero)), static_cast<std::uint8_t>(qGreen(zero)),
                                 static_cast<std::uint8_t>(qRed(zero)), 0},
                        TRGBQuad{static_cast<std::uint8_t>(qBlue(one)), static_cast<std::uint8_t>(qGreen(one)),
                                 static_cast<std::uint8_t>(qRed(one)), 0}};
  } else if (b.BitsPixel <= 8) {
    // One entry for each possible index, 16 for 4 bits, so no pixel value can fall outside the
    // table. Depths above 8 bits need none.
    info.ColourTable.resize(std::size_t{1} << b.BitsPixel);
    for (std::size_t i = 0; i < info.ColourTable.size(); ++i)
      info.ColourTable[i] = palette.Colour(static_cast<std::uint32_t>(i));
  }
  const QRect whole(0, 0, b.Width, b.Height);
  // No vertical flip as in ConvertShown, because these rows are stored top row first.
  const QRect part = (source.normalized() & QRectF(whole)).toAlignedRect() & whole;
  if (part.isEmpty()) return std::nullopt;
  // A bitmap of no rows carries the format the rows are converted in.
  const TDib format = MakeDib(info, b.Width, 0);
  QImage image(part.size(), QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  for (int y = 0; y < part.height(); ++y)
    format.ConvertRow(b.Rows + static_cast<std::size_t>(part.top() + y) * static_cast<std::size_t>(b.RowBytes),
                      reinterpret_cast<std::uint32_t*>(image.scanLine(y)), part.left(), part.width());
  return TDibPart{std::move(image), source.translated(-part.left(), -part.top())};
}

std::optional<TPatternImage> DecodeDevicePattern(const TDeviceBitmap& b, const TLogPalette& palette) {
  // Only the upper limit is tested here; zero and negative sides are refused by
  // DecodeDeviceBitmap.
  if (b.Width > MaxPatternSide || b.Height > MaxPatternSide) return std::nullopt;
  auto part = DecodeDeviceBitmap(b, qRgb(0, 0, 0), qRgb(0xFF, 0xFF, 0xFF), palette, QRectF(0, 0, b.Width, b.Height));
  if (!part) return std::nullopt;
  // The black and white passed above are the exact colours MonochromePattern expects, so bit 0
  // ends as index 0 and bit 1 as index 1.
  if (b.BitsPixel == 1) return MonochromePattern(part->Image);
  return TPatternImage{std::move(part->Image), false};
}

}  // namespace vcl::mf
