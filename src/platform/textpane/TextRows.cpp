#include "platform/textpane/TextRows.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLine>
#include <QTextOption>
#include <QTextBoundaryFinder>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/textpane/TextChars.h"
#include "platform/textpane/TextDocument.h"

namespace vcl {

namespace {

// Blanks hang past the right edge; a tab takes room like a letter.
bool IsHanging(char16_t unit) { return unit == u' '; }
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

// Runs kept wrapped: the rows in view and a little around them. A screen of
// short lines holds a run per line, and a run laid out by the text engine is
// worth keeping while its line is in view.
constexpr std::size_t RunsKept = 160;
// A question this far past the nearest mark first looks for a repeat.
constexpr std::size_t RepeatDistance = 4 * TTextRows::RunBytes;
// The most bytes laid out by the text engine at once.
constexpr std::size_t ShapedLimit = std::size_t{1} << 20;

}  // namespace

TTextRows::TTextRows(const TTextDocument& doc, TCharDecoder& decoder) : doc_(doc), decoder_(decoder) {
  SetFont(QFont());
}

void TTextRows::SetFont(const QFont& font) {
  font_ = font;
  // Tab stops every eight average characters, as the edit field of old had them.
  tabDistance_ = std::max<qreal>(1, 8 * QFontMetricsF(font_).averageCharWidth());
  tabUnits_ = std::max<std::int64_t>(1, std::llround(tabDistance_ * 64));
  rowHeight_ = QFontMetrics(font_).height();
  advances_.assign(0x10000, -1);
  Forget();
}

void TTextRows::SetWidth(qreal width) {
  if (width != width_) Forget();
  width_ = width;
  widthUnits_ = static_cast<std::int64_t>(std::floor(width * 64));
}

void TTextRows::Forget() {
  runs_.clear();
  marks_.clear();
  repeats_.clear();
}

void TTextRows::Sync() {
  if (decoder_.Generation() != generation_) {
    generation_ = decoder_.Generation();
    version_ = doc_.Version();
    Forget();
    return;
  }
  if (doc_.Version() == version_) return;
  // What read no byte at or after `from` is still right, and stays where it was.
  std::size_t from = doc_.UnchangedBefore(version_);
  version_ = doc_.Version();
  std::erase_if(marks_, [from](const TMark& m) { return m.Reach > from; });
  std::erase_if(runs_, [from](const TRun& r) { return r.Reach > from; });
  for (TRepeat& r : repeats_) r.End = std::min(r.End, from);
  std::erase_if(repeats_, [](const TRepeat& r) { return r.Start + r.Period + r.Lookahead > r.End; });
}

bool TTextRows::IsSimpleUnit(char16_t u) {
  // Latin (the soft hyphen aside: the engine may break there; a tab's room
  // depends on where it stands, the engine's to say), Greek and Cyrillic
  // without their combining marks, and typographic quotes.
  if (u < 0x0300) return u != 0x00AD && u != u'\t';
  if (u >= 0x0370 && u < 0x0530) return u < 0x0483 || u > 0x0489;
  if (u >= 0x1E00 && u < 0x2000) return true;
  return (u >= 0x2018 && u <= 0x201F) || (u >= 0x20A0 && u <= 0x20BF);
}

bool TTextRows::AllSimple(const char16_t* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!IsSimpleUnit(text[i])) return false;
  return true;
}

void TTextRows::TextEdited(std::size_t from, std::size_t removed, std::size_t inserted) {
  if (decoder_.Generation() != generation_ || doc_.Version() != version_ + 1) {
    Sync();
    return;
  }
  // A run that starts a line after the edit's line break read only bytes
  // that moved: its rows move with them.
  std::vector<TRun> moved;
  const std::size_t after = from + removed;
  for (auto it = runs_.begin(); it != runs_.end();) {
    std::size_t start = it->Start - removed + inserted;
    if (it->Start >= after + 2 && start <= doc_.Length() && doc_.ByteAt(start - 1) == '\n') {
      auto shift = [&](std::size_t& pos) { pos = pos - removed + inserted; };
      shift(it->Start);
      shift(it->Next);
      shift(it->Reach);
      for (std::size_t& row : it->Rows) shift(row);
      for (std::size_t& reach : it->Reaches) shift(reach);
      if (it->Shaped) shift(it->Shaped->Start);
      moved.push_back(std::move(*it));
      it = runs_.erase(it);
    } else {
      ++it;
    }
  }
  Sync();
  for (TRun& run : moved) runs_.push_back(std::move(run));
}

