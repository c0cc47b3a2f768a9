#include "platform/textpane/TextPaneReaderSpans.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/textpane/TextClusters.h"
#include "platform/textpane/TextPaneWidget.h"

namespace vcl {

namespace {

// The span cut to ReaderSpanLimit bytes around pos, where characters start.
TSpan Around(const TTextDocument& doc, const TCharDecoder& decoder, TSpan span, std::size_t pos) {
  constexpr std::size_t half = ReaderSpanLimit / 2;
  pos = std::clamp(pos, span.From, span.To);
  if (span.To - span.From <= ReaderSpanLimit) return span;
  if (pos - span.From > half) span.From = std::min(pos, decoder.BoundaryAtOrAfter(doc, pos - half));
  if (span.To - pos > half) span.To = std::max(pos, decoder.BoundaryAtOrAfter(doc, pos + half));
  return span;
}

// The line of the text that holds pos, without its line break (a position
// inside the CR LF belongs to the line it ends).
TSpan LineAround(const TTextDocument& doc, const TCharDecoder& decoder, std::size_t pos) {
  std::size_t line = doc.LineOfPos(pos);
  return Around(doc, decoder, {doc.LineStart(line), doc.LineEnd(line)}, pos);
}

// Sentences as Unicode's rules find them, within the line: the one holding
// pos, or at the line's end the last one.
TSpan SentenceAt(const TTextDocument& doc, TCharDecoder& decoder, std::size_t pos) {
  TSpan line = LineAround(doc, decoder, pos);
  if (line.From == line.To) return line;
  std::u16string units;
  std::vector<std::uint32_t> offsets;
  decoder.Decode(doc.Read(line.From, line.To - line.From), units, offsets);
  QString text(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
  const auto rel = static_cast<std::uint32_t>(std::clamp(pos, line.From, line.To) - line.From);
  auto unit = static_cast<qsizetype>(std::lower_bound(offsets.begin(), offsets.end(), rel) - offsets.begin());
  unit = std::min(unit, text.size() - 1);
  QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, text);
  sentences.setPosition(unit);
  qsizetype from = sentences.isAtBoundary() ? unit : sentences.toPreviousBoundary();
  sentences.setPosition(unit);
  qsizetype to = sentences.toNextBoundary();
  if (from < 0) from = 0;
  if (to < 0 || to > text.size()) to = text.size();
  return {line.From + offsets[static_cast<std::size_t>(from)], line.From + offsets[static_cast<std::size_t>(to)]};
}

// The word as Ctrl+Right steps over it: its letters and the blanks after
// them; a line break is a word of its own.
TSpan WordAt(const TTextEditor& editor, std::size_t pos) {
  std::size_t to = editor.WordRight(pos);
  std::size_t from = std::min(pos, editor.WordLeft(to));
  return Around(editor.Document(), editor.Decoder(), {from, to}, pos);
}

}  // namespace

TSpan ReaderSpanAt(TTextPaneWidget& pane, TPlace place, QAccessible::TextBoundaryType kind) {
  TTextEditor& editor = pane.Editor();
  TCharDecoder& decoder = editor.Decoder();
  decoder.Refresh();
  const TTextDocument& doc = pane.Document();
  const std::size_t pos = std::min(place.Pos, doc.Length());
  switch (kind) {
    case QAccessible::CharBoundary:
      return {pos, NextClusterPos(doc, decoder, pos)};
    case QAccessible::WordBoundary:
      return WordAt(editor, pos);
    case QAccessible::SentenceBoundary:
      return SentenceAt(doc, decoder, pos);
    case QAccessible::LineBoundary: {
      TRow row = pane.RowShowing({pos, place.AtRowEnd});
      return {row.Start, row.End};
    }
    case QAccessible::ParagraphBoundary:
      return LineAround(doc, decoder, pos);
    case QAccessible::NoBoundary:
      break;
  }
  return {0, doc.Length()};
}

// The piece a character before (or after) the one asked about; when that is
// still the same one, a character further: a line break lies between two
// sentences or paragraphs, and belongs to neither.
bool ReaderSpanBefore(TTextPaneWidget& pane, TSpan span, QAccessible::TextBoundaryType kind, TSpan& before) {
  if (kind == QAccessible::NoBoundary) return false;
  if (kind == QAccessible::LineBoundary) {
    TRow row;
    if (!pane.RowBefore(pane.RowShowing({span.From, false}), row)) return false;
    before = {row.Start, row.End};
    return true;
  }
  std::size_t pos = span.From;
  for (int tries = 0; tries < 3 && pos > 0; ++tries) {
    pos = PrevClusterPos(pane.Document(), pane.Editor().Decoder(), pos);
    TSpan found = ReaderSpanAt(pane, {pos, false}, kind);
    if (found.From < span.From) {
      // A piece cut around a place ends where the one after it starts.
      before = {found.From, std::min(found.To, span.From)};
      return true;
    }
  }
  return false;
}

bool ReaderSpanAfter(TTextPaneWidget& pane, TSpan span, QAccessible::TextBoundaryType kind, TSpan& after) {
  if (kind == QAccessible::NoBoundary) return false;
  if (kind == QAccessible::LineBoundary) {
    TRow row;
    if (!pane.RowAfter(pane.RowShowing({span.From, false}), row)) return false;
    after = {row.Start, row.End};
    return true;
  }
  std::size_t pos = span.To;
  for (int tries = 0; tries < 3; ++tries) {
    TSpan found = ReaderSpanAt(pane, {pos, false}, kind);
    if (found.To > span.To) {
      after = {std::max(found.From, span.To), found.To};
      return true;
    }
    if (pos >= pane.Document().Length()) return false;
    pos = NextClusterPos(pane.Document(), pane.Editor().Decoder(), pos);
  }
  return false;
}

}  // namespace vcl
