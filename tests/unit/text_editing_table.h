/*
 * Supplies editing scenarios as plain data, so that different runners can share one set of
 * expectations. The short builder functions each fill a TAction with the fields its kind uses, and
 * EditingActionTable strings these into rows of start state, actions in order, and end state.
 * Positions are byte offsets into UTF-8 text whose line ends are the two bytes CR LF, so a step
 * over "é" or over a line end moves the caret by two, not one.
 */
#pragma once
// The editing-action table: each row starts from a text and a selection,
// presses keys, types or clicks, and names the text and selection that must
// be left. The editor runs it over rows that are the lines themselves; the
// window tests run it again through the real pane's keyboard and mouse.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/textpane/TextEditor.h"

namespace velmora_test {

// Kind decides which of the other fields carry meaning. The builders below fill this aggregate by
// position, so the order of the fields must stay as it is or their arguments land in the wrong
// ones.
struct TAction {
  enum TKind { Key, Type, Click, ShiftClick, DoubleClick, Drag, DoubleClickDrag } Kind;
  vcl::TEditKey Pressed = vcl::TEditKey::Left;  // Key: the key
  unsigned Mods = vcl::NoMods;
  // Borrowed, not copied: the characters must outlive the action. The table passes string
  // literals, which last as long as the program.
  const char* Text = "";   // Type: UTF-8 typed text
  std::size_t Pos = 0;     // Click kinds: the document position
  std::size_t To = 0;      // Drag kinds: where the drag ends
};

inline TAction K(vcl::TEditKey key, unsigned mods = vcl::NoMods) { return {TAction::Key, key, mods}; }
inline TAction T(const char* text) { return {TAction::Type, vcl::TEditKey::Left, vcl::NoMods, text}; }
inline TAction C(std::size_t pos) { return {TAction::Click, vcl::TEditKey::Left, vcl::NoMods, "", pos}; }
// Carries only the new caret position; the anchor comes from the selection already there, so SC(7)
// on a caret at 1 gives anchor 1, caret 7.
inline TAction SC(std::size_t pos) { return {TAction::ShiftClick, vcl::TEditKey::Left, vcl::NoMods, "", pos}; }
inline TAction DC(std::size_t pos) { return {TAction::DoubleClick, vcl::TEditKey::Left, vcl::NoMods, "", pos}; }
// The order of the two positions matters: from becomes the anchor and to the caret, so D(7, 2)
// leaves a selection that runs backwards.
inline TAction D(std::size_t from, std::size_t to) {
  return {TAction::Drag, vcl::TEditKey::Left, vcl::NoMods, "", from, to};
}
// Both ends widen to whole words, so the selection left is usually larger than from and to: DCD(5,
// 9) on "foo bar baz qux" gives 4 to 12, the space after "baz" included.
inline TAction DCD(std::size_t from, std::size_t to) {
  return {TAction::DoubleClickDrag, vcl::TEditKey::Left, vcl::NoMods, "", from, to};
}

struct TEditCase {
  const char* Name;
  std::string Text;         // the pane's text before
  // Equal anchor and caret mean no selection. The anchor may lie after the caret, as in
  // DeleteSelection with 3 and 1, and the direction is part of what a row expects.
  std::size_t Anchor;       // selection before: anchor and caret
  std::size_t Caret;
  std::vector<TAction> Actions;
  std::string After;        // the text after
  std::size_t AfterAnchor;  // selection after
  std::size_t AfterCaret;
};

// Inline, so that several test sources can include this header without defining the function
// twice. Each call builds a fresh vector, which a caller may keep or change without affecting
// another.
inline std::vector<TEditCase> EditingActionTable() {
  using vcl::TEditKey;
  const unsigned Shift = vcl::Shift, Ctrl = vcl::Ctrl, CtrlShift = vcl::Ctrl | vcl::Shift, Alt = vcl::Alt;
  // Some rows rest on state kept between actions. In DownThroughShortLine the lines start at 0, 5
  // and 7: from column 2 the first Down stops at 5 on the empty line, and the second reaches 7 + 2
  // = 9 because the wanted column is remembered. In UndoOnlyLastStep the Left between "c" and "d"
  // splits the typing into two steps, so undo takes back "d" alone. In
  // DoubleClickDragBackwardByWords the anchor moves to 12, the far end of the first word, to keep
  // that word selected. Literals are split after a hex escape where the next letter would be read
  // as another hex digit.
  return {
      // typing
      {"TypeAtStart", "abc", 0, 0, {T("x")}, "xabc", 1, 1},
      {"TypeReplacesSelection", "abc", 0, 2, {T("z")}, "zc", 1, 1},
      {"TypeMultiByte", "ab", 1, 1, {T("é")}, "a\xC3\xA9" "b", 3, 3},
      {"EnterInsertsCrLf", "ab", 1, 1, {K(TEditKey::Return)}, "a\r\nb", 3, 3},
      // deleting
      {"Backspace", "abc", 3, 3, {K(TEditKey::Backspace)}, "ab", 2, 2},
      {"BackspaceTakesCrLfWhole", "a\r\nb", 3, 3, {K(TEditKey::Backspace)}, "ab", 1, 1},
      {"BackspaceTakesCharacterWhole", "a\xC3\xA9", 3, 3, {K(TEditKey::Backspace)}, "a", 1, 1},
      {"BackspaceAtStart", "ab", 0, 0, {K(TEditKey::Backspace)}, "ab", 0, 0},
      {"DeleteTakesCrLfWhole", "a\r\nb", 1, 1, {K(TEditKey::Delete)}, "ab", 1, 1},
      {"DeleteSelection", "abcd", 3, 1, {K(TEditKey::Delete)}, "ad", 1, 1},
      {"DeleteAtEnd", "ab", 2, 2, {K(TEditKey::Delete)}, "ab", 2, 2},
      // caret movement
      {"LeftOverCrLf", "a\r\nb", 3, 3, {K(TEditKey::Left)}, "a\r\nb", 1, 1},
      {"RightOverCrLf", "a\r\nb", 1, 1, {K(TEditKey::Right)}, "a\r\nb", 3, 3},
      {"RightOverMultiByte", "\xC3\xA9x", 0, 0, {K(TEditKey::Right)}, "\xC3\xA9x", 2, 2},
      {"ShiftRightSelects", "abc", 0, 0, {K(TEditKey::Right, Shift), K(TEditKey::Right, Shift)}, "abc", 0, 2},
      {"LeftCollapsesToStart", "abc", 1, 3, {K(TEditKey::Left)}, "abc", 1, 1},
      {"RightCollapsesToEnd", "abc", 2, 0, {K(TEditKey::Right)}, "abc", 2, 2},
      {"CtrlRightByWords", "foo bar baz", 0, 0, {K(TEditKey::Right, Ctrl)}, "foo bar baz", 4, 4},
      {"CtrlRightTwice", "foo bar baz", 0, 0, {K(TEditKey::Right, Ctrl), K(TEditKey::Right, Ctrl)},
       "foo bar baz", 8, 8},
      {"CtrlRightAtLineEnd", "ab\r\ncd", 2, 2, {K(TEditKey::Right, Ctrl)}, "ab\r\ncd", 4, 4},
      {"CtrlLeftByWords", "foo bar baz", 11, 11, {K(TEditKey::Left, Ctrl)}, "foo bar baz", 8, 8},
      {"CtrlLeftFromSpaces", "foo bar  ", 9, 9, {K(TEditKey::Left, Ctrl)}, "foo bar  ", 4, 4},
      {"CtrlLeftAtLineStart", "ab\r\ncd", 4, 4, {K(TEditKey::Left, Ctrl)}, "ab\r\ncd", 2, 2},
      {"CtrlShiftLeftSelectsWord", "foo bar", 7, 7, {K(TEditKey::Left, CtrlShift)}, "foo bar", 7, 4},
      {"End", "abc\r\ndef", 5, 5, {K(TEditKey::End)}, "abc\r\ndef", 8, 8},
      {"Home", "abc\r\ndef", 7, 7, {K(TEditKey::Home)}, "abc\r\ndef", 5, 5},
      {"ShiftHome", "abc\r\ndef", 7, 7, {K(TEditKey::Home, Shift)}, "abc\r\ndef", 7, 5},
      {"CtrlEndToEmptyLastLine", "ab\r\n", 0, 0, {K(TEditKey::End, Ctrl)}, "ab\r\n", 4, 4},
      {"CtrlShiftEnd", "abc\r\ndef", 5, 5, {K(TEditKey::End, CtrlShift)}, "abc\r\ndef", 5, 8},
      {"CtrlShiftHome", "abc\r\ndef", 5, 5, {K(TEditKey::Home, CtrlShift)}, "abc\r\ndef", 5, 0},
      {"UpKeepsColumn", "abc\r\ndef", 6, 6, {K(TEditKey::Up)}, "abc\r\ndef", 1, 1},
      {"DownKeepsColumn", "abc\r\ndef", 2, 2, {K(TEditKey::Down)}, "abc\r\ndef", 7, 7},
      {"DownOnLastLineStays", "abc\r\ndef", 6, 6, {K(TEditKey::Down)}, "abc\r\ndef", 6, 6},
      {"DownThroughShortLine", "abc\r\n\r\ndef", 2, 2, {K(TEditKey::Down), K(TEditKey::Down)}, "abc\r\n\r\ndef", 9, 9},
      {"ShiftDownSelects", "abc\r\ndef", 1, 1, {K(TEditKey::Down, Shift)}, "abc\r\ndef", 1, 6},
      {"EndThenTypeOnEmptyLastLine", "ab\r\n", 0, 0, {K(TEditKey::End, Ctrl), T("c")}, "ab\r\nc", 5, 5},
      // whole text, undo
      {"CtrlASelectsAll", "ab\r\ncd", 1, 1, {K(TEditKey::A, Ctrl)}, "ab\r\ncd", 0, 6},
      {"UndoTyping", "abc", 3, 3, {T("xy"), K(TEditKey::Z, Ctrl)}, "abc", 3, 3},
      {"UndoTwiceRedoes", "abc", 3, 3, {T("xy"), K(TEditKey::Z, Ctrl), K(TEditKey::Z, Ctrl)}, "abcxy", 5, 5},
      {"UndoBackspaceRun", "abc", 3, 3, {K(TEditKey::Backspace), K(TEditKey::Backspace), K(TEditKey::Z, Ctrl)},
       "abc", 3, 3},
      {"UndoDeletedSelection", "abcd", 1, 3, {K(TEditKey::Delete), K(TEditKey::Z, Ctrl)}, "abcd", 1, 3},
      {"AltBackspaceUndoes", "ab", 2, 2, {T("c"), K(TEditKey::Backspace, Alt)}, "ab", 2, 2},
      {"UndoOnlyLastStep", "ab", 2, 2, {T("c"), K(TEditKey::Left), T("d"), K(TEditKey::Z, Ctrl)}, "abc", 2, 2},
      // mouse
      {"ClickPlacesCaret", "abc\r\ndef", 0, 0, {C(6)}, "abc\r\ndef", 6, 6},
      {"ClickDropsSelection", "abc\r\ndef", 0, 3, {C(1)}, "abc\r\ndef", 1, 1},
      {"ShiftClickSelects", "abc\r\ndef", 1, 1, {SC(7)}, "abc\r\ndef", 1, 7},
      {"DoubleClickSelectsWordAndSpace", "foo bar baz", 0, 0, {DC(5)}, "foo bar baz", 4, 8},
      {"DoubleClickOnLastWord", "foo bar", 0, 0, {DC(5)}, "foo bar", 4, 7},
      {"DragSelects", "abc\r\ndef", 0, 0, {D(1, 6)}, "abc\r\ndef", 1, 6},
      {"DragBackwards", "abc\r\ndef", 0, 0, {D(7, 2)}, "abc\r\ndef", 7, 2},
      // a drag after a double-click selects whole words, keeping the first
      {"DoubleClickDragForwardByWords", "foo bar baz qux", 0, 0, {DCD(5, 9)}, "foo bar baz qux", 4, 12},
      {"DoubleClickDragBackwardByWords", "foo bar baz qux", 0, 0, {DCD(9, 1)}, "foo bar baz qux", 12, 0},
      {"DoubleClickDragWithinTheWord", "foo bar baz", 0, 0, {DCD(5, 6)}, "foo bar baz", 4, 8},
      {"DoubleClickDragOntoNextLine", "foo bar\r\nbaz qux", 0, 0, {DCD(1, 10)}, "foo bar\r\nbaz qux", 0, 13},
  };
}

}  // namespace velmora_test