std::int64_t TTextRows::Measure(char16_t unit) {
  std::int32_t& known = advances_[unit];
  known = static_cast<std::int32_t>(std::llround(QFontMetricsF(font_).horizontalAdvance(QChar(unit)) * 64));
  return known;
}

std::int64_t TTextRows::AdvancePair(char16_t high, char16_t low) {
  const QChar pair[2] = {QChar(high), QChar(low)};
  return std::llround(QFontMetricsF(font_).horizontalAdvance(QString(pair, 2)) * 64);
}

namespace {

// Units after an overflowing character that can still decide whether a row
// may break before it (a number after a sign, a closing quote).
constexpr std::size_t BreakContext = 8;

QString AsQString(const char* text, std::size_t count) {
  return QString::fromLatin1(text, static_cast<qsizetype>(count));
}
QString AsQString(const char16_t* text, std::size_t count) {
  return QString(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(count));
}

// Letters and digits of the simple scripts: between two of them no row
// breaks, and after blanks a row may break before one.
bool IsWordUnit(char16_t u) {
  if (u < 0x80) return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
  return (u >= 0x00C0 && u < 0x0250 && u != 0x00D7 && u != 0x00F7) || (u >= 0x0400 && u < 0x0482);
}

constexpr std::size_t NotKnown = static_cast<std::size_t>(-1);

// The usual case answered without the rules' tables: the character that
// does not fit ends a word of letters and digits, with blanks before the
// word (the break goes there, unless an opening bracket stands before the
// blanks) or nothing (the word is wider than the row: 0).
template <typename Unit>
std::size_t BreakAfterBlanks(const Unit* text, std::size_t at) {
  auto unit = [text](std::size_t i) { return static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(text[i])); };
  if (!IsWordUnit(unit(at))) return NotKnown;
  std::size_t word = at;
  while (word > 0 && IsWordUnit(unit(word - 1))) --word;
  if (word == 0) return 0;
  if (unit(word - 1) != u' ') return NotKnown;
  std::size_t blanks = word - 1;
  while (blanks > 0 && unit(blanks - 1) == u' ') --blanks;
  if (blanks > 0) {
    char16_t before = unit(blanks - 1);
    if (before == u'(' || before == u'[' || before == u'{') return NotKnown;
  }
  return word;
}

// The last place at or before `at` where Unicode's line-break rules let a
// row end (after blanks, after a hyphen, between ideographs...), as Qt's
// text engine finds it; 0 for none after the row's start.
// Called once a row, out of the per-character loop: kept apart from it.
template <typename Unit>
[[gnu::noinline]] std::size_t LastBreakAtOrBefore(const Unit* text, std::size_t count, std::size_t at) {
  if (std::size_t known = BreakAfterBlanks(text, at); known != NotKnown) return known;
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, AsQString(text, count));
  breaks.setPosition(static_cast<qsizetype>(at));
  if (breaks.isAtBoundary()) return at;
  qsizetype before = breaks.toPreviousBoundary();
  return before > 0 ? static_cast<std::size_t>(before) : 0;
}

}  // namespace

template <typename Unit>
std::size_t TTextRows::Fit(const Unit* text, std::size_t count, bool& all, std::size_t* read) {
  std::int64_t x = 0;
  for (std::size_t i = 0; i < count;) {
    if (i >= MaxRowUnits) {
      all = false;
      if (read) *read = i;
      return i;
    }
    auto unit = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(text[i]));
    std::size_t step = IsHighSurrogate(unit) && i + 1 < count ? 2 : 1;
    std::int64_t advance = unit == u'\t' ? tabUnits_ - x % tabUnits_
                    : step == 2   ? AdvancePair(unit, static_cast<char16_t>(text[i + 1]))
                                  : Advance(unit);
    // Blanks may run past the right edge; the row breaks after them.
    if (!IsHanging(unit) && x + advance > widthUnits_ && i > 0) {
      all = false;
      // Only here, once a row, are the break rules asked: the text up to the
      // character that does not fit, and a little after it.
      std::size_t looked = std::min(count, i + step + BreakContext);
      if (read) *read = looked;
      std::size_t at = LastBreakAtOrBefore(text, looked, i);
      return at > 0 ? at : i;
    }
    x += advance;
    i += step;
  }
  all = true;
  if (read) *read = count;
  return count;
}

