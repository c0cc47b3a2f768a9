#include "platform/qt/QtCanvas.h"

#include <vector>

#include "platform/Dib.h"
#include "platform/DibStretch.h"
#include "platform/IconImage.h"
#include "platform/qt/metafile/MetafilePlayer.h"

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

// A device that refused the painter (a display Qt cannot paint on, an image too
// large to make) gets nothing: Qt must not be asked to draw with it.
bool TQtCanvas::Drawable() const { return painter_->isActive(); }

void TQtCanvas::FillRect(const TRect& rect, TColor color) {
  if (!Drawable()) return;
  painter_->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQColor(color));
}

QImage StretchDib(const TDib& bitmap, int width, int height, TStretchMode mode) {
  QImage out(width, height, QImage::Format_RGB32);
  TDibStretcher stretcher(bitmap, width, height, mode);
  for (int y = 0; y < height; ++y) stretcher.Row(y, reinterpret_cast<std::uint32_t*>(out.scanLine(y)));
  return out;
}

void TQtCanvas::StretchDraw(const TRect& dest, const TDib& bitmap, TStretchMode mode) {
  if (!Drawable() || bitmap.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  painter_->drawImage(QPoint(dest.Left, dest.Top), StretchDib(bitmap, dest.Width(), dest.Height(), mode));
}

void TQtCanvas::DrawIcon(int x, int y, const TIconImage& icon) {
  if (!Drawable() || icon.Empty()) return;
  const TDib& colour = icon.Colour;
  if (icon.Mask.Empty()) {
    QImage image(colour.Width(), colour.Height(), colour.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int row = 0; row < colour.Height(); ++row)
      colour.RowToARGB(row, reinterpret_cast<std::uint32_t*>(image.scanLine(row)));
    painter_->drawImage(QPoint(x, y), image);
    return;
  }
  // The system ANDs the mask into the surface and then XORs the colours in.
  // Split by the mask bit: where it is 0 the colour is drawn as it is; where
  // it is 1 the colour goes in by exclusive or (black there changes nothing).
  QImage drawn(colour.Width(), colour.Height(), QImage::Format_ARGB32);
  QImage xored(colour.Width(), colour.Height(), QImage::Format_RGB32);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(colour.Width()));
  for (int sy = 0; sy < colour.Height(); ++sy) {
    colour.RowToARGB(sy, row.data());
    const std::uint8_t* mask = icon.Mask.ScanLine(sy);
    auto* drawnRow = reinterpret_cast<std::uint32_t*>(drawn.scanLine(sy));
    auto* xoredRow = reinterpret_cast<std::uint32_t*>(xored.scanLine(sy));
    for (int sx = 0; sx < colour.Width(); ++sx) {
      const bool masked = (mask[sx >> 3] >> (7 - (sx & 7))) & 1;
      drawnRow[sx] = masked ? 0u : row[static_cast<std::size_t>(sx)] | 0xFF000000u;
      xoredRow[sx] = masked ? row[static_cast<std::size_t>(sx)] | 0xFF000000u : 0xFF000000u;
    }
  }
  painter_->drawImage(QPoint(x, y), drawn);
  painter_->save();
  painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_->drawImage(QPoint(x, y), xored);
  painter_->restore();
}

void TQtCanvas::PlayEnhMetaFile(const TMetafileData& metafile, const TRect& rect) {
  PlayMetafile(*painter_, metafile, rect);
}

std::uint32_t TQtCanvas::Pixel(int x, int y) const {
  if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return 0;
  return image_->pixel(x, y);
}

}  // namespace vcl
