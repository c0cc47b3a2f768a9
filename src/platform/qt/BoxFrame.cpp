#include "platform/qt/BoxFrame.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace vcl {

namespace {

// Measured as Qt's own frame is, so the box keeps its outer size: a title bar
// of 30 pixels above, borders of 3 on the other sides, the close button an
// 18-pixel square 8 pixels from the right edge, the icon 22 pixels square.
constexpr int kTitleHeight = 30;
constexpr int kBorder = 3;
constexpr int kButton = 18;
constexpr int kButtonMargin = 8;
constexpr int kIcon = 22;
constexpr int kSpacing = 5;
constexpr int kTitlePixels = 14;

// The title bar: the box's icon, its caption across the middle and the close
// button. A press elsewhere on it moves the box, as on any title bar.
class TTitleBar : public QWidget {
 public:
  explicit TTitleBar(QDialog& box) : QWidget(&box), box_(box) {
    setObjectName(QStringLiteral("BoxTitleBar"));
    setGeometry(0, 0, box.width(), kTitleHeight);
    box.installEventFilter(this);
  }

  QRect CloseButton() const {
    return {width() - kButton - kButtonMargin, (kTitleHeight - kButton) / 2, kButton, kButton};
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
        setGeometry(0, 0, box_.width(), kTitleHeight);
        break;
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::WindowTitleChange:
      case QEvent::WindowIconChange:
        update();
        break;
      default:
        break;
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QColor ink = palette().color(box_.isActiveWindow() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText);
    const QIcon icon = box_.windowIcon();
    if (!icon.isNull()) icon.paint(&painter, QRect(kBorder + kSpacing, (kTitleHeight - kIcon) / 2, kIcon, kIcon));

    QFont font = painter.font();
    font.setPixelSize(kTitlePixels);
    painter.setFont(font);
    painter.setPen(ink);
    const int textLeft = kBorder + kSpacing + (icon.isNull() ? 0 : kIcon + kSpacing);
    const QRect titleArea(textLeft, 0, CloseButton().left() - kSpacing - textLeft, kTitleHeight);
    // Centred across the whole bar, cut where the icon and the button stand.
    painter.save();
    painter.setClipRect(titleArea);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, box_.windowTitle());
    painter.restore();

    QPen cross(ink, 2);
    painter.setPen(cross);
    const QRectF button = CloseButton();
    const qreal half = button.height() / 2.3 / 2;
    const QPointF centre = button.center();
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    closing_ = CloseButton().contains(event->position().toPoint());
    if (!closing_ && box_.windowHandle()) box_.windowHandle()->startSystemMove();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool close = closing_ && event->button() == Qt::LeftButton &&
                       CloseButton().contains(event->position().toPoint());
    closing_ = false;
    if (close) box_.close();
  }

 private:
  QDialog& box_;
  bool closing_ = false;
};

}  // namespace

bool QtDrawsTheFrame(const QWidget* window) {
  // A Wayland compositor tells no program the size of a frame it draws: Qt
  // knows the frame's margins only where it draws the frame itself.
  return window && window->windowHandle() && QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) &&
         !window->windowHandle()->frameMargins().isNull();
}

void FrameAsAMessageBox(QDialog& box) {
  box.setWindowFlag(Qt::FramelessWindowHint);
  box.setContentsMargins(kBorder, kTitleHeight, kBorder, kBorder);
  new TTitleBar(box);
}

}  // namespace vcl
