// The pane's text, view, scrolling and painting. Keys, mouse, clipboard and
// input methods are in TextPaneInput.cpp.
#include "platform/textpane/TextPaneWidget.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <algorithm>
#include <new>

#include "platform/textpane/TextPaneAccessible.h"

namespace vcl {

namespace {

// Room between the border and the text, as the edit field of old leaves it.
constexpr int LeftMargin = 2;
constexpr int RightMargin = 2;
constexpr int TopMargin = 1;

QFont PaneFont(QFont font) {
  // Rows are measured character by character; kerning would shift glyphs
  // against those measures.
  font.setKerning(false);
  return font;
}

}  // namespace

TTextPaneWidget::TTextPaneWidget(QWidget* parent) : QAbstractScrollArea(parent), rows_(doc_, decoder_) {
  InstallTextPaneAccessibility();
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression, false);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setCursor(Qt::IBeamCursor);
  decoder_.Refresh();
  rows_.SetFont(PaneFont(font()));
  Relayout();
}

TTextPaneWidget::~TTextPaneWidget() = default;

bool TTextPaneWidget::SetText(std::string bytes) {
  bool fits = bytes.size() <= MaxCapacity;
  if (fits)
    doc_.SetText(std::move(bytes));
  else
    doc_.Clear();
  caret_ = anchor_ = top_ = 0;
  caretAtRowEnd_ = false;
  goalX_ = -1;
  lastEdit_ = TEditKind::None;
  AfterTextChange();
  return fits;
}

bool TTextPaneWidget::InsertAtTop(std::string_view bytes, std::string_view tail) {
  std::size_t size = bytes.size() + tail.size();
  if (bytes.size() > MaxCapacity || size > MaxCapacity - doc_.Length()) return false;
  if (size == 0) return true;
  doc_.InsertAtTop(bytes, tail);
  // As the edit field's own replace of an empty selection at the start: the
  // caret ends after the inserted bytes, the view keeps its text.
  caret_ = anchor_ = size;
  caretAtRowEnd_ = false;
  if (top_ > 0) top_ += bytes.size();
  lastEdit_ = TEditKind::None;
  // Scroll bars, the repaint and the rest catch up once, when the event loop
  // next runs: line after line may arrive here without a pause, and asking
  // for a repaint per line costs more than inserting it.
  if (!refreshPending_) {
    refreshPending_ = true;
    Repaint();
    QMetaObject::invokeMethod(this, [this] { FinishPendingRefresh(); }, Qt::QueuedConnection);
  }
  return true;
}

void TTextPaneWidget::FinishPendingRefresh() {
  if (!refreshPending_) return;
  refreshPending_ = false;
  UpdateScrollBars();
  NotifyAccessibility(true);
}

void TTextPaneWidget::Clear() { SetText(std::string()); }

void TTextPaneWidget::BeginUpdate() { ++updateLock_; }

void TTextPaneWidget::EndUpdate() {
  if (updateLock_ == 0 || --updateLock_ > 0) return;
  FinishPendingRefresh();
  UpdateScrollBars();
  if (isVisible())
    viewport()->repaint();
  else
    viewport()->update();
}

void TTextPaneWidget::SetSelection(std::size_t anchor, std::size_t caret) {
  decoder_.Refresh();
  anchor_ = std::min(anchor, doc_.Length());
  caret_ = std::min(caret, doc_.Length());
  caretAtRowEnd_ = false;
  goalX_ = -1;
  lastEdit_ = TEditKind::None;
  EnsureCaretVisible();
  UpdateScrollBars();
  Repaint();
  NotifyAccessibility(false);
}

int TTextPaneWidget::PageRows() const {
  int height = viewport()->height() - TopMargin;
  return std::max(1, height / std::max(1, QFontMetrics(PaneFont(font())).height()));
}

