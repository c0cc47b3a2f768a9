#pragma once
// The text pane's editing rules, apart from any window: the document, the
// caret and its anchor, what keys and clicks do to them, undo steps and the
// clipboard's text. How rows wrap and where a caret stands across a row are
// the view's to say (TEditorView); the clipboard is reached through
// TClipboardPort. Every edit either happens whole or, on an error, leaves the
// text as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/textpane/TextChars.h"
#include "platform/textpane/TextDocument.h"
#include "platform/textpane/TextRow.h"

namespace vcl {

// A change of the text, in positions of the text before it.
struct TTextChange {
  enum TKind { Whole, AtTop, Edit } Kind = Whole;
  std::size_t From = 0;
  std::size_t Removed = 0;
  std::size_t Inserted = 0;
  bool Exact = true;  // false when an undo's range was not worked out (From 0, nothing counted)
};

// What the editor asks of the view that shows it, and what it tells it.
class TEditorView {
 public:
  virtual ~TEditorView() = default;
  virtual TRow RowAt(std::size_t rowStart) = 0;
  virtual std::size_t RowStartOf(TPlace place) = 0;
  virtual bool NextRow(std::size_t rowStart, std::size_t& next) = 0;
  virtual bool PrevRow(std::size_t rowStart, std::size_t& prev) = 0;
  // The caret's distance from its row's left edge, and the place nearest to
  // such a distance on a row.
  virtual double XOf(TPlace place) = 0;
  virtual TPlace PlaceAtX(std::size_t rowStart, double x) = 0;
  virtual void CaretMoved() = 0;
  // Told just before an edit, and whether to work out an undo's range for it
  // (what a screen reader hears needs the text that goes).
  virtual bool WantsChangeDetails() { return false; }
  virtual void TextChanging(const TTextChange&) {}
  virtual void TextChanged(const TTextChange& change) = 0;
  // A refused edit (the text would grow past the pane's capacity).
  virtual void Refused() = 0;
};

// The system clipboard. Its text comes in UTF-16 as the desktop holds it; a
// copy goes on it as UTF-8, the form other programs ask for, written once
// into the buffer that the clipboard keeps and serves from.
class TClipboardPort {
 public:
  virtual ~TClipboardPort() = default;
  virtual std::u16string Text() = 0;
  // `write` fills the `size` bytes it is given.
  virtual void SetUtf8(std::size_t size, const std::function<void(char*)>& write) = 0;
};

enum class TSelect { Move, Extend };

// Keys with a meaning of their own in the pane; Ctrl with a letter arrives
// as the letter.
enum class TEditKey { Left, Right, Up, Down, Home, End, Backspace, Delete, Insert, Return, A, C, V, X, Z };

enum TKeyMods : unsigned { NoMods = 0, Shift = 1, Ctrl = 2, Alt = 4 };

enum class TKeyResult { Done, NotMine };

class TTextEditor {
 public:
  static constexpr std::size_t MaxCapacity = TTextDocument::MaxCapacity;

  TTextEditor();
  void SetView(TEditorView* view) { view_ = view; }
  void SetClipboard(TClipboardPort* clipboard) { clipboard_ = clipboard; }

  // Whole text, already with CR LF line breaks and no NUL. False, and the
  // pane left empty, when it holds more than MaxCapacity bytes.
  bool SetText(TCrLfText text);
  bool SetText(std::string_view bytes);
  // Bytes, then `tail`, put before the first byte; false when the text would
  // grow past MaxCapacity.
  bool InsertAtTop(std::string_view bytes, std::string_view tail);
  // A line and CR LF put at the top as part of a run, which the text takes
  // at EndTopRun (the reversed load's lines: many of them, each by itself).
  // False when the text would grow past MaxCapacity; `line` holds no LF or NUL.
  bool AddLineToTopRun(std::string_view line) {
    if (line.size() > MaxCapacity - 2 || line.size() + 2 > MaxCapacity - doc_.Length() - doc_.TopRunLength())
      return false;
    doc_.AddLineToTopRun(line);
    topRunLast_ = line.size() + 2;
    return true;
  }
  // The text takes the lines of the run, as InsertAtTop would have put them
  // one by one: the caret ends after the last line put.
  void EndTopRun();

