#include "platform/qt/QtCanvas.h"

#include <vector>

#include "platform/Dib.h"
#include "platform/DibStretch.h"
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

QImage StretchDib(const TDib& bitmap, int width, int height, TStretchMode mode) {
  QImage out(width, height, QImage::Format_RGB32);
  TDibStretcher stretcher(bitmap, width, height, mode);
  for (int y = 0; y < height; ++y) stretcher.Row(y, reinterpret_cast<std::uint32_t*>(out.scanLine(y)));
  return out;
}

void TQtCanvas::StretchDraw(const TRect& dest, const TDib& bitmap, TStretchMode mode) {
  if (bitmap.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  painter_->drawImage(QPoint(dest.Left, dest.Top), StretchDib(bitmap, dest.Width(), dest.Height(), mode));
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
