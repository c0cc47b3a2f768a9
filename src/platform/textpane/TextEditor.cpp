/*
 * Turns keys, mouse presses and clipboard text into caret moves and byte-range edits of one
 * document, and tells an optional view of the result. Typing, deleting and pasting end in
 * ReplaceRange, which checks capacity, announces the change, alters the document and then places
 * the caret. Whole-text loads, lines put at the top and Undo alter the document on paths of their
 * own, but finish through Place too. Place clamps caret and anchor and drops both the up/down goal
 * and the running undo step, so code that must keep either sets it again afterwards.
 */
#include "platform/textpane/TextEditor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/encoding/ByteScan.h"
#include "platform/encoding/CodePage.h"
#include "platform/encoding/CrLfText.h"
#include "platform/encoding/Utf8.h"
#include "platform/textpane/TextClusters.h"

namespace vcl {

namespace {

// These look at single bytes. In UTF-8 each byte of a multi-byte character is 0x80 or more, so
// such a character, a Unicode space included, counts as part of a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
// The edit field's words are separated by blanks and line breaks only.
bool IsWord(char c) { return !IsBlank(c) && !IsBreak(c); }

// The first position at or after pos whose byte fails `keep`.
template <typename Keep>
std::size_t SkipForward(const TTextDocument& doc, std::size_t pos, Keep keep) {
  // Goes chunk by chunk; a chunk passed whole leads on to the next, and one left early holds the
  // answer. ChunkAt must give at least one byte before the end, or pos would stand still.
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
  // The mirror of SkipForward: the chunk ends at pos, so the bytes kept at its tail, chunk.size()
  // - i of them, are what pos goes back by.
  while (pos > 0) {
    std::string_view chunk = doc.ChunkBefore(pos);
    std::size_t i = chunk.size();
    while (i > 0 && keep(chunk[i - 1])) --i;
    pos -= chunk.size() - i;
    if (i > 0) break;
  }
  return pos;
}

// UTF-16 from the clipboard as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // A first guess of one and a half bytes per unit; append grows the string where the text needs
  // more.
  out.reserve(text.size() + text.size() / 2);
  char encoded[4];
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // A surrogate pair carries ten bits in each half: D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600. The low half is consumed here, so the loop does not meet it again as a
      // lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    out.append(encoded, EncodeUtf8(c, encoded));
  }
  return out;
}

}  // namespace

TTextEditor::TTextEditor() { decoder_.Refresh(); }

bool TTextEditor::SetText(TCrLfText text) {
  // Worked out before the text is moved into the document; TextSet needs the answer after that.
  const bool fits = text.Bytes.Size() <= MaxCapacity;
  // The view hears of the change while the old text is still in place. A text too long is
  // announced with nothing inserted, since the document is then cleared.
  if (view_) view_->TextChanging({TTextChange::Whole, 0, doc_.Length(), fits ? text.Bytes.Size() : 0});
  if (fits)
    doc_.SetText(std::move(text));
  else
    doc_.Clear();
  return TextSet(fits);
}

bool TTextEditor::SetText(std::string_view bytes) {
  const bool fits = bytes.size() <= MaxCapacity;
  if (view_) view_->TextChanging({TTextChange::Whole, 0, doc_.Length(), fits ? bytes.size() : 0});
  if (fits)
    doc_.SetText(bytes);
  else
    doc_.Clear();
  return TextSet(fits);
}

// Runs once the document holds its new text, because Place clamps to the new length and the view
// is given that length as inserted.
bool TTextEditor::TextSet(bool fits) {
  Place(0, {0, false});
  if (view_) view_->TextChanged({TTextChange::Whole, 0, 0, doc_.Length()});
  return fits;
}

bool TTextEditor::InsertAtTop(std::string_view bytes, std::string_view tail) {
  PublishTopRun();  // the lines put before these go first
  // The length compared below already counts the run just published. Testing bytes against
  // MaxCapacity first, then the sum against the room left, avoids adding to the document's length.
  std::size_t size = bytes.size() + tail.size();
  if (bytes.size() > MaxCapacity || size > MaxCapacity - doc_.Length()) return false;
  if (size == 0) return true;
  doc_.InsertAtTop(bytes, tail);
  // As the edit field's own replace of an empty selection at the start: the
  // caret ends after the inserted bytes.
  Place(size, {size, false});
  if (view_) view_->TextChanged({TTextChange::AtTop, 0, 0, size});
  return true;
}

