// What the user does in the pane: keys, mouse, wheel, clipboard, undo, the
// context menu and input methods, as in a plain multi-line edit field.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>

#include "platform/CodePage.h"
#include "platform/textpane/TextPaneWidget.h"

namespace vcl {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
// The edit field's words are separated by blanks and line breaks only.
bool IsWord(char c) { return !IsBlank(c) && !IsBreak(c); }

// The first position at or after pos whose byte fails `keep`.
template <typename Keep>
std::size_t SkipForward(const TTextDocument& doc, std::size_t pos, Keep keep) {
  while (pos < doc.Length()) {
    std::string_view chunk = doc.ChunkAt(pos);
    std::size_t i = 0;
    while (i < chunk.size() && keep(chunk[i])) ++i;
    pos += i;
    if (i < chunk.size()) break;
  }
  return pos;
}

// The last position at or before pos whose preceding byte fails `keep`.
template <typename Keep>
std::size_t SkipBackward(const TTextDocument& doc, std::size_t pos, Keep keep) {
  while (pos > 0) {
    std::string_view chunk = doc.ChunkBefore(pos);
    std::size_t i = chunk.size();
    while (i > 0 && keep(chunk[i - 1])) --i;
    std::size_t taken = chunk.size() - i;
    pos -= taken;
    if (i > 0) break;
  }
  return pos;
}

}  // namespace

std::size_t TTextPaneWidget::WordRight(std::size_t pos) const {
  if (pos >= doc_.Length()) return doc_.Length();
  if (IsBreak(doc_.ByteAt(pos))) return decoder_.NextCharPos(doc_, pos);
  pos = SkipForward(doc_, pos, IsWord);
  return SkipForward(doc_, pos, IsBlank);
}

std::size_t TTextPaneWidget::WordLeft(std::size_t pos) const {
  if (pos == 0) return 0;
  std::size_t at = SkipBackward(doc_, pos, IsBlank);
  if (at > 0 && IsBreak(doc_.ByteAt(at - 1))) return at == pos ? decoder_.PrevCharPos(doc_, pos) : at;
  return SkipBackward(doc_, at, IsWord);
}

void TTextPaneWidget::WordBoundsAt(std::size_t pos, std::size_t& from, std::size_t& to) const {
  char here = doc_.ByteAt(pos);
  if (pos >= doc_.Length() || IsBreak(here)) {
    from = to = pos;
    return;
  }
  if (IsBlank(here)) {
    from = SkipBackward(doc_, pos, IsBlank);
    to = SkipForward(doc_, pos, IsBlank);
  } else {
    from = SkipBackward(doc_, pos, IsWord);
    to = SkipForward(doc_, SkipForward(doc_, pos, IsWord), IsBlank);
  }
}

void TTextPaneWidget::SelectWordAt(std::size_t pos) {
  std::size_t from, to;
  WordBoundsAt(pos, from, to);
  wordAnchorFrom_ = from;
  wordAnchorTo_ = to;
  MoveCaret(from, TMove::Keep);
  MoveCaret(to, TMove::Select);
}

void TTextPaneWidget::DragTo(QPoint point) {
  bool atRowEnd = false;
  std::size_t pos = PosAt(point, &atRowEnd);
  if (!wordDrag_) {
    MoveCaret(pos, TMove::Select, atRowEnd);
    return;
  }
  // After a double-click the selection grows by whole words, keeping the
  // word first clicked.
  std::size_t from, to;
  WordBoundsAt(pos, from, to);
  if (pos >= wordAnchorFrom_) {
    MoveCaret(wordAnchorFrom_, TMove::Keep);
    MoveCaret(std::max(to, wordAnchorTo_), TMove::Select);
  } else {
    MoveCaret(wordAnchorTo_, TMove::Keep);
    MoveCaret(from, TMove::Select);
  }
}

void TTextPaneWidget::MoveCaret(std::size_t pos, TMove move, bool atRowEnd) {
  caret_ = std::min(pos, doc_.Length());
  if (move == TMove::Keep) anchor_ = caret_;
  caretAtRowEnd_ = atRowEnd;
  goalX_ = -1;
  lastEdit_ = TEditKind::None;
  EnsureCaretVisible();
  UpdateScrollBars();
  RestartBlink();
  Repaint();
  NotifyAccessibility(false);
}

