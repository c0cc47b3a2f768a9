// The pane's view: layout, scrolling and painting, and what the editor is
// told when it changes something. Keys, mouse, clipboard and input methods
// are in TextPaneInput.cpp.
#include "platform/textpane/TextPaneWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>

#include "platform/textpane/TextPaneAccessible.h"
#include "platform/vcl/Forms.h"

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

TTextPaneWidget::TTextPaneWidget(QWidget* parent)
    : QAbstractScrollArea(parent), clipboard_(MakeSystemClipboard()), rows_(editor_.Document(), decoder_) {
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
  editor_.SetView(this);
  editor_.SetClipboard(clipboard_.get());
  decoder_.Refresh();
  rows_.SetFont(PaneFont(font()));
  Relayout();
}

TTextPaneWidget::~TTextPaneWidget() = default;

void TTextPaneWidget::Guarded(const std::function<void()>& code) {
  if (Application) {
    Application->Guard(code);
    return;
  }
  // A pane on its own (tests, measurements) has no error box to show in.
  try {
    code();
  } catch (...) {
  }
}

void TTextPaneWidget::Entry(const std::function<void()>& code) {
  Guarded([&] {
    decoder_.Refresh();
    code();
  });
}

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

int TTextPaneWidget::PageRows() const {
  int height = viewport()->height() - TopMargin;
  return std::max(1, height / std::max(1, QFontMetrics(PaneFont(font())).height()));
}

int TTextPaneWidget::TLaidRow::UnitOf(std::size_t pos) const {
  std::size_t rel = std::min(pos, Row.End) - std::min(pos, Row.Start);
  auto it = std::lower_bound(Offsets.begin(), Offsets.end(), static_cast<std::uint32_t>(rel));
  return static_cast<int>(it - Offsets.begin());
}

std::size_t TTextPaneWidget::TLaidRow::PosOf(int unit) const {
  unit = std::clamp(unit, 0, static_cast<int>(Offsets.size()) - 1);
  return Row.Start + Offsets[static_cast<std::size_t>(unit)];
}

std::unique_ptr<TTextPaneWidget::TLaidRow> TTextPaneWidget::LayRow(std::size_t rowStart) const {
  auto laid = std::make_unique<TLaidRow>();
  laid->Row = rows_.RowAt(rowStart);
  std::string bytes = Document().Read(laid->Row.Start, laid->Row.End - laid->Row.Start);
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
  std::size_t caret = CaretPos();
  if (!preedit_.isEmpty() && caret >= laid->Row.Start && caret <= laid->Row.End)
    laid->Layout.setPreeditArea(laid->UnitOf(caret), preedit_);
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
  rows_.SetWidth(std::max(1, viewport()->width() - LeftMargin - RightMargin));
  top_ = rows_.RowStartOf(top_);
  UpdateScrollBars();
  Repaint();
}

void TTextPaneWidget::CaretMoved() {
  decoder_.Refresh();
  EnsureCaretVisible();
  UpdateScrollBars();
  RestartBlink();
  Repaint();
  NotifyAccessibility(false);
}

void TTextPaneWidget::TextChanged(const TTextChange& change) {
  switch (change.Kind) {
    case TTextChange::Whole:
      top_ = 0;
      AfterTextChange();
      return;
    case TTextChange::AtTop:
      // The view keeps its text. Scroll bars, the repaint and the rest catch
      // up once, when the event loop next runs: line after line may arrive
      // here without a pause, and asking for a repaint per line costs more
      // than inserting it.
      if (top_ > 0) top_ += change.Inserted;
      if (!refreshPending_) {
        refreshPending_ = true;
        Repaint();
        QMetaObject::invokeMethod(this, [this] { Entry([this] { FinishPendingRefresh(); }); }, Qt::QueuedConnection);
      }
      return;
    case TTextChange::Edit:
      if (top_ > change.From)
        top_ = top_ >= change.From + change.Removed ? top_ - change.Removed + change.Inserted : change.From;
      AfterTextChange();
      RestartBlink();
      return;
  }
}

void TTextPaneWidget::Refused() { QApplication::beep(); }

void TTextPaneWidget::FinishPendingRefresh() {
  if (!refreshPending_) return;
  refreshPending_ = false;
  UpdateScrollBars();
  NotifyAccessibility(true);
}

void TTextPaneWidget::AfterTextChange() {
  decoder_.Refresh();
  refreshPending_ = false;
  top_ = rows_.RowStartOf(std::min(top_, TextLength()));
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
  auto lines = static_cast<long long>(Document().LineCount());
  auto topLine = static_cast<long long>(Document().LineOfPos(top_));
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
  Entry([this] {
    top_ = Document().LineStart(static_cast<std::size_t>(verticalScrollBar()->value()));
    viewport()->update();
    NotifyAccessibility(false);
  });
}

