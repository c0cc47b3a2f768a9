#pragma once
// The text pane: the view of a TTextEditor that stays fast on texts of
// hundreds of megabytes. Only the rows in view are converted from the code
// page, laid out and painted; the vertical scroll bar counts lines, and a
// long line scrolls by rows with the wheel and the keys. What an edit or a
// caret move does is the editor's rule; here are layout, painting and Qt's
// events, each of which runs under the application's guard.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <QTextLayout>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textpane/TextChars.h"
#include "platform/textpane/TextEditor.h"
#include "platform/textpane/TextRows.h"

class QMenu;

namespace vcl {

// The desktop's clipboard.
std::unique_ptr<TClipboardPort> MakeSystemClipboard();

class TTextPaneWidget : public QAbstractScrollArea, private TEditorView {
  Q_OBJECT

 public:
  static constexpr std::size_t MaxCapacity = TTextEditor::MaxCapacity;

  explicit TTextPaneWidget(QWidget* parent = nullptr);
  ~TTextPaneWidget() override;

  // Whole text, already with CR LF line breaks and no NUL. False, and the
  // pane left empty, when it holds more than MaxCapacity bytes.
  bool SetText(TCrLfText text) { return editor_.SetText(std::move(text)); }
  bool SetText(std::string_view bytes) { return editor_.SetText(bytes); }
  // Bytes, then `tail`, put before the first byte (a whole line passes its
  // CR LF as the tail, so it need not be copied onto the line first).
  // False when the pane would exceed MaxCapacity; the text stays as it was.
  bool InsertAtTop(std::string_view bytes, std::string_view tail = {}) { return editor_.InsertAtTop(bytes, tail); }
  // A line without LF or NUL, and CR LF, put at the top as part of a run that
  // the text takes at EndTopRun; false as InsertAtTop.
  bool AddLineToTopRun(std::string_view line) { return editor_.AddLineToTopRun(line); }
  // The view, and screen readers, catch up with the run at once: the run
  // ends a load, which they hear of before anything that follows it.
  void EndTopRun() {
    editor_.EndTopRun();
    FinishPendingRefresh();
  }
  void Clear() { SetText(std::string_view()); }
  std::string Text() const { return editor_.Document().Text(); }
  std::size_t TextLength() const { return editor_.Document().Length(); }
  bool TextEquals(std::string_view bytes) const { return editor_.Document().Equals(bytes); }
  void BeginUpdate();
  void EndUpdate();

  TTextEditor& Editor() { return editor_; }
  const TTextDocument& Document() const { return editor_.Document(); }
  // The selection as document byte offsets; the caret stands at the side
  // that was moved last (CaretPos).
  std::size_t SelStart() const { return editor_.SelStart(); }
  std::size_t SelLength() const { return editor_.SelLength(); }
  std::size_t CaretPos() const { return editor_.Caret().Pos; }
  void SetSelection(std::size_t anchor, std::size_t caret) { editor_.Select(anchor, caret); }
  std::string SelText() const { return editor_.SelText(); }
  // Replaces the selection with code-page bytes, as typing or pasting would.
  void SetSelText(std::string_view bytes) { editor_.ReplaceSelectionWith(bytes); }
  bool CanUndo() const { return editor_.CanUndo(); }

  void Undo() { editor_.Undo(); }
  void CutToClipboard() { editor_.Cut(); }
  void CopyToClipboard() { editor_.Copy(); }
  void PasteFromClipboard() { editor_.Paste(); }
  void DeleteSelection() { editor_.DeleteSelection(); }
  void SelectAll() { editor_.SelectAll(); }
  // The context menu's commands, built afresh for each use.
  QMenu* CreateContextMenu(QWidget* parent);