std::size_t TTextRows::FitUnits(const char16_t* text, std::size_t count, bool& all, std::size_t* read) {
  return Fit(text, count, all, read);
}

std::string_view TTextRows::Units(std::size_t start, std::size_t end) {
  laidOut_ += end - start;
  if (decoder_.AsciiIsAscii()) {
    std::string_view chunk = doc_.ChunkAt(start).substr(0, end - start);
    // Eight bytes at a time: any with its top bit set ends the shortcut.
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= chunk.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, chunk.data() + i, 8);
      high |= word;
    }
    for (; i < chunk.size(); ++i) high |= static_cast<unsigned char>(chunk[i]);
    if (chunk.size() == end - start && (high & 0x8080808080808080ull) == 0) return chunk;
  }
  decoder_.Decode(doc_.Read(start, end - start), text_, offsets_);
  return {};
}

TTextRows::TRun TTextRows::Wrap(std::size_t start, std::size_t lineEnd) {
  TRun run;
  run.Start = start;
  // A little more than a run, so that the row crossing its end fits too.
  std::size_t window = RunBytes + RunBytes / 4;
  for (;;) {
    std::size_t end = lineEnd;
    if (lineEnd - start > window) end = std::min(lineEnd, decoder_.BoundaryAtOrAfter(doc_, start + window));
    std::string_view ascii = Units(start, end);
    if (!ascii.empty() && ascii.find('\t') != std::string_view::npos) {
      decoder_.Decode(ascii, text_, offsets_);
      ascii = {};
    }
    // A stretch that no row ends in for this long (a megabyte of accents on
    // one letter) is cut by the quick measure, at its limit of units a row.
    if (ascii.empty() && end - start <= ShapedLimit && !AllSimple(text_.data(), text_.size())) {
      if (WrapShaped(run, start, end, lineEnd)) return run;
      window *= 2;
      continue;
    }
    std::size_t units = ascii.empty() ? text_.size() : ascii.size();
    // A byte offset in the window of each unit (and of the end).
    auto offset = [&](std::size_t unit) -> std::size_t { return ascii.empty() ? offsets_[unit] : unit; };
    run.Rows.assign(1, start);
    run.Reaches.clear();
    std::size_t unit = 0;
    for (;;) {
      bool all = false;
      std::size_t read = 0;
      std::size_t fit = ascii.empty() ? Fit(text_.data() + unit, units - unit, all, &read)
                                      : Fit(ascii.data() + unit, units - unit, all, &read);
      if (all && end == lineEnd) {
        // The last row of the line: it read up to the line break.
        run.Next = lineEnd;
        run.Reach = lineEnd + 1;
        run.Reaches.push_back(run.Reach);
        return run;
      }
      if (all) {
        // The row may go on past the window: it starts the next run, or,
        // when it is the run's first, the window grows.
        if (run.Rows.size() < 2) break;
        run.Next = run.Rows.back();
        run.Rows.pop_back();
        run.Reach = run.Reaches.back();
        return run;
      }
      std::size_t reach = start + offset(unit + read);
      unit += fit;
      std::size_t rowStart = start + offset(unit);
      run.Reaches.push_back(reach);
      if (rowStart - start >= RunBytes) {
        run.Next = rowStart;
        run.Reach = reach;
        return run;
      }
      run.Rows.push_back(rowStart);
    }
    window *= 2;
  }
}

