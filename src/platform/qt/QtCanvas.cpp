#include "platform/qt/QtCanvas.h"

#include <vector>

#include "platform/Dib.h"
#include "platform/qt/MetafilePlayer.h"

namespace vcl {

std::unique_ptr<TCanvas> TCanvas::CreateImageCanvas(int width, int height, TColor background) {
  return std::make_unique<TQtCanvas>(width, height, background);
}

QColor ToQColor(TColor color) {
  TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TQtCanvas::TQtCanvas(int width, int height, TColor background) {
  image_.emplace(width, height, QImage::Format_RGB32);
  image_->fill(ToQColor(background));
  ownPainter_.emplace(&*image_);
  painter_ = &*ownPainter_;
}

TQtCanvas::~TQtCanvas() {
  if (ownPainter_) ownPainter_->end();
}

void TQtCanvas::FillRect(const TRect& rect, TColor color) {
  painter_->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQColor(color));
}

QImage StretchDib(const TDib& bitmap, int width, int height) {
  QImage out(width, height, QImage::Format_RGB32);
  const int sw = bitmap.Width(), sh = bitmap.Height();
  // Source column of every destination column, as a stretching copy that drops
  // or repeats whole rows and columns picks them.
  std::vector<int> columns(width);
  for (int x = 0; x < width; ++x)
    columns[x] = static_cast<int>(static_cast<std::int64_t>(x) * sw / width);
  const bool direct24 = bitmap.BitsPerPixel() == 24;
  for (int y = 0; y < height; ++y) {
    int sy = static_cast<int>(static_cast<std::int64_t>(y) * sh / height);
    auto* dst = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    if (direct24) {
      const std::uint8_t* row = bitmap.ScanLine(sy);
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = row + 3 * columns[x];
        dst[x] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
      }
    } else {
      for (int x = 0; x < width; ++x) dst[x] = bitmap.PixelARGB(columns[x], sy) | 0xFF000000u;
    }
  }
  return out;
}

void TQtCanvas::StretchDraw(const TRect& dest, const TDib& bitmap) {
  if (bitmap.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  painter_->drawImage(QPoint(dest.Left, dest.Top), StretchDib(bitmap, dest.Width(), dest.Height()));
}

void TQtCanvas::DrawIcon(int x, int y, const TDib& icon) {
  if (icon.Empty()) return;
  QImage image(icon.Width(), icon.Height(), QImage::Format_ARGB32);
  for (int row = 0; row < icon.Height(); ++row)
    icon.RowToARGB(row, reinterpret_cast<std::uint32_t*>(image.scanLine(row)));
  painter_->drawImage(QPoint(x, y), image);
}

void TQtCanvas::PlayEnhMetaFile(const TEnhMetafile& metafile, const TRect& rect) {
  PlayMetafile(*painter_, metafile, rect);
}

std::uint32_t TQtCanvas::Pixel(int x, int y) const {
  if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return 0;
  return image_->pixel(x, y);
}

}  // namespace vcl