// With no lines waiting, the caret and the view are left alone, but the document is still told
// that the run is over.
void TTextEditor::EndTopRun() {
  PublishTopRun();
  doc_.EndTopRun();
}

// Lines put at the top one by one end up in reverse order, so the last one put is first in the
// text. After "ab" and then "cde" the text starts "cde", CR LF, "ab", CR LF: topRunLast_ is 5,
// where the caret goes, while the view is told of all 9 bytes. The document must take the lines
// before Place clamps to its length.
void TTextEditor::PublishTopRun() {
  const std::size_t size = doc_.TopRunLength();
  if (size == 0) return;
  doc_.PublishTopRun();
  Place(topRunLast_, {topRunLast_, false});
  if (view_) view_->TextChanged({TTextChange::AtTop, 0, 0, size});
}

// Does not tell the view; callers follow it with CaretMoved or TextChanged. Positions past the end
// are pulled back to it, so outside callers may pass any offset.
void TTextEditor::Place(std::size_t anchor, TPlace caret) {
  caret_ = std::min(caret.Pos, doc_.Length());
  anchor_ = std::min(anchor, doc_.Length());
  caretAtRowEnd_ = caret.AtRowEnd;
  goalX_ = -1;
  lastEdit_ = TEditKind::None;
}

void TTextEditor::Select(std::size_t anchor, std::size_t caret) {
  Place(anchor, {caret, false});
  if (view_) view_->CaretMoved();
}

void TTextEditor::MoveCaret(TPlace place, TSelect select) {
  Place(select == TSelect::Move ? place.Pos : anchor_, place);
  if (view_) view_->CaretMoved();
}

// Needs a view: the caller checks view_ first.
TRow TTextEditor::CaretRow() { return view_->RowAt(view_->RowStartOf(Caret())); }

// Moves as many rows as there are, up to count, and does nothing if there is no row to go to. The
// goal is the x the first vertical move started from, so passing through a short row does not lose
// the column.
void TTextEditor::MoveByRows(int count, TSelect select) {
  if (!view_) return;
  double goal = goalX_ >= 0 ? goalX_ : view_->XOf(Caret());
  std::size_t row = view_->RowStartOf(Caret());
  std::size_t start = row;
  for (; count > 0; --count)
    if (!view_->NextRow(row, row)) break;
  for (; count < 0; ++count)
    if (!view_->PrevRow(row, row)) break;
  if (row == start) return;
  MoveCaret(view_->PlaceAtX(row, goal), select);
  // MoveCaret has just cleared the goal through Place, so it is put back for the next vertical
  // move.
  goalX_ = goal;
}

