// What the user does in the pane, from Qt's events to the editor's rules:
// keys, mouse, wheel, the context menu, input methods and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QStyleHints>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

#include "platform/textpane/TextPaneWidget.h"

namespace vcl {

namespace {

// Text copied from the pane, held once as UTF-8: the form other programs ask
// for (UTF8_STRING), handed to them as it is, without a copy. Asked for it as
// a string (this program's own paste), it is converted then, a byte-order mark
// at its start kept as the character it is.
class TUtf8Text : public QMimeData {
 public:
  explicit TUtf8Text(QByteArray utf8) : utf8_(std::move(utf8)) {}
  // Both names stand for the same bytes: a program that asks for plain text and one that asks for
  // the charset by name find the one array.
  QStringList formats() const override { return {PlainText(), PlainUtf8Text()}; }
  bool hasFormat(const QString& type) const override { return type == PlainText() || type == PlainUtf8Text(); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType as) const override {
    // A format not on offer gets an invalid QVariant. The bytes themselves go out as a QByteArray
    // that shares its data with utf8_, so only a request for a QString costs a conversion.
    if (!hasFormat(type)) return {};
    if (as.id() == QMetaType::QString)
      return QString(QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom)(utf8_));
    return utf8_;
  }

 private:
  static QString PlainText() { return QStringLiteral("text/plain"); }
  static QString PlainUtf8Text() { return QStringLiteral("text/plain;charset=utf-8"); }
  QByteArray utf8_;
};

// Keeps nothing between calls: both methods ask Qt for the clipboard anew, so a paste sees what
// another program has put there since.
class TSystemClipboard : public TClipboardPort {
 public:
  std::u16string Text() override {
    QString text = QGuiApplication::clipboard()->text();
    // Built from pointer and length, not up to a terminating zero, so a null character inside the
    // text does not cut it short.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
  }
  // The array starts uninitialized, so `write` must fill all `size` bytes, and no more. The editor
  // thus writes straight into the buffer that is handed out, with no string in between. The
  // clipboard takes ownership of the new TUtf8Text.
  void SetUtf8(std::size_t size, const std::function<void(char*)>& write) override {
    QByteArray utf8(static_cast<qsizetype>(size), Qt::Uninitialized);
    write(utf8.data());
    QGuiApplication::clipboard()->setMimeData(new TUtf8Text(std::move(utf8)));
  }
};

// Whether the clipboard holds text to paste, told without turning all of it
// into a string (a copy of 100 MB would be converted at every right click).
bool ClipboardHasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return false;
  // Links paste as their text.
  return data->hasUrls() || (data->hasFormat(QStringLiteral("text/plain")) && !data->data(QStringLiteral("text/plain")).isEmpty());
}

// A key without an entry is no error: keyPressEvent goes on to try it as typed text. A new editing
// key needs its line here before the editor hears of it, and one used with Ctrl also needs its
// place in event(), or a shortcut of the window may take it first.
std::optional<TEditKey> EditKey(int key) {
  switch (key) {
    case Qt::Key_Left: return TEditKey::Left;
    case Qt::Key_Right: return TEditKey::Right;
    case Qt::Key_Up: return TEditKey::Up;
    case Qt::Key_Down: return TEditKey::Down;
    case Qt::Key_Home: return TEditKey::Home;
    case Qt::Key_End: return TEditKey::End;
    case Qt::Key_Backspace: return TEditKey::Backspace;
    case Qt::Key_Delete: return TEditKey::Delete;
    case Qt::Key_Insert: return TEditKey::Insert;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TEditKey::Return;
    case Qt::Key_A: return TEditKey::A;
    case Qt::Key_C: return TEditKey::C;
    case Qt::Key_V: return TEditKey::V;
    case Qt::Key_X: return TEditKey::X;
    case Qt::Key_Z: return TEditKey::Z;
    default: return std::nullopt;
  }
}

// Modifiers other than these three are dropped, so the editor's key rules never see them.
unsigned KeyMods(Qt::KeyboardModifiers mods) {
  return (mods & Qt::ShiftModifier ? Shift : NoMods) | (mods & Qt::ControlModifier ? Ctrl : NoMods) |
         (mods & Qt::AltModifier ? Alt : NoMods);
}

