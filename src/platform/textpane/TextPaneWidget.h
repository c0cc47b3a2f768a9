#pragma once
// The text pane: a plain multi-line edit field over a TTextDocument that stays
// fast on texts of hundreds of megabytes. Only the rows in view are converted
// from the code page, laid out and painted; the vertical scroll bar counts
// lines, and a long line scrolls by rows with the wheel and the keys.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <QTextLayout>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/textpane/TextChars.h"
#include "platform/textpane/TextDocument.h"
#include "platform/textpane/TextRows.h"

class QMenu;

namespace vcl {

class TTextPaneWidget : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr std::size_t MaxCapacity = TTextDocument::MaxCapacity;

  explicit TTextPaneWidget(QWidget* parent = nullptr);
  ~TTextPaneWidget() override;

  // Whole text, already with CR LF line breaks and no NUL. False, and the
  // pane left empty, when it holds more than MaxCapacity bytes.
  bool SetText(std::string bytes);
  // Bytes, then `tail`, put before the first byte (a whole line passes its
  // CR LF as the tail, so it need not be copied onto the line first).
  // False when the pane would exceed MaxCapacity; the text stays as it was.
  bool InsertAtTop(std::string_view bytes, std::string_view tail = {});
  void Clear();
  std::string Text() const { return doc_.Text(); }
  std::size_t TextLength() const { return doc_.Length(); }
  void BeginUpdate();
  void EndUpdate();

  // The selection as document byte offsets; the caret stands at SelEnd's side
  // that was moved last (CaretPos).
  std::size_t SelStart() const { return std::min(anchor_, caret_); }
  std::size_t SelLength() const { return std::max(anchor_, caret_) - SelStart(); }
  std::size_t CaretPos() const { return caret_; }
  void SetSelection(std::size_t anchor, std::size_t caret);
  std::string SelText() const { return doc_.Read(SelStart(), SelLength()); }
  // Replaces the selection with code-page bytes, as typing or pasting would.
  void SetSelText(std::string_view bytes);
  bool CanUndo() const { return doc_.CanUndo(); }

  void Undo();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void DeleteSelection();
  void SelectAll();
  // The context menu's commands, built afresh for each use.
  QMenu* CreateContextMenu(QWidget* parent);

  const TTextDocument& Document() const { return doc_; }
  // What laziness saves, for tests and measurements: bytes measured for wrapping.
  std::uint64_t LaidOutBytes() const { return rows_.LaidOutBytes(); }
  // The first byte of the top row in view.
  std::size_t TopPos() const { return top_; }
  // Rows that fit whole in the pane.
  int PageRows() const;
  // Where a document position shows, in viewport coordinates (the caret's rectangle).
  QRect PosRect(std::size_t pos, bool atRowEnd = false);
  // The document position at a viewport point.
  std::size_t PosAt(QPoint point, bool* atRowEnd = nullptr);
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool event(QEvent* event) override;

 private:
  enum class TEditKind { None, Typing, Backspacing, Deleting, Other };
  enum class TMove { Keep, Select };

  // One row converted and laid out for painting and hit tests.
  struct TLaidRow {
    TRow Row;
    QString Text;
    std::vector<std::uint32_t> Offsets;  // byte offset in the row of each UTF-16 unit
    QTextLayout Layout;

    int UnitOf(std::size_t pos) const {
      std::size_t rel = std::min(pos, Row.End) - std::min(pos, Row.Start);
      auto it = std::lower_bound(Offsets.begin(), Offsets.end(), static_cast<std::uint32_t>(rel));
      return static_cast<int>(it - Offsets.begin());
    }
    std::size_t PosOf(int unit) const {
      unit = std::clamp(unit, 0, static_cast<int>(Offsets.size()) - 1);
      return Row.Start + Offsets[static_cast<std::size_t>(unit)];
    }
  };
  std::unique_ptr<TLaidRow> LayRow(std::size_t rowStart);

  void Relayout();
  void FinishPendingRefresh();
  void AfterTextChange();
  void Repaint();
  void UpdateScrollBars();
  void EnsureCaretVisible();
  bool HasRowsBelow(std::size_t top);
  void ScrollRows(int rows);
  void MoveCaret(std::size_t pos, TMove move, bool atRowEnd = false);
  void ReplaceSelection(std::string_view bytes, TEditKind kind);
  void ReplaceRange(std::size_t from, std::size_t to, std::string_view bytes, TEditKind kind);
  void MoveByRows(int rows, TMove move);
  std::string NormalisedPaste(std::string_view bytes) const;
  void InsertTyped(const QString& text);
  qreal CaretX();
  std::size_t RowPosAtX(std::size_t rowStart, qreal x, bool* atRowEnd);
  std::size_t WordLeft(std::size_t pos) const;
  std::size_t WordRight(std::size_t pos) const;
  // The word (with its trailing blanks) or the run of blanks at pos; at a
  // line break or the end, from = to = pos.
  void WordBoundsAt(std::size_t pos, std::size_t& from, std::size_t& to) const;
  void SelectWordAt(std::size_t pos);
  // Extends the selection to the point dragged to, by words after a double-click.
  void DragTo(QPoint point);
  void RestartBlink();
  void NotifyAccessibility(bool textChanged);
  bool SelectionShown() const;

  TTextDocument doc_;
  TCharDecoder decoder_;
  TTextRows rows_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  bool caretAtRowEnd_ = false;
  qreal goalX_ = -1;
  std::size_t top_ = 0;
  int updateLock_ = 0;
  bool syncingBars_ = false;
  bool refreshPending_ = false;
  bool focused_ = false;
  bool caretShown_ = true;
  bool dragging_ = false;
  bool wordDrag_ = false;  // a drag that began with a double-click
  std::size_t wordAnchorFrom_ = 0, wordAnchorTo_ = 0;  // the word double-clicked
  QPoint dragPoint_;
  int wheelDelta_ = 0;
  TEditKind lastEdit_ = TEditKind::None;
  std::size_t lastEditPos_ = 0;
  QString preedit_;
  QBasicTimer blink_;
  QBasicTimer dragScroll_;
};

}  // namespace vcl