void TTextPaneWidget::MoveByRows(int count, TMove move) {
  qreal goal = goalX_ >= 0 ? goalX_ : CaretX();
  std::size_t row = rows_.RowStartOf(caret_, caretAtRowEnd_);
  std::size_t start = row;
  for (; count > 0; --count)
    if (!rows_.NextRow(row, row)) break;
  for (; count < 0; ++count)
    if (!rows_.PrevRow(row, row)) break;
  if (row == start) return;
  bool atRowEnd = false;
  std::size_t pos = RowPosAtX(row, goal, &atRowEnd);
  MoveCaret(pos, move, atRowEnd);
  goalX_ = goal;
}

void TTextPaneWidget::ReplaceSelection(std::string_view bytes, TEditKind kind) {
  ReplaceRange(SelStart(), SelStart() + SelLength(), bytes, kind);
}

void TTextPaneWidget::ReplaceRange(std::size_t from, std::size_t to, std::string_view bytes, TEditKind kind) {
  if (from == to && bytes.empty()) return;
  if (bytes.size() > MaxCapacity - (doc_.Length() - (to - from))) {
    QApplication::beep();
    return;
  }
  // A run of typing (or of deleting) in one place is one step to undo.
  bool continues = kind == lastEdit_ && ((kind == TEditKind::Typing && from == lastEditPos_ && to == from) ||
                                         (kind == TEditKind::Backspacing && to == lastEditPos_) ||
                                         (kind == TEditKind::Deleting && from == lastEditPos_));
  if (!continues) doc_.SaveUndo(anchor_, caret_);
  doc_.Replace(from, to - from, bytes);
  if (top_ > from) top_ = top_ >= to ? top_ - (to - from) + bytes.size() : from;
  caret_ = anchor_ = from + bytes.size();
  caretAtRowEnd_ = false;
  goalX_ = -1;
  AfterTextChange();
  lastEdit_ = kind;
  lastEditPos_ = caret_;
  RestartBlink();
}

void TTextPaneWidget::InsertTyped(const QString& text) {
  if (text.isEmpty()) return;
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return;
  QByteArray utf8 = text.toUtf8();
  ReplaceSelection(Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))),
                   TEditKind::Typing);
}

std::string TTextPaneWidget::NormalisedPaste(std::string_view bytes) const {
  // Line breaks of any kind become CR LF; a NUL ends the text.
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size() && p[i] != 0;) {
    std::size_t length = decoder_.CharLength(p + i, bytes.size() - i);
    if (length == 2 && p[i + 1] == 0) length = 1;
    if (p[i] == '\r' || p[i] == '\n') {
      out += "\r\n";
      i += p[i] == '\r' && i + 1 < bytes.size() && p[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    out.append(bytes.substr(i, length));
    i += length;
  }
  return out;
}

void TTextPaneWidget::Undo() {
  std::size_t anchor = anchor_, caret = caret_;
  if (!doc_.Undo(anchor, caret)) return;
  anchor_ = std::min(anchor, doc_.Length());
  caret_ = std::min(caret, doc_.Length());
  caretAtRowEnd_ = false;
  goalX_ = -1;
  lastEdit_ = TEditKind::None;
  AfterTextChange();
}

void TTextPaneWidget::CopyToClipboard() {
  if (SelLength() == 0) return;
  // The clipboard of this desktop takes LF line breaks.
  QString text = QString::fromUtf8(AnsiToUtf8(SelText()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QGuiApplication::clipboard()->setText(text);
}

void TTextPaneWidget::CutToClipboard() {
  if (SelLength() == 0) return;
  CopyToClipboard();
  ReplaceSelection({}, TEditKind::Other);
}

void TTextPaneWidget::PasteFromClipboard() {
  QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  QByteArray utf8 = text.toUtf8();
  std::string bytes = Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  ReplaceSelection(NormalisedPaste(bytes), TEditKind::Other);
}

void TTextPaneWidget::SetSelText(std::string_view bytes) {
  decoder_.Refresh();
  ReplaceSelection(NormalisedPaste(bytes), TEditKind::Other);
}

void TTextPaneWidget::DeleteSelection() { ReplaceSelection({}, TEditKind::Other); }

void TTextPaneWidget::SelectAll() {
  MoveCaret(0, TMove::Keep);
  MoveCaret(doc_.Length(), TMove::Select);
}

QMenu* TTextPaneWidget::CreateContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  bool selected = SelLength() > 0;
  menu->addAction(tr("&Undo"), this, &TTextPaneWidget::Undo)->setEnabled(CanUndo());
  menu->addSeparator();
  menu->addAction(tr("Cu&t"), this, &TTextPaneWidget::CutToClipboard)->setEnabled(selected);
  menu->addAction(tr("&Copy"), this, &TTextPaneWidget::CopyToClipboard)->setEnabled(selected);
  menu->addAction(tr("&Paste"), this, &TTextPaneWidget::PasteFromClipboard)
      ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
  menu->addAction(tr("&Delete"), this, &TTextPaneWidget::DeleteSelection)->setEnabled(selected);
  menu->addSeparator();
  menu->addAction(tr("Select &All"), this, &TTextPaneWidget::SelectAll)
      ->setEnabled(SelLength() < doc_.Length());
  return menu;
}

void TTextPaneWidget::contextMenuEvent(QContextMenuEvent* event) {
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  std::unique_ptr<QMenu> menu(CreateContextMenu(this));
  menu->exec(event->globalPos());
}

bool TTextPaneWidget::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Editing keys belong to the pane, not to shortcuts of the window.
    auto* key = static_cast<QKeyEvent*>(event);
    Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    bool ctrl = mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    switch (key->key()) {
      case Qt::Key_A: case Qt::Key_C: case Qt::Key_V: case Qt::Key_X: case Qt::Key_Z:
      case Qt::Key_Insert: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Left: case Qt::Key_Right:
        if (ctrl) event->accept();
        break;
      case Qt::Key_Delete: case Qt::Key_Backspace:
        event->accept();
        break;
      default:
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && !key->text().isEmpty()) event->accept();
    }
    if (event->isAccepted()) return true;
  }
  return QAbstractScrollArea::event(event);
}