TKeyResult TTextEditor::Key(TEditKey key, unsigned mods) {
  // The code page in force now, for the character and word moves below.
  decoder_.Refresh();
  bool shift = mods & Shift, ctrl = mods & Ctrl, alt = mods & Alt;
  TSelect select = shift ? TSelect::Extend : TSelect::Move;
  bool selected = HasSelection();
  switch (key) {
    // Without Shift or Ctrl, Left and Right on a selection only collapse it to its near edge; with
    // either, they step from the caret.
    case TEditKey::Left:
      if (selected && !shift && !ctrl)
        MoveCaret({SelStart()}, select);
      else
        MoveCaret({ctrl ? WordLeft(caret_) : PrevClusterPos(doc_, decoder_, caret_)}, select);
      return TKeyResult::Done;
    case TEditKey::Right:
      if (selected && !shift && !ctrl)
        MoveCaret({SelEnd()}, select);
      else
        MoveCaret({ctrl ? WordRight(caret_) : NextClusterPos(doc_, decoder_, caret_)}, select);
      return TKeyResult::Done;
    case TEditKey::Up: MoveByRows(-1, select); return TKeyResult::Done;
    case TEditKey::Down: MoveByRows(1, select); return TKeyResult::Done;
    case TEditKey::Home:
      if (ctrl)
        MoveCaret({0}, select);
      else if (view_)
        MoveCaret({view_->RowStartOf(Caret())}, select);
      return TKeyResult::Done;
    case TEditKey::End:
      if (ctrl) {
        MoveCaret({doc_.Length()}, select);
      } else if (view_) {
        TRow row = CaretRow();
        // On a wrapped row the end is also the start of the next row. The flag keeps the caret on
        // this one; at the end of a whole line there is no such doubt and it stays false.
        MoveCaret({row.End, row.End < row.LineEnd}, select);
      }
      return TKeyResult::Done;
    case TEditKey::Backspace:
      if (alt)
        Undo();
      else if (selected)
        ReplaceSelection({}, TEditKind::Other);
      else  // one character back, as Qt's text widgets take it: an accent goes alone
        ReplaceRange(decoder_.PrevCharPos(doc_, caret_), caret_, {}, TEditKind::Backspacing);
      return TKeyResult::Done;
    case TEditKey::Delete:
      if (shift && !ctrl)
        Cut();
      else if (selected)
        ReplaceSelection({}, TEditKind::Other);
      else
        ReplaceRange(caret_, NextClusterPos(doc_, decoder_, caret_), {}, TEditKind::Deleting);
      return TKeyResult::Done;
    case TEditKey::Insert:
      if (ctrl && !shift)
        Copy();
      else if (shift && !ctrl)
        Paste();
      return TKeyResult::Done;
    case TEditKey::Return:
      // Return with Ctrl or Alt is taken but inserts nothing.
      if (!ctrl && !alt) ReplaceSelection("\r\n", TEditKind::Other);
      return TKeyResult::Done;
    default: break;
  }
  // The letters are commands only with Ctrl; without it they are typed.
  if (!ctrl || alt) return TKeyResult::NotMine;
  switch (key) {
    case TEditKey::A: SelectAll(); break;
    case TEditKey::C: Copy(); break;
    case TEditKey::X: Cut(); break;
    case TEditKey::V: Paste(); break;
    case TEditKey::Z: Undo(); break;
    default: return TKeyResult::NotMine;
  }
  return TKeyResult::Done;
}

void TTextEditor::Type(std::string_view utf8) {
  if (utf8.empty()) return;
  // One control character drops the whole string, not just itself. Bytes of multi-byte UTF-8
  // characters are 0x80 or more and never match.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return;
  ReplaceSelection(Utf8ToAnsi(utf8), TEditKind::Typing);
}

void TTextEditor::Press(TPlace place, TSelect select) {
  drag_ = TDrag::Chars;
  MoveCaret(place, select);
}

void TTextEditor::DoubleClick(std::size_t pos) {
  std::size_t from, to;
  WordBoundsAt(pos, from, to);
  // Kept for DragTo, which grows the selection around this word until the next Press goes back to
  // dragging by characters.
  wordFrom_ = from;
  wordTo_ = to;
  drag_ = TDrag::Words;
  Place(from, {to, false});
  if (view_) view_->CaretMoved();
}

void TTextEditor::DragTo(TPlace place) {
  if (drag_ == TDrag::Chars) {
    MoveCaret(place, TSelect::Extend);
    return;
  }
  // After a double-click the selection grows by whole words, keeping the
  // word first clicked.
  std::size_t from, to;
  WordBoundsAt(place.Pos, from, to);
  // The anchor switches sides so that the clicked word stays selected. With 10 to 15 clicked, a
  // drag into a word at 20 to 25 gives anchor 10 and caret 25; one into a word at 0 to 5 gives
  // anchor 15 and caret 0.
  if (place.Pos >= wordFrom_)
    Place(wordFrom_, {std::max(to, wordTo_), false});
  else
    Place(wordTo_, {from, false});
  if (view_) view_->CaretMoved();
}

// Stops at the start of the next word, past the blanks: in "ab  cd" it goes from 0 to 4. A line
// break is a stop of its own, stepped over only when pos is already on it. The decoder is used as
// last refreshed.
std::size_t TTextEditor::WordRight(std::size_t pos) const {
  if (pos >= doc_.Length()) return doc_.Length();
  if (IsBreak(doc_.ByteAt(pos))) return decoder_.NextCharPos(doc_, pos);
  pos = SkipForward(doc_, pos, IsWord);
  return SkipForward(doc_, pos, IsBlank);
}

