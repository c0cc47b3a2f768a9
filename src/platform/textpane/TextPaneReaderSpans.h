#pragma once
// The pieces of the pane's text that a screen reader reads by: a character
// (what the caret steps over), a word (what Ctrl+arrows step over, with its
// trailing blanks), a sentence, a line, which for a screen reader is a row of
// the pane as Qt's own text widgets give their rows, and a paragraph, which
// is a line of the text. Each is found from the bytes near the position asked
// about, never from the whole text: a text may run to hundreds of megabytes.
#include <QAccessible>
#include <cstddef>

#include "platform/textpane/TextRow.h"

namespace vcl {

class TTextPaneWidget;

// Bytes [From, To) of the document; From == To for an empty piece (an empty
// line's row, sentence or paragraph; a character or word at the text's end).
struct TSpan {
  std::size_t From = 0;
  std::size_t To = 0;
};

// A piece longer than this (a word without blanks over megabytes, a
// paragraph that is one huge line) is read this many bytes around the place.
constexpr std::size_t ReaderSpanLimit = 65536;

// The piece of the kind that holds the place. Where a wrapped row ends is
// where the next row starts; the place's AtRowEnd says which row it means.
TSpan ReaderSpanAt(TTextPaneWidget& pane, TPlace place, QAccessible::TextBoundaryType kind);
// The piece of the kind just before `span` (the one ReaderSpanAt gave), and
// just after it; false when there is none.
bool ReaderSpanBefore(TTextPaneWidget& pane, TSpan span, QAccessible::TextBoundaryType kind, TSpan& before);
bool ReaderSpanAfter(TTextPaneWidget& pane, TSpan span, QAccessible::TextBoundaryType kind, TSpan& after);

}  // namespace vcl