  // What laziness saves, for tests and measurements: bytes measured for wrapping.
  std::uint64_t LaidOutBytes() const { return rows_.LaidOutBytes(); }
  // The first byte of the top row in view.
  std::size_t TopPos() const { return top_; }
  // Rows that fit whole in the pane.
  int PageRows() const;
  // The rows as screen readers read them, line by line: the row showing a
  // place (a wrapped row's end, asked for as such, shows on the row it ends),
  // and the rows before and after a row; false at the text's first or last.
  TRow RowShowing(TPlace place) const;
  bool RowBefore(const TRow& row, TRow& before) const;
  bool RowAfter(const TRow& row, TRow& after) const;
  // Where a document position shows, in viewport coordinates (the caret's rectangle).
  QRect PosRect(std::size_t pos, bool atRowEnd = false) const;
  // Where the character at pos shows: from its left edge to its right.
  QRect CharRect(std::size_t pos) const;
  // The document position at a viewport point.
  TPlace PlaceAt(QPoint point) const;
  std::size_t PosAt(QPoint point) const { return PlaceAt(point).Pos; }
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // Runs code that Qt called: its errors go to the error box (when there is
  // an application to show it) and never into Qt's event loop.
  static void Guarded(const std::function<void()>& code);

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
  // One row laid out for painting and hit tests: a line of the text engine's
  // layout of its stretch of the line, or of the row alone when it is simple
  // text (or shows an input method's text). Units count from the layout's start.
  struct TLaidRow {
    TRow Row;
    std::shared_ptr<const TShapedRows> Laid;
    int LineIndex = 0;

    const QTextLayout& Layout() const { return Laid->Layout; }
    QTextLine Line() const { return Laid->Layout.lineAt(LineIndex); }
    int UnitOf(std::size_t pos) const;
    std::size_t PosOf(int unit) const;
  };
  std::unique_ptr<TLaidRow> LayRow(std::size_t rowStart) const;
  static int ClusterAt(const TLaidRow& laid, double x);

  // TEditorView
  TRow RowAt(std::size_t rowStart) override { return rows_.RowAt(rowStart); }
  std::size_t RowStartOf(TPlace place) override { return rows_.RowStartOf(place.Pos, place.AtRowEnd); }
  bool NextRow(std::size_t rowStart, std::size_t& next) override { return rows_.NextRow(rowStart, next); }
  bool PrevRow(std::size_t rowStart, std::size_t& prev) override { return rows_.PrevRow(rowStart, prev); }
  double XOf(TPlace place) override;
  TPlace PlaceAtX(std::size_t rowStart, double x) override;
  void CaretMoved() override;
  bool WantsChangeDetails() override;
  void TextChanging(const TTextChange& change) override;
  void TextChanged(const TTextChange& change) override;
  void Refused() override;

  // Every entry from Qt: the guard, and the code page in force for what is shown.
  void Entry(const std::function<void()>& code);
  void Relayout();
  void FinishPendingRefresh();
  void AfterTextChange();
  void Repaint();
  void UpdateScrollBars();
  void EnsureCaretVisible();
  bool HasRowsBelow(std::size_t top) const;
  void ScrollRows(int rows);
  void PageBy(int direction, TSelect select);
  void DragTo(QPoint point);
  void RestartBlink();
  void NotifyAccessibility(bool textChanged);
  bool SelectionShown() const;
  void Paint();

  TTextEditor editor_;
  std::unique_ptr<TClipboardPort> clipboard_;
  // Caches of what is shown: filled as the view is asked, also when it is
  // only looked at.
  mutable TCharDecoder decoder_;
  mutable TTextRows rows_;
  std::size_t top_ = 0;
  int updateLock_ = 0;
  bool syncingBars_ = false;
  bool refreshPending_ = false;
  bool focused_ = false;
  bool caretShown_ = true;
  bool dragging_ = false;
  QPoint dragPoint_;
  int wheelDelta_ = 0;
  QString preedit_;
  QList<QTextLayout::FormatRange> preeditFormats_;
  QBasicTimer blink_;
  // What screen readers were last told, so that each change reaches them once.
  struct TToldReaders {
    bool Pending = false;  // an edit told of by TextChanging, waiting to be done
    int From = 0;          // where it starts, in characters
    QString Removed;
    std::size_t InsertedAtTop = 0;  // bytes put before the text since readers last heard
    long long Caret = -1, SelStart = -1, SelEnd = -1;
  } told_;
  TTextChange lastChange_;
  QBasicTimer dragScroll_;
};

}  // namespace vcl
