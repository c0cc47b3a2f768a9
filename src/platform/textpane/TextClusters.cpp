/*
 * Turns a byte position into the next or previous cluster boundary. Both functions step one
 * character through the decoder and return early where no joining is possible. Otherwise they
 * decode a window inside the line to UTF-16, let Qt find the boundary, and map its unit index back
 * to bytes through the decoder's offsets.
 */
#include "platform/textpane/TextClusters.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/textpane/TextChars.h"
#include "platform/textpane/TextDocument.h"

namespace vcl {

namespace {

// Bytes looked at around the caret: more than the longest cluster met in
// practice (a family emoji takes 25 bytes of UTF-8).
constexpr std::size_t Reach = 256;

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// A byte that is a character of its own and never joins the one before or
// after it into a cluster (CR LF aside).
bool Alone(const TCharDecoder& decoder, char c) {
  return decoder.AsciiIsAscii() && static_cast<unsigned char>(c) < 0x80 && !IsBreak(c);
}

QTextBoundaryFinder Finder(const TTextDocument& doc, TCharDecoder& decoder, std::size_t from, std::size_t to,
                           std::vector<std::uint32_t>& offsets, QString& text) {
  // Offsets come out relative to `from`, so callers add their window's start.
  std::u16string units;
  decoder.Decode(doc.Read(from, to - from), units, offsets);
  text = QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
  return QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text);
}

}  // namespace

std::size_t NextClusterPos(const TTextDocument& doc, TCharDecoder& decoder, std::size_t pos) {
  if (pos >= doc.Length()) return doc.Length();
  std::size_t next = decoder.NextCharPos(doc, pos);
  char here = doc.ByteAt(pos);
  if (IsBreak(here) || next >= doc.Length()) return next;
  // Both sides must be plain ASCII: a combining mark after a letter would still join it.
  if (Alone(decoder, here) && Alone(decoder, doc.ByteAt(next))) return next;
  std::size_t lineEnd = doc.LineEnd(doc.LineOfPos(pos));
  // Ending on a character boundary keeps the cut from splitting a multi-byte character.
  std::size_t end = std::min(lineEnd, decoder.BoundaryAtOrAfter(doc, std::min(doc.Length(), pos + Reach)));
  if (end <= next) return next;
  std::vector<std::uint32_t> offsets;
  QString text;
  QTextBoundaryFinder finder = Finder(doc, decoder, pos, end, offsets, text);
  finder.setPosition(0);
  qsizetype unit = finder.toNextBoundary();
  if (unit <= 0 || static_cast<std::size_t>(unit) >= offsets.size()) return end;
  // In UTF-8, "e" plus U+0301 gives offsets {0, 1, 3}; boundary 2 yields pos + 3.
  return pos + offsets[static_cast<std::size_t>(unit)];
}

std::size_t PrevClusterPos(const TTextDocument& doc, TCharDecoder& decoder, std::size_t pos) {
  if (pos == 0) return 0;
  pos = std::min(pos, doc.Length());
  std::size_t prev = decoder.PrevCharPos(doc, pos);
  char there = doc.ByteAt(prev);
  // One check suffices here, since plain ASCII never joins what precedes it.
  if (IsBreak(there) || Alone(decoder, there)) return prev;
  std::size_t lineStart = doc.LineStart(doc.LineOfPos(prev));
  // No wrap in the subtraction: prev lies on this line and pos is after it.
  std::size_t from = pos - lineStart > Reach ? decoder.BoundaryAtOrAfter(doc, pos - Reach) : lineStart;
  if (from >= prev) return prev;
  std::vector<std::uint32_t> offsets;
  QString text;
  QTextBoundaryFinder finder = Finder(doc, decoder, from, pos, offsets, text);
  // Stepping back from the window's end finds where the cluster ending at pos starts.
  finder.toEnd();
  qsizetype unit = finder.toPreviousBoundary();
  if (unit < 0 || static_cast<std::size_t>(unit) >= offsets.size()) return from;
  return from + offsets[static_cast<std::size_t>(unit)];
}

}  // namespace vcl