  const TTextDocument& Document() const { return doc_; }
  TCharDecoder& Decoder() { return decoder_; }
  const TCharDecoder& Decoder() const { return decoder_; }

  std::size_t SelStart() const { return std::min(anchor_, caret_); }
  std::size_t SelEnd() const { return std::max(anchor_, caret_); }
  std::size_t SelLength() const { return SelEnd() - SelStart(); }
  std::size_t Anchor() const { return anchor_; }
  TPlace Caret() const { return {caret_, caretAtRowEnd_}; }
  std::string SelText() const { return doc_.Read(SelStart(), SelLength()); }
  bool CanUndo() const { return doc_.CanUndo(); }
  bool HasSelection() const { return anchor_ != caret_; }

  // Selection set from outside (a program, a screen reader, an input method).
  void Select(std::size_t anchor, std::size_t caret);
  // The key's whole rule. PageUp and PageDown belong to the view (MoveByRows).
  TKeyResult Key(TEditKey key, unsigned mods);
  // Typed text in UTF-8; control characters are not typed.
  void Type(std::string_view utf8);
  void MoveByRows(int rows, TSelect select);

  // The mouse: a press places the caret (or extends the selection), a double
  // click selects a word, and dragging after either extends the selection,
  // by words after a double click.
  void Press(TPlace place, TSelect select);
  void DoubleClick(std::size_t pos);
  void DragTo(TPlace place);

  void Undo();
  void Cut();
  void Copy();
  void Paste();
  void DeleteSelection();
  void SelectAll();
  // Replaces the selection with code-page bytes as a paste would: line
  // breaks become CR LF, a NUL ends them.
  void ReplaceSelectionWith(std::string_view bytes);

  // The characters the pane shows for the selected bytes, a byte-order mark
  // and U+FFFD for a byte that is no character included.
  std::u16string SelectedChars() const;
  // Line breaks of any kind become CR LF; a NUL ends the text.
  std::string NormalisedPaste(std::string_view bytes) const;

  std::size_t WordLeft(std::size_t pos) const;
  std::size_t WordRight(std::size_t pos) const;
  // The word (with its trailing blanks) or the run of blanks at pos; at a
  // line break or the end, from = to = pos.
  void WordBoundsAt(std::size_t pos, std::size_t& from, std::size_t& to) const;

 private:
  enum class TEditKind { None, Typing, Backspacing, Deleting, Other };
  enum class TDrag { Chars, Words };

  // The one rule for a caret that moves without an edit: the goal column of
  // up and down and the running undo step both end.
  // What a new whole text does to the caret and the view.
  bool TextSet(bool fits);
  void Place(std::size_t anchor, TPlace caret);
  void MoveCaret(TPlace place, TSelect select);
  void ReplaceSelection(std::string_view bytes, TEditKind kind);
  void ReplaceRange(std::size_t from, std::size_t to, std::string_view bytes, TEditKind kind);
  // The document takes the lines of the run gathered so far, and the caret
  // and the view follow, as for lines put at the top one by one.
  void PublishTopRun();
  TRow CaretRow();
  // Hands the selection to `sink` as the clipboard gets it: its characters in
  // UTF-8, with LF line breaks, in runs of bytes.
  template <typename Sink>
  void ForEachClipboardRun(Sink&& sink) const;

  TTextDocument doc_;
  mutable TCharDecoder decoder_;
  TEditorView* view_ = nullptr;
  TClipboardPort* clipboard_ = nullptr;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  bool caretAtRowEnd_ = false;
  double goalX_ = -1;
  TEditKind lastEdit_ = TEditKind::None;
  std::size_t topRunLast_ = 0;  // the bytes of the run's last line, with its CR LF
  std::size_t lastEditPos_ = 0;
  TDrag drag_ = TDrag::Chars;
  std::size_t wordFrom_ = 0, wordTo_ = 0;  // the word double-clicked
};

}  // namespace vcl
