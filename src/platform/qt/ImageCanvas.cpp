// A canvas that owns its picture and writes it as PNG: the pane's drawing
// (through TQtCanvas) on an image with or without an alpha channel.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <vector>

#include "platform/icon/IconImage.h"
#include "platform/qt/QtCanvas.h"
#include "platform/system/Exceptions.h"
#include "platform/system/FileCreate.h"
#include "platform/vcl/ImageCanvas.h"

namespace vcl {

namespace {

QImage MakeImage(int width, int height, TImageBackground background) {
  if (width < 1 || height < 1 || width > MaxImageSide || height > MaxImageSide)
    throw EInvalidOperation("Image size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is out of range");
  QImage image(width, height,
               background == TImageBackground::Transparent ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
  if (image.isNull()) OutOfMemoryError();
  image.fill(background == TImageBackground::Transparent ? Qt::transparent : Qt::black);
  return image;
}

class TQtImageCanvas final : public TImageCanvas {
 public:
  TQtImageCanvas(int width, int height, TImageBackground background)
      : background_(background), image_(MakeImage(width, height, background)), painter_(&image_),
        canvas_(painter_, clBlack) {}
  ~TQtImageCanvas() override { painter_.end(); }

  void FillRect(const TRect& rect, TColor color) override { canvas_.FillRect(rect, color); }
  void StretchDraw(const TRect& dest, const TDib& bitmap, TStretchMode mode) override {
    canvas_.StretchDraw(dest, bitmap, mode);
  }
  void PlayEnhMetaFile(const TMetafileData& metafile, const TRect& rect) override {
    canvas_.PlayEnhMetaFile(metafile, rect);
  }
  void DrawIcon(int x, int y, const TIconImage& icon) override;
  // 0xAARRGGBB, not premultiplied.
  std::uint32_t Pixel(int x, int y) const override {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
    return image_.pixel(x, y);
  }

  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  std::vector<std::uint8_t> PngBytes() const override;

 private:
  TImageBackground background_;
  QImage image_;
  QPainter painter_;
  TQtCanvas canvas_;
};

// An icon with a mask is drawn by AND and XOR with the surface. Raster
// operations set alpha to full wherever they touch, which on a transparent
// picture would make the mask's transparent pixels black. So there the rule
// is applied to what the picture holds: a pixel that the mask keeps takes the
// icon's colour; one it lets through is XORed with the picture's colour, which
// leaves transparent black transparent where the icon is black and gives the
// icon's own colour elsewhere (an "inverting" pixel over nothing).
void TQtImageCanvas::DrawIcon(int x, int y, const TIconImage& icon) {
  if (background_ == TImageBackground::Opaque || icon.Mask.Empty()) {
    canvas_.DrawIcon(x, y, icon);
    return;
  }
  if (icon.Empty() || !painter_.isActive()) return;
  painter_.end();  // the pixels are written directly below
  const TDib& colour = icon.Colour;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(colour.Width()));
  for (int sy = 0; sy < colour.Height(); ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= image_.height()) continue;
    colour.RowToARGB(sy, row.data());
    const std::uint8_t* mask = icon.Mask.ScanLine(sy);
    auto* target = reinterpret_cast<std::uint32_t*>(image_.scanLine(ty));
    for (int sx = 0; sx < colour.Width(); ++sx) {
      const int tx = x + sx;
      if (tx < 0 || tx >= image_.width()) continue;
      const std::uint32_t rgb = row[static_cast<std::size_t>(sx)] & 0x00FFFFFFu;
      const bool masked = (mask[sx >> 3] >> (7 - (sx & 7))) & 1;
      std::uint32_t& pixel = target[tx];
      if (!masked) pixel = rgb | 0xFF000000u;
      else if (rgb != 0) pixel = ((pixel & 0x00FFFFFFu) ^ rgb) | 0xFF000000u;
    }
  }
  painter_.begin(&image_);
}

std::vector<std::uint8_t> TQtImageCanvas::PngBytes() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // PNG keeps colours without premultiplied alpha; an opaque picture needs no alpha at all.
  if (!writer.write(background_ == TImageBackground::Transparent ? image_.convertToFormat(QImage::Format_ARGB32)
                                                                 : image_.convertToFormat(QImage::Format_RGB888)))
    throw EWriteError(SWriteError);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

void TImageCanvas::SaveToPngFile(const std::string& fileName) const {
  const std::vector<std::uint8_t> bytes = PngBytes();
  WriteWholeFile(fileName, bytes.data(), bytes.size());
}

std::unique_ptr<TImageCanvas> TImageCanvas::Create(int width, int height, TImageBackground background) {
  return std::make_unique<TQtImageCanvas>(width, height, background);
}

}  // namespace vcl