void TTextPaneWidget::keyPressEvent(QKeyEvent* event) {
  decoder_.Refresh();
  if (!preedit_.isEmpty()) return;
  Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  bool shift = mods & Qt::ShiftModifier;
  bool ctrl = mods & Qt::ControlModifier;
  bool alt = mods & Qt::AltModifier;
  TMove move = shift ? TMove::Select : TMove::Keep;
  bool selected = SelLength() > 0;
  switch (event->key()) {
    case Qt::Key_Left:
      if (selected && !shift && !ctrl) MoveCaret(SelStart(), move);
      else MoveCaret(ctrl ? WordLeft(caret_) : decoder_.PrevCharPos(doc_, caret_), move);
      return;
    case Qt::Key_Right:
      if (selected && !shift && !ctrl) MoveCaret(SelStart() + SelLength(), move);
      else MoveCaret(ctrl ? WordRight(caret_) : decoder_.NextCharPos(doc_, caret_), move);
      return;
    case Qt::Key_Up: MoveByRows(-1, move); return;
    case Qt::Key_Down: MoveByRows(1, move); return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // The view and the caret go one page together.
      int page = event->key() == Qt::Key_PageDown ? PageRows() : -PageRows();
      std::size_t top = top_;
      if (page > 0)
        for (int i = 0; i < page && HasRowsBelow(top_); ++i) rows_.NextRow(top_, top_);
      else
        for (int i = 0; i > page && rows_.PrevRow(top_, top_); --i) {}
      MoveByRows(page, move);
      if (top != top_) {
        UpdateScrollBars();
        viewport()->update();
      }
      return;
    }
    case Qt::Key_Home:
      MoveCaret(ctrl ? 0 : rows_.RowStartOf(caret_, caretAtRowEnd_), move);
      return;
    case Qt::Key_End: {
      if (ctrl) {
        MoveCaret(doc_.Length(), move);
        return;
      }
      TRow row = rows_.RowAt(rows_.RowStartOf(caret_, caretAtRowEnd_));
      MoveCaret(row.End, move, row.End < row.LineEnd);
      return;
    }
    case Qt::Key_Backspace:
      if (alt) Undo();
      else if (selected) ReplaceSelection({}, TEditKind::Other);
      else ReplaceRange(decoder_.PrevCharPos(doc_, caret_), caret_, {}, TEditKind::Backspacing);
      return;
    case Qt::Key_Delete:
      if (shift && !ctrl) CutToClipboard();
      else if (selected) ReplaceSelection({}, TEditKind::Other);
      else ReplaceRange(caret_, decoder_.NextCharPos(doc_, caret_), {}, TEditKind::Deleting);
      return;
    case Qt::Key_Insert:
      if (ctrl && !shift) CopyToClipboard();
      else if (shift && !ctrl) PasteFromClipboard();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!ctrl && !alt) ReplaceSelection("\r\n", TEditKind::Other);
      return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
      event->ignore();
      return;
    default: break;
  }
  if (ctrl && !alt) {
    switch (event->key()) {
      case Qt::Key_A: SelectAll(); return;
      case Qt::Key_C: CopyToClipboard(); return;
      case Qt::Key_X: CutToClipboard(); return;
      case Qt::Key_V: PasteFromClipboard(); return;
      case Qt::Key_Z: Undo(); return;
      default: event->ignore(); return;
    }
  }
  QString text = event->text();
  if (!text.isEmpty() && !text.at(0).isNull() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) {
    InsertTyped(text);
    return;
  }
  event->ignore();
}

void TTextPaneWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  bool atRowEnd = false;
  std::size_t pos = PosAt(event->position().toPoint(), &atRowEnd);
  MoveCaret(pos, event->modifiers() & Qt::ShiftModifier ? TMove::Select : TMove::Keep, atRowEnd);
  dragging_ = true;
  wordDrag_ = false;
}

void TTextPaneWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  dragPoint_ = event->position().toPoint();
  bool outside = dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height();
  if (outside && !dragScroll_.isActive()) dragScroll_.start(50, this);
  if (!outside) dragScroll_.stop();
  DragTo(QPoint(dragPoint_.x(), std::clamp(dragPoint_.y(), 0, std::max(0, viewport()->height() - 1))));
}

void TTextPaneWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  wordDrag_ = false;
  dragScroll_.stop();
}

void TTextPaneWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  SelectWordAt(PosAt(event->position().toPoint()));
  // The button is still down: a drag from here selects word by word.
  dragging_ = true;
  wordDrag_ = true;
}

void TTextPaneWidget::wheelEvent(QWheelEvent* event) {
  wheelDelta_ += event->angleDelta().y();
  int steps = wheelDelta_ / 120;
  wheelDelta_ -= steps * 120;
  if (steps != 0) ScrollRows(-steps * QApplication::wheelScrollLines());
  event->accept();
}

void TTextPaneWidget::focusInEvent(QFocusEvent* event) {
  // Focus never selects the text; the selection that was there shows again.
  focused_ = true;
  RestartBlink();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void TTextPaneWidget::focusOutEvent(QFocusEvent* event) {
  // A popup (the context menu) leaves the selection in view.
  if (event->reason() != Qt::PopupFocusReason) {
    focused_ = false;
    blink_.stop();
    viewport()->update();
  }
  QAbstractScrollArea::focusOutEvent(event);
}

void TTextPaneWidget::RestartBlink() {
  caretShown_ = true;
  int period = QGuiApplication::styleHints()->cursorFlashTime();
  if (focused_ && period > 0)
    blink_.start(period / 2, this);
  else
    blink_.stop();
}

void TTextPaneWidget::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    caretShown_ = !caretShown_;
    viewport()->update();
  } else if (event->timerId() == dragScroll_.timerId()) {
    ScrollRows(dragPoint_.y() < 0 ? -1 : 1);
    DragTo(QPoint(dragPoint_.x(), std::clamp(dragPoint_.y(), 0, std::max(0, viewport()->height() - 1))));
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

void TTextPaneWidget::inputMethodEvent(QInputMethodEvent* event) {
  decoder_.Refresh();
  if (event->replacementLength() > 0 || event->replacementStart() != 0) {
    // Replacements are counted in characters around the caret, on its row.
    auto laid = LayRow(rows_.RowStartOf(caret_, caretAtRowEnd_));
    int unit = laid->UnitOf(caret_) + event->replacementStart();
    anchor_ = laid->PosOf(unit);
    caret_ = laid->PosOf(unit + event->replacementLength());
  }
  preedit_ = event->preeditString();
  if (!event->commitString().isEmpty())
    InsertTyped(event->commitString());
  else if (SelLength() > 0 && event->replacementLength() > 0)
    ReplaceSelection({}, TEditKind::Other);
  viewport()->update();
  event->accept();
}

QVariant TTextPaneWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  auto* self = const_cast<TTextPaneWidget*>(this);
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont: return font();
    case Qt::ImCursorRectangle:
      return QRectF(self->PosRect(caret_, caretAtRowEnd_).translated(viewport()->pos()));
    case Qt::ImCurrentSelection: return QString::fromUtf8(AnsiToUtf8(SelText()));
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor: {
      // The caret's row stands for the text around the caret.
      self->decoder_.Refresh();
      auto laid = self->LayRow(self->rows_.RowStartOf(caret_, caretAtRowEnd_));
      int cursor = laid->UnitOf(caret_);
      bool anchorInRow = anchor_ >= laid->Row.Start && anchor_ <= laid->Row.End;
      switch (query) {
        case Qt::ImSurroundingText: return laid->Text;
        case Qt::ImCursorPosition: return cursor;
        case Qt::ImAnchorPosition: return anchorInRow ? laid->UnitOf(anchor_) : cursor;
        case Qt::ImTextBeforeCursor: return laid->Text.left(cursor);
        default: return laid->Text.mid(cursor);
      }
    }
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

}  // namespace vcl
