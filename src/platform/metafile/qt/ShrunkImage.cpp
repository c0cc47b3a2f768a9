/*
 * Shrinks an image by splitting it into blocks of source pixels, one block for each target pixel,
 * and merging each block by AND, OR or average. One target row is built at a time: its
 * accumulators are reset, the source rows that fall on it are folded in, and the result is written
 * out. An empty result tells the caller that no merged image was made.
 */
#include "platform/metafile/qt/ShrunkImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/metafile/RecordTypes.h"

namespace vcl::mf {

namespace {

// The first source pixel of target pixel `i` when `from` pixels fall onto `to`.
int First(int i, int from, int to) { return static_cast<int>(std::int64_t{i} * from / to); }

}  // namespace

std::optional<QImage> ShrunkByMode(const QImage& image, QSize size, int mode) {
  const bool halftone = mode == gdi::StretchHalftone;
  if (mode != gdi::StretchAndScans && mode != gdi::StretchOrScans && !halftone) return std::nullopt;
  if (image.isNull() || size.isEmpty() || size.width() > image.width() || size.height() > image.height() ||
      size == image.size())
    return std::nullopt;
  if (!halftone && image.hasAlphaChannel()) return std::nullopt;
  // Premultiplied colours weigh by their alpha in the average: opaque red beside a transparent
  // pixel gives red 128 with alpha 128, which is still pure red at half opacity.
  const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  const QImage from = image.convertToFormat(format);
  QImage to(size, format);
  if (from.isNull() || to.isNull()) return std::nullopt;
  // 64 bits, because a 32-bit sum of 255s would overflow after about 16.8 million pixels.
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(size.width()) * 4);
  std::vector<QRgb> merged(static_cast<std::size_t>(size.width()));
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(size.width()));
  for (int y = 0; y < size.height(); ++y) {
    // Ranges are half open and meet without gaps: 10 rows onto 4 start at 0, 2, 5 and 7 and end at
    // 10. As the target is no larger, no range is empty.
    const int y0 = First(y, from.height(), size.height()), y1 = First(y + 1, from.height(), size.height());
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    // White is neutral for AND and black for OR, so the first pixel merged sets the colour.
    std::fill(merged.begin(), merged.end(), mode == gdi::StretchAndScans ? 0xFFFFFFFFu : 0xFF000000u);
    for (int sy = y0; sy < y1; ++sy) {
      const auto* row = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
      for (int x = 0; x < size.width(); ++x) {
        const int x0 = First(x, from.width(), size.width()), x1 = First(x + 1, from.width(), size.width());
        for (int sx = x0; sx < x1; ++sx) {
          const QRgb p = row[sx];
          if (halftone) {
            std::uint64_t* sum = &sums[4 * static_cast<std::size_t>(x)];
            sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), sum[3] += qAlpha(p);
            ++counts[x];
          } else if (mode == gdi::StretchAndScans) {
            merged[x] &= p;
          } else {
            merged[x] |= p;
          }
        }
      }
    }
    auto* out = reinterpret_cast<QRgb*>(to.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      if (!halftone) {
        out[x] = merged[x];
        continue;
      }
      const std::uint64_t n = std::max<std::uint32_t>(counts[x], 1);
      const std::uint64_t* sum = &sums[4 * static_cast<std::size_t>(x)];
      // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3.
      out[x] = qRgba(static_cast<int>((sum[0] + n / 2) / n), static_cast<int>((sum[1] + n / 2) / n),
                     static_cast<int>((sum[2] + n / 2) / n), static_cast<int>((sum[3] + n / 2) / n));
    }
  }
  return to;
}

}  // namespace vcl::mf