bool TTextPaneWidget::HasRowsBelow(std::size_t top) const {
  std::size_t row = top;
  for (int i = 0, page = PageRows(); i < page; ++i)
    if (!rows_.NextRow(row, row)) return false;
  return true;
}

void TTextPaneWidget::ScrollRows(int count) {
  for (; count > 0 && HasRowsBelow(top_); --count) rows_.NextRow(top_, top_);
  for (; count < 0; ++count)
    if (!rows_.PrevRow(top_, top_)) break;
  UpdateScrollBars();
  viewport()->update();
}

void TTextPaneWidget::PageBy(int direction, TSelect select) {
  // The view and the caret go one page together.
  int page = direction * PageRows();
  std::size_t top = top_;
  if (page > 0)
    for (int i = 0; i < page && HasRowsBelow(top_); ++i) rows_.NextRow(top_, top_);
  else
    for (int i = 0; i > page && rows_.PrevRow(top_, top_); --i) {}
  editor_.MoveByRows(page, select);
  if (top != top_) {
    UpdateScrollBars();
    viewport()->update();
  }
}

void TTextPaneWidget::EnsureCaretVisible() {
  std::size_t caretRow = RowStartOf(editor_.Caret());
  int page = PageRows();
  if (caretRow < top_) {
    top_ = caretRow;
    return;
  }
  // Every line takes a row at least: a caret many lines below is out of view
  // without walking the rows between.
  if (Document().LineOfPos(caretRow) - Document().LineOfPos(top_) < static_cast<std::size_t>(page)) {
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

QRect TTextPaneWidget::PosRect(std::size_t pos, bool atRowEnd) const {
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

TPlace TTextPaneWidget::PlaceAtX(std::size_t rowStart, double x) {
  auto laid = LayRow(rowStart);
  int unit = laid->Layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
  std::size_t pos = laid->PosOf(unit);
  return {pos, pos == laid->Row.End && laid->Row.End < laid->Row.LineEnd};
}

TPlace TTextPaneWidget::PlaceAt(QPoint point) const {
  decoder_.Refresh();
  int height = QFontMetrics(PaneFont(font())).height();
  int index = point.y() < TopMargin ? 0 : (point.y() - TopMargin) / height;
  std::size_t row = top_;
  for (int i = 0; i < index; ++i)
    if (!rows_.NextRow(row, row)) break;
  auto laid = LayRow(row);
  int unit = laid->Layout.lineAt(0).xToCursor(point.x() - LeftMargin, QTextLine::CursorBetweenCharacters);
  std::size_t pos = laid->PosOf(unit);
  return {pos, pos == laid->Row.End && laid->Row.End < laid->Row.LineEnd};
}

double TTextPaneWidget::XOf(TPlace place) {
  auto laid = LayRow(RowStartOf(place));
  return laid->Layout.lineAt(0).cursorToX(laid->UnitOf(place.Pos));
}

bool TTextPaneWidget::SelectionShown() const { return focused_ && editor_.HasSelection(); }

void TTextPaneWidget::paintEvent(QPaintEvent*) {
  // An error while painting finishes the paint (the background stays) and
  // shows its box right after it.
  QPainter painter(viewport());
  if (!painter.isActive()) return;  // a device Qt cannot paint on: nothing to draw
  painter.fillRect(viewport()->rect(), palette().brush(QPalette::Base));
  auto paint = [&] {
    decoder_.Refresh();
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(PaneFont(font()));
    int height = QFontMetrics(PaneFont(font())).height();
    bool showCaret = focused_ && caretShown_;
    TPlace caret = editor_.Caret();
    std::size_t caretRow = showCaret || !preedit_.isEmpty() ? RowStartOf(caret) : 0;
    std::size_t selStart = editor_.SelStart(), selEnd = editor_.SelEnd();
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
        int unit = laid->UnitOf(caret.Pos);
        if (!preedit_.isEmpty()) unit += static_cast<int>(preedit_.size());
        laid->Layout.drawCursor(&painter, QPointF(LeftMargin, y), unit, 1);
      }
      if (!rows_.NextRow(row, row)) break;
    }
  };
  TApplication::GuardPaint(paint);
}

void TTextPaneWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Entry([this] { Relayout(); });
}

void TTextPaneWidget::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  Entry([this] {
    rows_.SetFont(PaneFont(font()));
    Relayout();
  });
}

void TTextPaneWidget::NotifyAccessibility(bool textChanged) {
  if (!QAccessible::isActive()) return;
  if (textChanged) {
    QAccessibleEvent changed(this, QAccessible::ValueChanged);
    QAccessible::updateAccessibility(&changed);
  }
  QAccessibleTextCursorEvent moved(this, static_cast<int>(TextPaneUnitOffset(*this, CaretPos())));
  QAccessible::updateAccessibility(&moved);
}

}  // namespace vcl