bool TTextRows::WrapShaped(TRun& run, std::size_t start, std::size_t end, std::size_t lineEnd) {
  auto shaped = std::make_shared<TShapedRows>();
  shaped->Start = start;
  shaped->Offsets = offsets_;
  QTextLayout& layout = shaped->Layout;
  layout.setText(QString(reinterpret_cast<const QChar*>(text_.data()), static_cast<qsizetype>(text_.size())));
  layout.setFont(font_);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(tabDistance_);
  // The pane reads left to right: a line's right-to-left runs are ordered
  // within it, the line itself is not turned round.
  option.setTextDirection(Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  for (int k = 0;; ++k) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width_);
    line.setPosition(QPointF(0, static_cast<qreal>(k) * rowHeight_));
  }
  layout.endLayout();
  const bool whole = end == lineEnd;
  const int lines = layout.lineCount();
  // Short of the line's end, the last row may go on past the window: it
  // starts the next run.
  if (lines == 0 || (!whole && lines < 2)) return false;
  const int kept = whole ? lines : lines - 1;
  auto byteOf = [&](int unit) { return start + shaped->Offsets[static_cast<std::size_t>(unit)]; };
  run.Rows.clear();
  for (int k = 0; k < kept; ++k) run.Rows.push_back(byteOf(layout.lineAt(k).textStart()));
  run.Rows.front() = start;
  run.Next = whole ? lineEnd : byteOf(layout.lineAt(kept).textStart());
  // Each row may have been shaped with all the window's text in view.
  run.Reach = whole ? lineEnd + 1 : end;
  run.Reaches.assign(run.Rows.size(), run.Reach);
  run.Shaped = std::move(shaped);
  return true;
}

std::shared_ptr<const TShapedRows> TTextRows::ShapedRow(std::size_t rowStart, int& line) {
  Sync();
  std::size_t lineNo = doc_.LineOfPos(rowStart);
  std::size_t lineStart = doc_.LineStart(lineNo);
  std::size_t lineEnd = doc_.LineEnd(lineNo);
  if (rowStart >= lineEnd) return nullptr;
  const TRun& run = RunHolding(rowStart, lineStart, lineEnd);
  if (!run.Shaped) return nullptr;
  auto after = std::upper_bound(run.Rows.begin(), run.Rows.end(), rowStart);
  line = static_cast<int>(after - run.Rows.begin()) - 1;
  return run.Shaped;
}

std::size_t TTextRows::MarkAtOrBefore(std::size_t pos, std::size_t lineStart) const {
  auto it = std::upper_bound(marks_.begin(), marks_.end(), pos,
                             [](std::size_t p, const TMark& m) { return p < m.Start; });
  if (it == marks_.begin() || (it - 1)->Start < lineStart) return lineStart;
  return (it - 1)->Start;
}

void TTextRows::AddMark(TMark mark) {
  auto it = std::lower_bound(marks_.begin(), marks_.end(), mark.Start,
                             [](const TMark& m, std::size_t p) { return m.Start < p; });
  if (it == marks_.end() || it->Start != mark.Start) marks_.insert(it, mark);
}

std::size_t TTextRows::FirstMismatch(std::size_t from, std::size_t period, std::size_t end) const {
  for (std::size_t i = from + period; i < end;) {
    std::string_view ahead = doc_.ChunkAt(i);
    std::string_view behind = doc_.ChunkAt(i - period);
    std::size_t n = std::min({ahead.size(), behind.size(), end - i});
    if (std::memcmp(ahead.data(), behind.data(), n) != 0)
      return i + static_cast<std::size_t>(std::mismatch(ahead.begin(), ahead.begin() + n, behind.begin()).first -
                                          ahead.begin());
    i += n;
  }
  return end;
}

void TTextRows::FindRepeat(const TRun& run, std::size_t lineEnd) {
  // The rows up to each row start of the run span a candidate period. Bytes
  // that do not repeat show it within a few bytes, so trying each costs little.
  for (std::size_t k = 1; k <= run.Rows.size(); ++k) {
    std::size_t next = k < run.Rows.size() ? run.Rows[k] : run.Next;
    if (next >= lineEnd) break;
    std::size_t period = next - run.Start;
    std::size_t lookahead = run.Reaches[k - 1] - run.Start;
    std::size_t end = FirstMismatch(run.Start, period, lineEnd);
    if (end - run.Start >= 2 * period + lookahead) {
      repeats_.push_back({run.Start, period, lookahead, end});
      return;
    }
  }
}

