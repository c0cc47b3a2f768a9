// The pane's view: layout, scrolling and painting, and what the editor is
// told when it changes something. Keys, mouse, clipboard and input methods
// are in TextPaneInput.cpp.
#include "platform/textpane/TextPaneWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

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
  std::size_t rel = std::clamp(pos, Row.Start, Row.End) - Laid->Start;
  auto it = std::lower_bound(Laid->Offsets.begin(), Laid->Offsets.end(), static_cast<std::uint32_t>(rel));
  return static_cast<int>(it - Laid->Offsets.begin());
}

std::size_t TTextPaneWidget::TLaidRow::PosOf(int unit) const {
  unit = std::clamp(unit, 0, static_cast<int>(Laid->Offsets.size()) - 1);
  return std::clamp(Laid->Start + Laid->Offsets[static_cast<std::size_t>(unit)], Row.Start, Row.End);
}

std::unique_ptr<TTextPaneWidget::TLaidRow> TTextPaneWidget::LayRow(std::size_t rowStart) const {
  auto laid = std::make_unique<TLaidRow>();
  laid->Row = rows_.RowAt(rowStart);
  std::size_t caret = CaretPos();
  const bool composing = !preedit_.isEmpty() && caret >= laid->Row.Start && caret <= laid->Row.End;
  if (!composing) {
    laid->Laid = rows_.ShapedRow(laid->Row.Start, laid->LineIndex);
    if (laid->Laid) return laid;
  }
  // A row of simple text is laid out on its own; so is the row an input
  // method writes in, its pending text shown at the caret.
  auto own = std::make_shared<TShapedRows>();
  own->Start = laid->Row.Start;
  std::string bytes = Document().Read(laid->Row.Start, laid->Row.End - laid->Row.Start);
  std::u16string text;
  decoder_.Decode(bytes, text, own->Offsets);
  own->Layout.setText(QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())));
  own->Layout.setFont(PaneFont(font()));
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(rows_.TabDistance());
  option.setTextDirection(Qt::LeftToRight);
  own->Layout.setTextOption(option);
  own->Layout.setCacheEnabled(true);
  laid->Laid = own;
  laid->LineIndex = 0;
  if (composing) {
    own->Layout.setPreeditArea(laid->UnitOf(caret), preedit_);
    // The input method's formats (its underline) count from the pending
    // text's start; the layout counts them from its own.
    QList<QTextLayout::FormatRange> formats;
    for (QTextLayout::FormatRange range : preeditFormats_) {
      range.start += laid->UnitOf(caret);
      formats.append(range);
    }
    own->Layout.setFormats(formats);
  }
  own->Layout.beginLayout();
  QTextLine line = own->Layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
  }
  own->Layout.endLayout();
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
  lastChange_ = change;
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
      if (TextPaneReadersListening()) told_.InsertedAtTop += change.Inserted;
      if (!refreshPending_) {
        refreshPending_ = true;
        Repaint();
        QMetaObject::invokeMethod(this, [this] { Entry([this] { FinishPendingRefresh(); }); }, Qt::QueuedConnection);
      }
      return;
    case TTextChange::Edit:
      if (change.Exact) rows_.TextEdited(change.From, change.Removed, change.Inserted);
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

TRow TTextPaneWidget::RowShowing(TPlace place) const {
  decoder_.Refresh();
  return rows_.RowAt(rows_.RowStartOf(place.Pos, place.AtRowEnd));
}

bool TTextPaneWidget::RowBefore(const TRow& row, TRow& before) const {
  decoder_.Refresh();
  std::size_t start = row.Start;
  if (!rows_.PrevRow(start, start)) return false;
  before = rows_.RowAt(start);
  return true;
}

bool TTextPaneWidget::RowAfter(const TRow& row, TRow& after) const {
  decoder_.Refresh();
  std::size_t start = row.Start;
  if (!rows_.NextRow(start, start)) return false;
  after = rows_.RowAt(start);
  return true;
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
      qreal x = laid->Line().cursorToX(laid->UnitOf(pos));
      return QRect(LeftMargin + qRound(x), y, 1, height);
    }
    if (!rows_.NextRow(row, row)) break;
  }
  return QRect(LeftMargin, target < top_ ? -height : viewport()->height(), 1, height);
}

QRect TTextPaneWidget::CharRect(std::size_t pos) const {
  QRect caret = PosRect(pos);
  if (pos >= TextLength()) return caret;
  std::size_t next = decoder_.NextCharPos(Document(), pos);
  TRow row = rows_.RowAt(rows_.RowStartOf(pos));
  if (next > row.End) return caret;  // a line break shows nothing
  auto laid = LayRow(row.Start);
  QTextLine line = laid->Line();
  // The glyphs of the character: a caret's place has two sides where the
  // direction changes, the glyphs only one.
  int unit = laid->UnitOf(pos);
  QRectF box;
  for (const QGlyphRun& glyphs : line.glyphRuns(unit, laid->UnitOf(next) - unit)) box |= glyphs.boundingRect();
  if (box.isEmpty()) return caret;
  qreal from = box.left(), to = box.right();
  int left = LeftMargin + qRound(from);
  return QRect(left, caret.y(), std::max(1, qRound(std::abs(to - from))), caret.height());
}

TPlace TTextPaneWidget::PlaceAtX(std::size_t rowStart, double x) {
  auto laid = LayRow(rowStart);
  std::size_t pos = laid->PosOf(ClusterAt(*laid, x));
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
  std::size_t pos = laid->PosOf(ClusterAt(*laid, point.x() - LeftMargin));
  return {pos, pos == laid->Row.End && laid->Row.End < laid->Row.LineEnd};
}

int TTextPaneWidget::ClusterAt(const TLaidRow& laid, double x) {
  // A click between the parts of a cluster lands at its start.
  int unit = laid.Line().xToCursor(x, QTextLine::CursorBetweenCharacters);
  while (unit > 0 && !laid.Layout().isValidCursorPosition(unit)) --unit;
  return unit;
}

double TTextPaneWidget::XOf(TPlace place) {
  auto laid = LayRow(RowStartOf(place));
  return laid->Line().cursorToX(laid->UnitOf(place.Pos));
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
      // The layout's line goes where its row is; the clip keeps its
      // neighbours, drawn by their own rows, out.
      QTextLine line = laid->Line();
      QPointF at(LeftMargin, y - line.y());
      laid->Layout().draw(&painter, at, ranges, QRectF(0, y + 1, viewport()->width(), height - 2));
      if (showCaret && row == caretRow) {
        int unit = laid->UnitOf(caret.Pos);
        if (!preedit_.isEmpty()) unit += static_cast<int>(preedit_.size());
        qreal x = line.cursorToX(unit);
        painter.fillRect(QRectF(LeftMargin + x, y, 1, height), palette().color(QPalette::Text));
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

}  // namespace vcl