std::string Utf8Of(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// An entry's text as Qt's own text widgets give it: their words, so that Qt's
// translations name it in the user's language, and the key that does the same
// after a tab, where the desktop shows keys in context menus.
QString MenuText(const char* words, QKeySequence::StandardKey key = QKeySequence::UnknownKey) {
  // Where no translation is loaded, translate gives the words back as they are, so the English
  // entry shows.
  QString text = QCoreApplication::translate("QWidgetTextControl", words);
  if (key != QKeySequence::UnknownKey && !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
      QGuiApplication::styleHints()->showShortcutsInContextMenus())
    text += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
  return text;
}

}  // namespace

std::unique_ptr<TClipboardPort> MakeSystemClipboard() { return std::make_unique<TSystemClipboard>(); }

// The entries are enabled for the state at this moment and do not follow later changes, so the
// menu is to be built anew each time it is shown.
QMenu* TTextPaneWidget::CreateContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  bool selected = editor_.HasSelection();
  // Both lambdas capture `run` by value, because the inner one is called long after this function
  // has returned. Going through Entry gives a command the same decoder refresh and error guard as
  // a key press.
  auto command = [this](void (TTextEditor::*run)()) {
    return [this, run] { Entry([this, run] { (editor_.*run)(); }); };
  };
  menu->addAction(MenuText("&Undo", QKeySequence::Undo), this, command(&TTextEditor::Undo))->setEnabled(CanUndo());
  menu->addSeparator();
  menu->addAction(MenuText("Cu&t", QKeySequence::Cut), this, command(&TTextEditor::Cut))->setEnabled(selected);
  menu->addAction(MenuText("&Copy", QKeySequence::Copy), this, command(&TTextEditor::Copy))->setEnabled(selected);
  menu->addAction(MenuText("&Paste", QKeySequence::Paste), this, command(&TTextEditor::Paste))
      ->setEnabled(ClipboardHasText());
  menu->addAction(MenuText("Delete"), this, command(&TTextEditor::DeleteSelection))->setEnabled(selected);
  menu->addSeparator();
  // Off once everything is selected, and for an empty text too, where 0 < 0 is false.
  menu->addAction(MenuText("Select All", QKeySequence::SelectAll), this, command(&TTextEditor::SelectAll))
      ->setEnabled(SelLength() < TextLength());
  return menu;
}

void TTextPaneWidget::contextMenuEvent(QContextMenuEvent* event) {
  Entry([this, event] {
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    std::unique_ptr<QMenu> menu(CreateContextMenu(this));
    // exec returns only when the menu has closed and the chosen command has run, so the unique_ptr
    // may delete it right after. The command's own Entry runs nested inside this one.
    menu->exec(event->globalPos());
  });
}

// Qt asks with ShortcutOverride before it looks for a shortcut. Accepting means the key comes back
// as an ordinary key press and reaches keyPressEvent; otherwise a shortcut of the window may take
// it.
bool TTextPaneWidget::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Editing keys belong to the pane, not to shortcuts of the window.
    auto* key = static_cast<QKeyEvent*>(event);
    Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Compared as a whole, so Ctrl+Alt+A does not count as Ctrl+A and stays free for the window.
    // The keypad flag is taken off first, or Ctrl+Left on the keypad would not match.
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
        // Keys that type something, alone or with Shift, are claimed too: a window shortcut on a
        // plain letter would otherwise swallow it.
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && !key->text().isEmpty()) event->accept();
    }
    if (event->isAccepted()) return true;
  }
  return QAbstractScrollArea::event(event);
}