std::unique_ptr<TTextPaneWidget::TLaidRow> TTextPaneWidget::LayRow(std::size_t rowStart) {
  auto laid = std::make_unique<TLaidRow>();
  laid->Row = rows_.RowAt(rowStart);
  std::string bytes = doc_.Read(laid->Row.Start, laid->Row.End - laid->Row.Start);
  std::u16string text;
  decoder_.Decode(bytes, text, laid->Offsets);
  laid->Text = QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
  laid->Layout.setText(laid->Text);
  laid->Layout.setFont(PaneFont(font()));
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(rows_.TabDistance());
  laid->Layout.setTextOption(option);
  laid->Layout.setCacheEnabled(true);
  if (!preedit_.isEmpty() && caret_ >= laid->Row.Start && caret_ <= laid->Row.End)
    laid->Layout.setPreeditArea(laid->UnitOf(caret_), preedit_);
  laid->Layout.beginLayout();
  QTextLine line = laid->Layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
  }
  laid->Layout.endLayout();
  return laid;
}

void TTextPaneWidget::Relayout() {
  decoder_.Refresh();
  rows_.SetWidth(std::max(1, viewport()->width() - LeftMargin - RightMargin));
  top_ = rows_.RowStartOf(top_);
  UpdateScrollBars();
  Repaint();
}

void TTextPaneWidget::AfterTextChange() {
  decoder_.Refresh();
  refreshPending_ = false;
  top_ = rows_.RowStartOf(std::min(top_, doc_.Length()));
  EnsureCaretVisible();
  UpdateScrollBars();
  Repaint();
  NotifyAccessibility(true);
}

void TTextPaneWidget::Repaint() {
  if (updateLock_ == 0) viewport()->update();
}

void TTextPaneWidget::UpdateScrollBars() {
  if (updateLock_ > 0) return;
  syncingBars_ = true;
  auto lines = static_cast<long long>(doc_.LineCount());
  auto topLine = static_cast<long long>(doc_.LineOfPos(top_));
  int page = PageRows();
  long long maximum = std::max(lines - page, topLine);
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, static_cast<int>(std::clamp<long long>(maximum, 0, INT32_MAX)));
  bar->setPageStep(page);
  bar->setSingleStep(1);
  bar->setValue(static_cast<int>(std::min<long long>(topLine, INT32_MAX)));
  // Wrapped rows never reach past the right edge: the bar is there, with nothing to scroll.
  horizontalScrollBar()->setRange(0, 0);
  syncingBars_ = false;
}

void TTextPaneWidget::scrollContentsBy(int, int) {
  if (syncingBars_) return;
  top_ = doc_.LineStart(static_cast<std::size_t>(verticalScrollBar()->value()));
  viewport()->update();
  NotifyAccessibility(false);
}

bool TTextPaneWidget::HasRowsBelow(std::size_t top) {
  std::size_t row = top;
  for (int i = 0, page = PageRows(); i < page; ++i)
    if (!rows_.NextRow(row, row)) return false;
  return true;
}

void TTextPaneWidget::ScrollRows(int count) {
  decoder_.Refresh();
  for (; count > 0 && HasRowsBelow(top_); --count) rows_.NextRow(top_, top_);
  for (; count < 0; ++count)
    if (!rows_.PrevRow(top_, top_)) break;
  UpdateScrollBars();
  viewport()->update();
}

void TTextPaneWidget::EnsureCaretVisible() {
  std::size_t caretRow = rows_.RowStartOf(caret_, caretAtRowEnd_);
  int page = PageRows();
  if (caretRow < top_) {
    top_ = caretRow;
    return;
  }
  // Every line takes a row at least: a caret many lines below is out of view
  // without walking the rows between.
  if (doc_.LineOfPos(caretRow) - doc_.LineOfPos(top_) < static_cast<std::size_t>(page)) {
    std::size_t row = top_;
    for (int i = 0; i < page; ++i) {
      if (row == caretRow) return;
      if (!rows_.NextRow(row, row)) break;
    }
  }
  top_ = caretRow;
  for (int i = 1; i < page; ++i)
    if (!rows_.PrevRow(top_, top_)) break;
}