std::size_t TTextEditor::WordLeft(std::size_t pos) const {
  if (pos == 0) return 0;
  std::size_t at = SkipBackward(doc_, pos, IsBlank);
  // Blanks that open a line lead back to the line's start first; only from there does the next
  // step cross the break.
  if (at > 0 && IsBreak(doc_.ByteAt(at - 1))) return at == pos ? decoder_.PrevCharPos(doc_, pos) : at;
  return SkipBackward(doc_, at, IsWord);
}

void TTextEditor::WordBoundsAt(std::size_t pos, std::size_t& from, std::size_t& to) const {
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

void TTextEditor::ReplaceSelection(std::string_view bytes, TEditKind kind) {
  ReplaceRange(SelStart(), SelEnd(), bytes, kind);
}

void TTextEditor::ReplaceRange(std::size_t from, std::size_t to, std::string_view bytes, TEditKind kind) {
  // An edit of nothing is dropped here, before the view hears of it or the running undo step ends.
  if (from == to && bytes.empty()) return;
  // The bytes going away make room for those coming in: a full document with 10 bytes selected
  // still takes 10. A refusal leaves text, selection and undo state untouched.
  if (bytes.size() > MaxCapacity - (doc_.Length() - (to - from))) {
    if (view_) view_->Refused();
    return;
  }
  // A run of typing (or of deleting) in one place is one step to undo.
  bool continues = kind == lastEdit_ && ((kind == TEditKind::Typing && from == lastEditPos_ && to == from) ||
                                         (kind == TEditKind::Backspacing && to == lastEditPos_) ||
                                         (kind == TEditKind::Deleting && from == lastEditPos_));
  if (view_) view_->TextChanging({TTextChange::Edit, from, to - from, bytes.size()});
  // Typing one byte at 5 leaves lastEditPos_ at 6, so typing at 6 joins the step. A Backspace
  // joins when its range ends at the last position, a Delete when it starts there. A new step is
  // given the selection as it stands before Place moves it.
  if (continues)
    doc_.Replace(from, to - from, bytes);
  else
    doc_.ReplaceAsNewStep(from, to - from, bytes, anchor_, caret_);
  // Nothing below allocates: an edit that failed has changed nothing.
  Place(from + bytes.size(), {from + bytes.size(), false});
  // Set after Place, which clears lastEdit_; set earlier, no edit could ever join the one before.
  lastEdit_ = kind;
  lastEditPos_ = caret_;
  if (view_) view_->TextChanged({TTextChange::Edit, from, to - from, bytes.size()});
}

void TTextEditor::Undo() {
  std::size_t anchor = anchor_, caret = caret_;
  TTextChange change{TTextChange::Edit, 0, 0, 0, false};
  // The range is worked out only for a view that asks, and announced before the undo, while the
  // text about to go can still be read. Otherwise the change goes out with Exact false.
  if (view_ && view_->WantsChangeDetails() && doc_.UndoChange(change.From, change.Removed, change.Inserted)) {
    change.Exact = true;
    view_->TextChanging(change);
  }
  if (!doc_.Undo(anchor, caret)) return;
  // Place also ends the running step, so typing after an undo starts a new one.
  Place(anchor, {caret, false});
  if (view_) view_->TextChanged(change);
}

std::u16string TTextEditor::SelectedChars() const {
  std::u16string text;
  std::vector<std::uint32_t> offsets;
  decoder_.Refresh();
  decoder_.Decode(SelText(), text, offsets);
  return text;
}

// Bytes that are already right for the clipboard gather in a run, handed over in one piece when
// something must be dropped or converted, or the window ends. The pieces point into the window or
// a local buffer, so the sink must use them before it returns.
template <typename Sink>
void TTextEditor::ForEachClipboardRun(Sink&& sink) const {
  decoder_.Refresh();
  const bool utf8 = decoder_.Kind() == TCodePageKind::Utf8;
  const bool asciiSame = decoder_.AsciiIsAscii();
  // The selection is read a window at a time, never copied whole.
  constexpr std::size_t Window = std::size_t{64} << 10;
  std::string window;
  window.reserve(Window);
  const std::size_t to = SelEnd();
  std::size_t pos = SelStart();
  while (pos < to) {
    window.clear();
    doc_.ReadInto(pos, std::min(Window, to - pos), window);
    const auto* p = reinterpret_cast<const unsigned char*>(window.data());
    const std::size_t n = window.size();
    // A character that starts in the window's last four bytes may run on past
    // it, and a CR there needs the byte after it: they begin the next window.
    const std::size_t stop = pos + n == to ? n : n - 4;
    std::size_t i = 0;
    std::size_t run = 0;  // the bytes from here to i stand for themselves
    while (i < stop) {
      const unsigned char b = p[i];
      if (b == '\r' && i + 1 < n && p[i + 1] == '\n') {
        // The clipboard of this desktop takes LF line breaks.
        sink(window.data() + run, i - run);
        // The new run starts at the LF, which drops the CR: "ab", CR LF, "cd" reaches the sink as
        // "ab" and then LF with "cd".
        run = ++i;
        continue;
      }
      // Jumps over plain ASCII to the next CR or non-ASCII byte. The search starts one byte on, so
      // a CR with no LF after it passes through as itself.
      if (b < 0x80 && asciiSame) {
        const char* runEnd = bytescan::FindByteOrNonAscii(window.data() + i + 1, window.data() + stop, '\r');
        i = static_cast<std::size_t>(runEnd - window.data());
        continue;
      }
      const std::size_t length = decoder_.CharLength(p + i, n - i);
      if (utf8 && length > 1) {  // a valid sequence is its own UTF-8
        i += length;
        continue;
      }
      // Any other character is converted by itself: the run before it goes out first to keep the
      // order, and a new run starts after it.
      sink(window.data() + run, i - run);
      char encoded[4];
      sink(encoded, EncodeUtf8(decoder_.CharCode(p + i, length), encoded));
      i += length;
      run = i;
    }
    sink(window.data() + run, i - run);
    // Advances by what was consumed, not by what was read. With a 65536-byte window, stop is
    // 65532; a three-byte character starting at 65531 ends at 65534, and the next window begins
    // there.
    pos += i;
  }
}

void TTextEditor::Copy() {
  if (!HasSelection() || !clipboard_) return;
  // Measured first, so the clipboard's buffer is made once at its size.
  std::size_t size = 0;
  ForEachClipboardRun([&size](const char*, std::size_t count) { size += count; });
  clipboard_->SetUtf8(size, [this, size](char* out) {
    std::size_t left = size;  // the second walk gives what the first counted; never more
    ForEachClipboardRun([&out, &left](const char* bytes, std::size_t count) {
      count = std::min(count, left);
      if (count != 0) std::memcpy(out, bytes, count);
      out += count;
      left -= count;
    });
  });
}

void TTextEditor::Cut() {
  if (!HasSelection()) return;
  // Copied before the removal, which collapses the selection.
  Copy();
  ReplaceSelection({}, TEditKind::Other);
}

void TTextEditor::Paste() {
  if (!clipboard_) return;
  std::u16string text = clipboard_->Text();
  if (text.empty()) return;
  // Line breaks are normalised last, on code-page bytes, because the lead-byte rule depends on the
  // code page.
  ReplaceSelection(NormalisedPaste(Utf8ToAnsi(Utf16ToUtf8(text))), TEditKind::Other);
}

void TTextEditor::ReplaceSelectionWith(std::string_view bytes) {
  ReplaceSelection(NormalisedPaste(bytes), TEditKind::Other);
}

void TTextEditor::DeleteSelection() { ReplaceSelection({}, TEditKind::Other); }

void TTextEditor::SelectAll() {
  Place(0, {doc_.Length(), false});
  if (view_) view_->CaretMoved();
}

std::string TTextEditor::NormalisedPaste(std::string_view bytes) const {
  decoder_.Refresh();
  // A character of two bytes never ends in a line break: a lead byte before
  // one stands alone.
  const TLeadByteRule leads =
      decoder_.Kind() == TCodePageKind::DoubleByte ? TLeadByteRule::TakesNoBreak : TLeadByteRule::NoLeadBytes;
  return NormaliseLineBreaks(bytes, leads, TNulRule::EndsText);
}

}  // namespace vcl
