#include "platform/textpane/TextPaneAccessible.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/textpane/TextPaneReaderSpans.h"
#include "platform/textpane/TextPaneWidget.h"

namespace vcl {

namespace {

// Character offsets against byte offsets, with a mark every so many bytes so
// that a look-up converts at most one stretch. Rebuilt when the text changes.
class TUnitMap {
 public:
  static constexpr std::size_t Stretch = 65536;

  void Follow(const TTextDocument& doc) {
    decoder_.Refresh();
    if (built_ && version_ == doc.Version() && &doc == doc_) return;
    doc_ = &doc;
    version_ = doc.Version();
    built_ = true;
    marks_.assign(1, {0, 0});
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < doc.Length();) {
      std::size_t end = std::min(doc.Length(), decoder_.BoundaryAtOrAfter(doc, pos + Stretch));
      if (end <= pos) end = doc.Length();
      decoder_.Decode(doc.Read(pos, end - pos), text_, offsets_);
      units += text_.size();
      marks_.push_back({end, units});
      pos = end;
    }
  }
  std::size_t Units() const { return marks_.back().second; }
  std::size_t UnitOf(std::size_t pos) {
    pos = std::min(pos, doc_->Length());
    auto it = std::upper_bound(marks_.begin(), marks_.end(), pos,
                               [](std::size_t p, const auto& mark) { return p < mark.first; });
    const auto& mark = *(it - 1);
    decoder_.Decode(doc_->Read(mark.first, pos - mark.first), text_, offsets_);
    return mark.second + text_.size();
  }
  std::size_t PosOf(std::size_t unit) {
    unit = std::min(unit, Units());
    auto it = std::upper_bound(marks_.begin(), marks_.end(), unit,
                               [](std::size_t u, const auto& mark) { return u < mark.second; });
    const auto& mark = *(it - 1);
    if (it == marks_.end()) return mark.first;
    decoder_.Decode(doc_->Read(mark.first, it->first - mark.first), text_, offsets_);
    return mark.first + offsets_[std::min(unit - mark.second, offsets_.size() - 1)];
  }
  QString Text(std::size_t from, std::size_t to) {
    decoder_.Decode(doc_->Read(from, to - from), text_, offsets_);
    return QString(reinterpret_cast<const QChar*>(text_.data()), static_cast<qsizetype>(text_.size()));
  }

 private:
  const TTextDocument* doc_ = nullptr;
  std::uint64_t version_ = 0;
  bool built_ = false;
  TCharDecoder decoder_;
  std::vector<std::pair<std::size_t, std::size_t>> marks_;  // (byte offset, characters before it)
  std::u16string text_;
  std::vector<std::uint32_t> offsets_;
};

class TTextPaneAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
 public:
  explicit TTextPaneAccessible(TTextPaneWidget* pane)
      : QAccessibleWidget(pane, QAccessible::EditableText), pane_(pane) {}