void TTextPaneWidget::keyPressEvent(QKeyEvent* event) {
  // While an input method has pending text, keys do nothing here: moving the caret or editing
  // would pull the text away from under it. The event stays accepted, so the parent does not get
  // it either.
  if (!preedit_.isEmpty()) return;
  Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  bool handled = true;
  // Paging comes first since it needs the rows in view, then the editor's own keys, then typed
  // text. What nobody takes is ignored at the end, so that Qt offers it to the parent. If the code
  // throws, `handled` is still true and the key goes no further.
  Entry([&] {
    TSelect select = mods & Qt::ShiftModifier ? TSelect::Extend : TSelect::Move;
    switch (event->key()) {
      case Qt::Key_PageUp: PageBy(-1, select); return;
      case Qt::Key_PageDown: PageBy(1, select); return;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Escape: handled = false; return;
      default: break;
    }
    std::optional<TEditKey> key = EditKey(event->key());
    if (key && editor_.Key(*key, KeyMods(mods)) == TKeyResult::Done) return;
    // Ctrl alone never types. Ctrl with Alt goes on to the text below, because AltGr can arrive as
    // that pair, and characters such as @ are typed with it on some keyboards.
    if (mods & Qt::ControlModifier && !(mods & Qt::AltModifier)) {
      handled = false;
      return;
    }
    QString text = event->text();
    // Control characters, which some keys carry as their text, are kept out: Escape's 0x1B lies
    // below 0x20, and 0x7F is the delete character. Only the first unit is looked at.
    if (!text.isEmpty() && !text.at(0).isNull() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) {
      editor_.Type(Utf8Of(text));
      return;
    }
    handled = false;
  });
  if (!handled) event->ignore();
}

void TTextPaneWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Entry([this, event] {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    editor_.Press(PlaceAt(event->position().toPoint()),
                  event->modifiers() & Qt::ShiftModifier ? TSelect::Extend : TSelect::Move);
    dragging_ = true;
  });
}

void TTextPaneWidget::DragTo(QPoint point) {
  // Clamped to the viewport, a pointer above or below it selects to the first or last row in view:
  // with a height of 200, y = 250 becomes 199. The inner max keeps the range valid when the height
  // is 0.
  editor_.DragTo(PlaceAt(QPoint(point.x(), std::clamp(point.y(), 0, std::max(0, viewport()->height() - 1)))));
}

void TTextPaneWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  Entry([this, event] {
    dragPoint_ = event->position().toPoint();
    bool outside = dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height();
    // Started only when not yet running: each mouse move would otherwise begin the 50 ms anew, and
    // a steadily moving pointer would hold the scrolling back.
    if (outside && !dragScroll_.isActive()) dragScroll_.start(50, this);
    if (!outside) dragScroll_.stop();
    DragTo(dragPoint_);
  });
}

void TTextPaneWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  dragScroll_.stop();
}

void TTextPaneWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Entry([this, event] {
    editor_.DoubleClick(PosAt(event->position().toPoint()));
    // The button is still down: a drag from here selects word by word.
    dragging_ = true;
  });
}

void TTextPaneWidget::wheelEvent(QWheelEvent* event) {
  // Fine wheels and touchpads send parts of a step, 120 being a whole one, so the rest is carried
  // over. Three events of 50 make 150: one step, and 30 stays. Division rounds toward zero, so it
  // works alike in both directions. A positive delta scrolls up, hence the minus sign.
  wheelDelta_ += event->angleDelta().y();
  int steps = wheelDelta_ / 120;
  wheelDelta_ -= steps * 120;
  if (steps != 0) Entry([this, steps] { ScrollRows(-steps * QApplication::wheelScrollLines()); });
  event->accept();
}

