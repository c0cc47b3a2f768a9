#pragma once
// The drawing surface over a QPainter: the pane's paint or an image of its own.
#include <QImage>
#include <QPainter>
#include <optional>

#include "platform/vcl/Canvas.h"

namespace vcl {

class TQtCanvas : public TCanvas {
 public:
  // A canvas over a widget's painter; `background` (0x00BBGGRR) is what the
  // widget shows under its picture.
  TQtCanvas(QPainter& painter, TColor background) : background_(background), painter_(&painter) {}
  // A canvas that owns its image: width x height logical pixels, each
  // `deviceScale` device pixels across.
  TQtCanvas(int width, int height, TColor background, double deviceScale = 1.0);
  ~TQtCanvas() override;

  void FillRect(const TRect& rect, TColor color) override;
  void StretchDraw(const TRect& dest, const TDib& bitmap, TStretchMode mode) override;
  void DrawIcon(int x, int y, const TIconImage& icon) override;
  void PlayEnhMetaFile(const TMetafileData& metafile, const TRect& rect) override;
  std::uint32_t Pixel(int x, int y) const override;
  double DeviceScale() const override;
  TColor Background() const override;
  void DrawDevicePixels(const TRect& rect, const TDib& pixels) override;
  TDib DevicePixels() const override;

  QPainter& Painter() { return *painter_; }
  const QImage* Image() const { return image_ ? &*image_ : nullptr; }

 private:
  bool Drawable() const;
  TColor background_ = 0;
  std::optional<QImage> image_;
  std::optional<QPainter> ownPainter_;
  QPainter* painter_;
};

QColor ToQColor(TColor color);
// A whole bitmap stretched to width x height (no blending).
QImage StretchDib(const TDib& bitmap, int width, int height, TStretchMode mode);

}  // namespace vcl