  std::size_t UnitOf(std::size_t pos) { return Map().UnitOf(pos); }
  QString Chars(std::size_t from, std::size_t to) { return from < to ? Map().Text(from, to) : QString(); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Map().Text(0, pane_->TextLength());
    return QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
    Replace(0, pane_->TextLength(), text);
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || pane_->SelLength() == 0) return;
    *start = Unit(pane_->SelStart());
    *end = Unit(pane_->SelStart() + pane_->SelLength());
  }
  int selectionCount() const override { return pane_->SelLength() > 0 ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {
    TTextPaneWidget::Guarded([this] { pane_->SetSelection(pane_->CaretPos(), pane_->CaretPos()); });
  }
  void setSelection(int, int start, int end) override {
    TTextPaneWidget::Guarded([&] { pane_->SetSelection(Pos(start), Pos(end)); });
  }
  int cursorPosition() const override { return Unit(pane_->CaretPos()); }
  void setCursorPosition(int position) override {
    TTextPaneWidget::Guarded([&] { pane_->SetSelection(Pos(position), Pos(position)); });
  }
  QString text(int start, int end) const override {
    std::size_t from = Pos(start), to = Pos(end);
    return from < to ? Map().Text(from, to) : QString();
  }
  int characterCount() const override { return static_cast<int>(std::min<std::size_t>(Map().Units(), INT32_MAX)); }
  QRect characterRect(int offset) const override {
    QRect r = pane_->CharRect(Pos(offset));
    return QRect(pane_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    QPoint local = pane_->viewport()->mapFromGlobal(point);
    if (!pane_->viewport()->rect().contains(local)) return -1;
    return Unit(pane_->PosAt(local));
  }
  void scrollToSubstring(int start, int) override {
    TTextPaneWidget::Guarded([&] { pane_->SetSelection(Pos(start), Pos(start)); });
  }
  // Lines are the pane's rows, as Qt's own text widgets give them: a
  // screen reader reads a wrapped line a row at a time.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType kind, int* start, int* end) const override {
    return Piece(offset, kind, TSide::At, start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int* start, int* end) const override {
    return Piece(offset, kind, TSide::Before, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int* start, int* end) const override {
    return Piece(offset, kind, TSide::After, start, end);
  }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    TTextPaneWidget::Guarded([&] { Replace(Pos(start), Pos(end), text); });
  }

 private:
  TUnitMap& Map() const {
    map_.Follow(pane_->Document());
    return map_;
  }
  enum class TSide { At, Before, After };
  // The piece of the kind at, before or after a character offset, found near
  // it; empty, at the text's edge, where there is none.
  QString Piece(int offset, QAccessible::TextBoundaryType kind, TSide side, int* start, int* end) const {
    *start = *end = -1;
    QString text;
    TTextPaneWidget::Guarded([&] {
      const int count = characterCount();
      // As Qt's text interfaces take them: -2 is the caret, -1 the end.
      if (offset == -2) offset = cursorPosition();
      if (offset == -1) offset = count;
      if (offset < 0 || offset > count) return;
      TPlace place{Pos(offset), false};
      // At the caret, the row it shows on: at a wrapped row's end, that row.
      if (place.Pos == pane_->CaretPos()) place = pane_->Editor().Caret();
      TSpan span = ReaderSpanAt(*pane_, place, kind);
      bool found = true;
      if (side == TSide::Before) found = ReaderSpanBefore(*pane_, span, kind, span);
      if (side == TSide::After) found = ReaderSpanAfter(*pane_, span, kind, span);
      if (!found) {
        *start = *end = side == TSide::Before ? 0 : count;
        return;
      }
      *start = Unit(span.From);
      *end = Unit(span.To);
      text = span.From < span.To ? Map().Text(span.From, span.To) : QString();
    });
    return text;
  }
  int Unit(std::size_t pos) const { return static_cast<int>(std::min<std::size_t>(Map().UnitOf(pos), INT32_MAX)); }
  std::size_t Pos(int unit) const { return Map().PosOf(static_cast<std::size_t>(std::max(unit, 0))); }
  // A screen reader's edit, as a paste over the given bytes would make it.
  void Replace(std::size_t from, std::size_t to, const QString& text) {
    TTextPaneWidget::Guarded([&] {
      QByteArray utf8 = text.toUtf8();
      pane_->SetSelection(from, to);
      pane_->SetSelText(Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
    });
  }

  TTextPaneWidget* pane_;
  mutable TUnitMap map_;
};

QAccessibleInterface* PaneFactory(const QString&, QObject* object) {
  if (auto* pane = qobject_cast<TTextPaneWidget*>(object)) return new TTextPaneAccessible(pane);
  return nullptr;
}

}  // namespace

void InstallTextPaneAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(PaneFactory);
}

std::size_t TextPaneUnitOffset(TTextPaneWidget& pane, std::size_t pos) {
  auto* face = dynamic_cast<TTextPaneAccessible*>(QAccessible::queryAccessibleInterface(&pane));
  return face ? face->UnitOf(pos) : pos;
}

namespace {
std::function<void(QAccessibleEvent*)>& Probe() {
  static std::function<void(QAccessibleEvent*)> probe;
  return probe;
}
}  // namespace

bool TextPaneReadersListening() { return QAccessible::isActive() || Probe(); }

