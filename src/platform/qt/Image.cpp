#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "platform/qt/QtCanvas.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace vcl {

std::function<std::unique_ptr<TPictureBase>()> TImage::PictureFactory;

namespace {

// The pane's widget: paints the picture; an error while painting finishes the
// paint and shows its box right after it.
class TImageWidget : public QWidget {
 public:
  explicit TImageWidget(TImage& image) : image_(image) {
    setFocusPolicy(Qt::NoFocus);
    // The area is cleared to the window colour before every paint: under an
    // icon or a metafile that colour shows through, and an opaque picture that
    // draws nothing (an empty bitmap, a failed decode) leaves the pane plain.
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!painter.isActive()) return;  // a device Qt cannot paint on: nothing to draw
    // What the widget cleared its area to shows where a picture draws nothing.
    const QColor cleared = palette().color(backgroundRole());
    TQtCanvas canvas(painter, static_cast<TColor>(cleared.red() | (cleared.green() << 8) | (cleared.blue() << 16)));
    TApplication::GuardPaint([&] { image_.Paint(canvas); });
  }

 private:
  TImage& image_;
};

}  // namespace

struct TImage::TImpl {
  TImageWidget* Widget = nullptr;
};

TImage::TImage(TComponent* owner) : TControl(owner), impl_(std::make_unique<TImpl>()) {
  // Without the picture module's holder the pane would have no picture to load.
  if (!PictureFactory) throw EInvalidOperation("TImage made before its picture holder was registered");
  impl_->Widget = new TImageWidget(*this);
  impl_->Widget->setObjectName("Image");
  Picture = PictureFactory();
  Picture->OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() { delete impl_->Widget; }

QWidget* TImage::Handle() const { return impl_->Widget; }

void TImage::Invalidate() { impl_->Widget->update(); }

void TImage::PictureChanged() {
  Invalidate();
}

void TImage::Paint(TCanvas& canvas) {
  if (!Picture) return;
  TRect rect{0, 0, Width, Height};
  Picture->Draw(canvas, rect);
}

}  // namespace vcl