QRect TTextPaneWidget::PosRect(std::size_t pos, bool atRowEnd) {
  decoder_.Refresh();
  int height = QFontMetrics(PaneFont(font())).height();
  std::size_t target = rows_.RowStartOf(pos, atRowEnd);
  std::size_t row = top_;
  int y = TopMargin;
  for (int i = 0, rowsInView = PageRows() + 1; i < rowsInView; ++i, y += height) {
    if (row == target) {
      auto laid = LayRow(row);
      qreal x = laid->Layout.lineAt(0).cursorToX(laid->UnitOf(pos));
      return QRect(LeftMargin + qRound(x), y, 1, height);
    }
    if (!rows_.NextRow(row, row)) break;
  }
  return QRect(LeftMargin, target < top_ ? -height : viewport()->height(), 1, height);
}

std::size_t TTextPaneWidget::RowPosAtX(std::size_t rowStart, qreal x, bool* atRowEnd) {
  auto laid = LayRow(rowStart);
  int unit = laid->Layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
  std::size_t pos = laid->PosOf(unit);
  bool rowEnd = pos == laid->Row.End && laid->Row.End < laid->Row.LineEnd;
  if (atRowEnd) *atRowEnd = rowEnd;
  return pos;
}

std::size_t TTextPaneWidget::PosAt(QPoint point, bool* atRowEnd) {
  decoder_.Refresh();
  int height = QFontMetrics(PaneFont(font())).height();
  int index = point.y() < TopMargin ? 0 : (point.y() - TopMargin) / height;
  std::size_t row = top_;
  for (int i = 0; i < index; ++i)
    if (!rows_.NextRow(row, row)) break;
  return RowPosAtX(row, point.x() - LeftMargin, atRowEnd);
}

qreal TTextPaneWidget::CaretX() {
  auto laid = LayRow(rows_.RowStartOf(caret_, caretAtRowEnd_));
  return laid->Layout.lineAt(0).cursorToX(laid->UnitOf(caret_));
}

bool TTextPaneWidget::SelectionShown() const { return focused_ && anchor_ != caret_; }

void TTextPaneWidget::paintEvent(QPaintEvent*) {
  // Nothing may escape into Qt's event loop; a failed paint leaves the background.
  try {
    decoder_.Refresh();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(PaneFont(font()));
    int height = QFontMetrics(PaneFont(font())).height();
    bool showCaret = focused_ && caretShown_;
    std::size_t caretRow = showCaret || !preedit_.isEmpty() ? rows_.RowStartOf(caret_, caretAtRowEnd_) : 0;
    std::size_t selStart = SelStart(), selEnd = SelStart() + SelLength();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    std::size_t row = top_;
    for (int y = TopMargin; y < viewport()->height(); y += height) {
      auto laid = LayRow(row);
      QList<QTextLayout::FormatRange> ranges;
      if (SelectionShown() && selStart < laid->Row.End && selEnd > laid->Row.Start) {
        int from = laid->UnitOf(std::max(selStart, laid->Row.Start));
        int to = laid->UnitOf(std::min(selEnd, laid->Row.End));
        ranges.append({from, to - from, selected});
      }
      laid->Layout.draw(&painter, QPointF(LeftMargin, y), ranges);
      if (showCaret && row == caretRow) {
        int unit = laid->UnitOf(caret_);
        if (!preedit_.isEmpty()) unit += static_cast<int>(preedit_.size());
        laid->Layout.drawCursor(&painter, QPointF(LeftMargin, y), unit, 1);
      }
      if (!rows_.NextRow(row, row)) break;
    }
  } catch (...) {
  }
}

void TTextPaneWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void TTextPaneWidget::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    rows_.SetFont(PaneFont(font()));
    Relayout();
  }
}

void TTextPaneWidget::NotifyAccessibility(bool textChanged) {
  if (!QAccessible::isActive()) return;
  if (textChanged) {
    QAccessibleEvent changed(this, QAccessible::ValueChanged);
    QAccessible::updateAccessibility(&changed);
  }
  QAccessibleTextCursorEvent moved(this, static_cast<int>(TextPaneUnitOffset(*this, caret_)));
  QAccessible::updateAccessibility(&moved);
}

}  // namespace vcl