void TellTextPaneReaders(QAccessibleEvent& event) {
  if (Probe()) Probe()(&event);
  QAccessible::updateAccessibility(&event);
}

void SetTextPaneReaderProbe(std::function<void(QAccessibleEvent*)> probe) { Probe() = std::move(probe); }

QString TextPaneChars(TTextPaneWidget& pane, std::size_t from, std::size_t to) {
  auto* face = dynamic_cast<TTextPaneAccessible*>(QAccessible::queryAccessibleInterface(&pane));
  if (!face || from >= to) return QString();
  if (to - from > ToldBytes) to = pane.Editor().Decoder().BoundaryAtOrAfter(pane.Document(), from + ToldBytes);
  return face->Chars(from, to);
}

// Screen readers hear of each edit as Qt's own text widgets tell it: the
// text removed and inserted, then where the selection and the caret went.
bool TTextPaneWidget::WantsChangeDetails() { return TextPaneReadersListening(); }

void TTextPaneWidget::TextChanging(const TTextChange& change) {
  told_.Pending = false;
  told_.Removed.clear();
  if (!TextPaneReadersListening() || change.Kind == TTextChange::AtTop) return;
  told_.Pending = true;
  told_.From = static_cast<int>(std::min<std::size_t>(TextPaneUnitOffset(*this, change.From), INT32_MAX));
  told_.Removed = TextPaneChars(*this, change.From, change.From + change.Removed);
}

void TTextPaneWidget::NotifyAccessibility(bool textChanged) {
  if (!TextPaneReadersListening()) {
    told_ = {};
    return;
  }
  if (textChanged && told_.InsertedAtTop > 0) {
    QAccessibleTextInsertEvent inserted(this, 0, TextPaneChars(*this, 0, std::min(told_.InsertedAtTop, TextLength())));
    TellTextPaneReaders(inserted);
    told_.InsertedAtTop = 0;
  }
  if (textChanged && told_.Pending) {
    told_.Pending = false;
    const TTextChange& c = lastChange_;
    QString added = TextPaneChars(*this, c.From, std::min(c.From + c.Inserted, TextLength()));
    if (told_.Removed.isEmpty() && !added.isEmpty()) {
      QAccessibleTextInsertEvent event(this, told_.From, added);
      TellTextPaneReaders(event);
    } else if (!told_.Removed.isEmpty() && added.isEmpty()) {
      QAccessibleTextRemoveEvent event(this, told_.From, told_.Removed);
      TellTextPaneReaders(event);
    } else if (!told_.Removed.isEmpty()) {
      QAccessibleTextUpdateEvent event(this, told_.From, told_.Removed, added);
      TellTextPaneReaders(event);
    }
    told_.Removed.clear();
  }
  auto unit = [this](std::size_t pos) { return static_cast<long long>(TextPaneUnitOffset(*this, pos)); };
  long long selStart = unit(SelStart()), selEnd = unit(SelStart() + SelLength());
  if (selStart != told_.SelStart || selEnd != told_.SelEnd) {
    // An empty selection is told as none, once, when the last one goes.
    bool had = told_.SelStart != told_.SelEnd && told_.SelStart >= 0;
    told_.SelStart = selStart;
    told_.SelEnd = selEnd;
    if (selStart != selEnd || had) {
      QAccessibleTextSelectionEvent event(this, static_cast<int>(selStart), static_cast<int>(selEnd));
      TellTextPaneReaders(event);
    }
  }
  long long caret = unit(CaretPos());
  if (caret != told_.Caret || textChanged) {
    told_.Caret = caret;
    // Only the caret shown, in the pane that has the focus, moves for screen
    // readers; the focus coming back tells them where it stands. Orca takes a
    // caret event for the pane having the focus when it has it by the time
    // Orca reads the event: the caret of a load made without the focus, read
    // late, moved Orca to the pane unannounced, and the row the focus came
    // back to went unread.
    if (!focused_) return;
    QAccessibleTextCursorEvent moved(this, static_cast<int>(caret));
    TellTextPaneReaders(moved);
  }
}

}  // namespace vcl