void TTextRows::JumpByRepeat(std::size_t& start, std::size_t pos, std::size_t lineStart, std::size_t lineEnd) {
  auto usable = [&](const TRepeat& r) { return r.Start >= lineStart && r.Start <= pos && r.End <= lineEnd; };
  auto it = std::find_if(repeats_.begin(), repeats_.end(), usable);
  if (it == repeats_.end()) {
    FindRepeat(Wrap(start, lineEnd), lineEnd);
    it = std::find_if(repeats_.begin(), repeats_.end(), usable);
    if (it == repeats_.end()) return;
  }
  const TRepeat& r = *it;
  // Period k - 1 read only repeating bytes, so period k starts a row: the
  // same one that period 1 starts, k - 1 periods on.
  if (r.End < r.Start + r.Lookahead) return;
  std::size_t k = std::min((pos - r.Start) / r.Period, (r.End - r.Start - r.Lookahead) / r.Period + 1);
  std::size_t mark = r.Start + k * r.Period;
  if (k == 0 || mark <= start) return;
  AddMark({mark, mark - r.Period + r.Lookahead});
  start = mark;
}

const TTextRows::TRun& TTextRows::RunHolding(std::size_t pos, std::size_t lineStart, std::size_t lineEnd) {
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].Start <= pos && pos < runs_[i].Next) {
      std::rotate(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(i),
                  runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return runs_.front();
    }
  }
  std::size_t start = MarkAtOrBefore(pos, lineStart);
  if (pos - start > RepeatDistance) JumpByRepeat(start, pos, lineStart, lineEnd);
  for (;;) {
    TRun run = Wrap(start, lineEnd);
    if (run.Next < lineEnd) AddMark({run.Next, run.Reach});
    if (runs_.size() >= RunsKept) runs_.pop_back();
    bool holds = pos < run.Next;
    start = run.Next;
    runs_.insert(runs_.begin(), std::move(run));
    if (holds) return runs_.front();
  }
}

TRow TTextRows::RowAt(std::size_t rowStart) {
  Sync();
  TRow row;
  row.Line = doc_.LineOfPos(rowStart);
  std::size_t lineStart = doc_.LineStart(row.Line);
  row.LineEnd = doc_.LineEnd(row.Line);
  row.Start = std::min(rowStart, row.LineEnd);
  if (row.Start == row.LineEnd) {
    row.End = row.LineEnd;
    return row;
  }
  const TRun& run = RunHolding(row.Start, lineStart, row.LineEnd);
  auto after = std::upper_bound(run.Rows.begin(), run.Rows.end(), row.Start);
  row.End = after == run.Rows.end() ? run.Next : *after;
  return row;
}

std::size_t TTextRows::RowStartOf(std::size_t pos, bool atRowEnd) {
  Sync();
  pos = std::min(pos, doc_.Length());
  std::size_t line = doc_.LineOfPos(pos);
  std::size_t lineStart = doc_.LineStart(line);
  std::size_t lineEnd = doc_.LineEnd(line);
  pos = std::min(pos, lineEnd);
  if (lineEnd == lineStart) return lineStart;
  // The end of the line, and a wrapped row's end taken as that row's, lie in
  // the run of the byte before.
  std::size_t probe = pos;
  if (pos > lineStart && (pos == lineEnd || atRowEnd)) probe = pos - 1;
  const TRun& run = RunHolding(probe, lineStart, lineEnd);
  // The last row that starts at or before pos; a wrapped end asked for as such
  // stays with the row it ends.
  auto it = std::upper_bound(run.Rows.begin(), run.Rows.end(), pos) - 1;
  if (atRowEnd && *it == pos && it != run.Rows.begin()) --it;
  return *it;
}

bool TTextRows::NextRow(std::size_t rowStart, std::size_t& next) {
  TRow row = RowAt(rowStart);
  if (row.End < row.LineEnd) {
    next = row.End;
    return true;
  }
  if (row.Line + 1 >= doc_.LineCount()) return false;
  next = doc_.LineStart(row.Line + 1);
  return true;
}

bool TTextRows::PrevRow(std::size_t rowStart, std::size_t& prev) {
  std::size_t line = doc_.LineOfPos(rowStart);
  std::size_t lineStart = doc_.LineStart(line);
  if (rowStart > lineStart) {
    prev = RowStartOf(rowStart - 1);
    return true;
  }
  if (line == 0) return false;
  prev = RowStartOf(doc_.LineEnd(line - 1));
  return true;
}

}  // namespace vcl
