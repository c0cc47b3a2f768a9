#include "platform/qt/QtCanvas.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dib/Dib.h"
#include "platform/dib/DibStretch.h"
#include "platform/icon/IconImage.h"
#include "platform/metafile/qt/MetafilePlayer.h"

namespace vcl {

TDib TCanvas::DevicePixels() const { return TDib(); }

std::unique_ptr<TCanvas> TCanvas::CreateImageCanvas(int width, int height, TColor background, double deviceScale) {
  return std::make_unique<TQtCanvas>(width, height, background, deviceScale);
}

namespace {

// Device pixels per logical pixel of what the painter draws on: 2 on a screen
// at 200 %, 1 on an image of its own.
double DeviceScale(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  return device ? device->devicePixelRatioF() : 1.0;
}

// Draws in the device's own pixels while it lives: pictures are sampled,
// played and drawn at the screen's resolution, not drawn at the logical size
// and then enlarged.
class TDevicePixels {
 public:
  explicit TDevicePixels(QPainter& painter) : painter_(painter), scale_(DeviceScale(painter)) {
    painter_.save();
    if (scale_ != 1.0) painter_.scale(1.0 / scale_, 1.0 / scale_);
  }
  ~TDevicePixels() { painter_.restore(); }
  TDevicePixels(const TDevicePixels&) = delete;
  TDevicePixels& operator=(const TDevicePixels&) = delete;

  // Every device pixel that the logical edges touch.
  int Floor(int logical) const { return static_cast<int>(std::floor(logical * scale_)); }
  int Ceil(int logical) const { return static_cast<int>(std::ceil(logical * scale_)); }

 private:
  QPainter& painter_;
  double scale_;
};

}  // namespace

QColor ToQColor(TColor color) {
  TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TQtCanvas::TQtCanvas(int width, int height, TColor background, double deviceScale) {
  image_.emplace(static_cast<int>(std::ceil(width * deviceScale)), static_cast<int>(std::ceil(height * deviceScale)),
                 QImage::Format_RGB32);
  image_->setDevicePixelRatio(deviceScale);
  image_->fill(ToQColor(background));
  background_ = ColorToRGB(background);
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
  TDevicePixels device(*painter_);
  const int left = device.Floor(dest.Left), top = device.Floor(dest.Top);
  painter_->drawImage(QPoint(left, top),
                      StretchDib(bitmap, device.Ceil(dest.Right) - left, device.Ceil(dest.Bottom) - top, mode));
}

void TQtCanvas::DrawIcon(int x, int y, const TIconImage& icon) {
  if (!Drawable() || icon.Empty()) return;
  const TDib& colour = icon.Colour;
  // The icon keeps its own size in logical pixels; on a denser screen each of
  // its pixels is repeated over the device pixels it covers.
  TDevicePixels device(*painter_);
  const QRect place(QPoint(device.Floor(x), device.Floor(y)),
                    QPoint(device.Ceil(x + colour.Width()) - 1, device.Ceil(y + colour.Height()) - 1));
  auto draw = [&](const QImage& image) {
    painter_->drawImage(place.topLeft(),
                        image.size() == place.size() ? image : image.scaled(place.size(), Qt::IgnoreAspectRatio));
  };
  if (icon.Mask.Empty()) {
    QImage image(colour.Width(), colour.Height(), colour.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int row = 0; row < colour.Height(); ++row)
      colour.RowToARGB(row, reinterpret_cast<std::uint32_t*>(image.scanLine(row)));
    draw(image);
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
  draw(drawn);
  painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  draw(xored);
}

void TQtCanvas::PlayEnhMetaFile(const TMetafileData& metafile, const TRect& rect) {
  if (!Drawable()) return;
  // Played in device pixels: the frame's inclusive edges are those of every
  // device pixel that the logical pixels cover.
  TDevicePixels device(*painter_);
  PlayMetafile(*painter_, metafile,
               {device.Floor(rect.Left), device.Floor(rect.Top), device.Ceil(rect.Right + 1) - 1,
                device.Ceil(rect.Bottom + 1) - 1});
}

double TQtCanvas::DeviceScale() const { return vcl::DeviceScale(*painter_); }

TColor TQtCanvas::Background() const { return background_; }

void TQtCanvas::DrawDevicePixels(const TRect& rect, const TDib& pixels) {
  if (!Drawable() || pixels.Empty() || pixels.BitsPerPixel() != 32) return;
  TDevicePixels device(*painter_);
  const QImage image(pixels.ScanLine(0), pixels.Width(), pixels.Height(), static_cast<qsizetype>(pixels.RowBytes()),
                     QImage::Format_RGB32);
  painter_->drawImage(QPoint(device.Floor(rect.Left), device.Floor(rect.Top)), image);
}

TDib TQtCanvas::DevicePixels() const {
  if (!image_) return TDib();
  TDib pixels(image_->width(), image_->height(), 32);
  const QImage rgb = image_->convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    std::memcpy(pixels.ScanLine(y), rgb.constScanLine(y), static_cast<std::size_t>(rgb.width()) * 4);
  return pixels;
}

std::uint32_t TQtCanvas::Pixel(int x, int y) const {
  if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return 0;
  return image_->pixel(x, y);
}

}  // namespace vcl