void TTextPaneWidget::focusInEvent(QFocusEvent* event) {
  // Focus never selects the text; the selection that was there shows again.
  focused_ = true;
  // Needs focused_ set already: without it RestartBlink would stop the timer and the caret would
  // not blink.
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

// Called after caret moves and edits as well, so the caret shows at once and stays visible while
// it travels. The flash time covers a full cycle, on and off: 1000 ms gives a tick every 500. With
// a time of 0 the caret stands still and visible.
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
    Entry([this] {
      // The timer runs only while the pointer is outside, so not above means below. Scrolling
      // comes before DragTo, which then extends the selection onto the row just brought into view.
      ScrollRows(dragPoint_.y() < 0 ? -1 : 1);
      DragTo(dragPoint_);
    });
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

void TTextPaneWidget::inputMethodEvent(QInputMethodEvent* event) {
  Entry([this, event] {
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
      // Replacements are counted in characters around the caret, on its row.
      auto laid = LayRow(RowStartOf(editor_.Caret()));
      // With the caret at unit 5, a start of -2 and a length of 2 select units 3 to 5. UnitOf and
      // PosOf clamp to the row, so a replacement cannot reach past it.
      int unit = laid->UnitOf(CaretPos()) + event->replacementStart();
      editor_.Select(laid->PosOf(unit), laid->PosOf(unit + event->replacementLength()));
    }
    preedit_ = event->preeditString();
    // The formats the input method asks its pending text to show in.
    preeditFormats_.clear();
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
      if (a.type != QInputMethodEvent::TextFormat) continue;
      QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
      // Starts are kept as counted from the pending text; LayRow shifts them to the caret's place
      // in the row.
      if (format.isValid() && a.length > 0) preeditFormats_.append({a.start, a.length, format});
    }
    // A commit is typed over the range selected above. With nothing to commit, a replacement is a
    // deletion; the check on its length keeps an event that only updates pending text from
    // deleting what the user had selected.
    if (!event->commitString().isEmpty())
      editor_.Type(Utf8Of(event->commitString()));
    else if (SelLength() > 0 && event->replacementLength() > 0)
      editor_.DeleteSelection();
    viewport()->update();
  });
  event->accept();
}

QVariant TTextPaneWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  QVariant answer;
  // Guarded rather than Entry, since Entry is not const; branches that read rows see to the
  // decoder's refresh themselves. If something throws, the answer stays an invalid QVariant.
  Guarded([&] {
    TPlace caret = editor_.Caret();
    switch (query) {
      case Qt::ImEnabled: answer = true; return;
      case Qt::ImHints: answer = static_cast<int>(Qt::ImhMultiLine); return;
      case Qt::ImFont: answer = font(); return;
      case Qt::ImCursorRectangle:
        // PosRect counts from the viewport's corner, Qt expects the widget's, which lies outside
        // the frame.
        answer = QRectF(PosRect(caret.Pos, caret.AtRowEnd).translated(viewport()->pos()));
        return;
      case Qt::ImCurrentSelection: {
        std::u16string chars = editor_.SelectedChars();
        answer = QString(reinterpret_cast<const QChar*>(chars.data()), static_cast<qsizetype>(chars.size()));
        return;
      }
      case Qt::ImSurroundingText:
      case Qt::ImCursorPosition:
      case Qt::ImAnchorPosition:
      case Qt::ImTextBeforeCursor:
      case Qt::ImTextAfterCursor: {
        // The caret's row stands for the text around the caret.
        decoder_.Refresh();
        auto laid = LayRow(rows_.RowStartOf(caret.Pos, caret.AtRowEnd));
        // A layout may be shared by several wrapped rows, so its units need not start at this row.
        // If the row covers units 80 to 120 and the caret is at 95, the text is those 40 units and
        // the cursor is 15.
        int first = laid->UnitOf(laid->Row.Start);
        QString text = laid->Layout().text().mid(first, laid->UnitOf(laid->Row.End) - first);
        int cursor = laid->UnitOf(caret.Pos) - first;
        std::size_t anchor = editor_.Anchor();
        bool anchorInRow = anchor >= laid->Row.Start && anchor <= laid->Row.End;
        switch (query) {
          case Qt::ImSurroundingText: answer = text; return;
          case Qt::ImCursorPosition: answer = cursor; return;
          // An anchor on another row has no place in this text, so the cursor's is given instead,
          // which reads as no selection.
          case Qt::ImAnchorPosition: answer = anchorInRow ? laid->UnitOf(anchor) - first : cursor; return;
          case Qt::ImTextBeforeCursor: answer = text.left(cursor); return;
          default: answer = text.mid(cursor); return;
        }
      }
      default: answer = QAbstractScrollArea::inputMethodQuery(query); return;
    }
  });
  return answer;
}

}  // namespace vcl
