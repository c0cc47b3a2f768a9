#include "platform/textpane/TextRows.h"

#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/textpane/TextChars.h"
#include "platform/textpane/TextDocument.h"

namespace vcl {

namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

}  // namespace

TTextRows::TTextRows(const TTextDocument& doc, TCharDecoder& decoder) : doc_(doc), decoder_(decoder) {
  SetFont(QFont());
}

void TTextRows::SetFont(const QFont& font) {
  font_ = font;
  // Tab stops every eight average characters, as the edit field of old had them.
  tabDistance_ = std::max<qreal>(1, 8 * QFontMetricsF(font_).averageCharWidth());
  advances_.assign(0x10000, -1.0f);
  blocks_.clear();
}

void TTextRows::SetWidth(qreal width) {
  if (width != width_) blocks_.clear();
  width_ = width;
}

const std::vector<std::size_t>& TTextRows::BlockRows(std::size_t blockStart, std::size_t blockEnd) {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    const TWrappedBlock& b = blocks_[i];
    if (b.Start == blockStart && b.End == blockEnd && b.Version == doc_.Version() &&
        b.Generation == decoder_.Generation()) {
      if (i > 0) std::rotate(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(i),
                             blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return blocks_.front().Rows;
    }
  }
  constexpr std::size_t Kept = 8;
  if (blocks_.size() >= Kept) blocks_.pop_back();
  TWrappedBlock block{blockStart, blockEnd, doc_.Version(), decoder_.Generation(), {}};
  std::string bytes = doc_.Read(blockStart, blockEnd - blockStart);
  decoder_.Decode(bytes, text_, offsets_);
  laidOut_ += bytes.size();
  std::size_t unit = 0;
  do {
    block.Rows.push_back(blockStart + offsets_[unit]);
    bool all = false;
    unit += FitUnits(text_.data() + unit, text_.size() - unit, all);
  } while (unit < text_.size());
  blocks_.insert(blocks_.begin(), std::move(block));
  return blocks_.front().Rows;
}

qreal TTextRows::Advance(char16_t unit) {
  float& known = advances_[unit];
  if (known < 0) known = static_cast<float>(QFontMetricsF(font_).horizontalAdvance(QChar(unit)));
  return known;
}

qreal TTextRows::AdvancePair(char16_t high, char16_t low) {
  const QChar pair[2] = {QChar(high), QChar(low)};
  return QFontMetricsF(font_).horizontalAdvance(QString(pair, 2));
}

std::size_t TTextRows::FitUnits(const char16_t* text, std::size_t count, bool& all) {
  qreal x = 0;
  std::size_t lastBreak = 0;  // just after the latest blank, 0 for none
  for (std::size_t i = 0; i < count;) {
    char16_t unit = text[i];
    std::size_t step = IsHighSurrogate(unit) && i + 1 < count ? 2 : 1;
    qreal advance = unit == u'\t' ? tabDistance_ - std::fmod(x, tabDistance_)
                    : step == 2   ? AdvancePair(unit, text[i + 1])
                                  : Advance(unit);
    if (IsBlank(unit)) {
      // Blanks may run past the right edge; the row breaks after them.
      x += advance;
      i += step;
      lastBreak = i;
      continue;
    }
    if (x + advance > width_ && i > 0) {
      all = false;
      return lastBreak > 0 ? lastBreak : i;
    }
    x += advance;
    i += step;
  }
  all = true;
  return count;
}

std::size_t TTextRows::BlockStart(std::size_t pos, std::size_t lineStart) {
  std::size_t k = (pos - lineStart) / BlockSize;
  while (k > 0) {
    std::size_t start = decoder_.BoundaryAtOrAfter(doc_, lineStart + k * BlockSize);
    if (start <= pos) return start;
    --k;
  }
  return lineStart;
}

std::size_t TTextRows::BlockEnd(std::size_t blockStart, std::size_t lineStart, std::size_t lineEnd) {
  std::size_t k = (blockStart - lineStart) / BlockSize + 1;
  if (lineStart + k * BlockSize >= lineEnd) return lineEnd;
  std::size_t end = decoder_.BoundaryAtOrAfter(doc_, lineStart + k * BlockSize);
  if (end <= blockStart) end = decoder_.BoundaryAtOrAfter(doc_, lineStart + (k + 1) * BlockSize);
  return std::min(end, lineEnd);
}

std::size_t TTextRows::RowEnd(std::size_t rowStart, std::size_t blockEnd) {
  if (rowStart >= blockEnd) return blockEnd;
  for (std::size_t chunk = 256;; chunk *= 4) {
    std::size_t end = blockEnd;
    if (rowStart + chunk < blockEnd) end = std::min(blockEnd, decoder_.BoundaryAtOrAfter(doc_, rowStart + chunk));
    std::string bytes = doc_.Read(rowStart, end - rowStart);
    decoder_.Decode(bytes, text_, offsets_);
    laidOut_ += bytes.size();
    bool all = false;
    std::size_t units = FitUnits(text_.data(), text_.size(), all);
    if (!all) return rowStart + offsets_[units];
    if (end == blockEnd) return blockEnd;
  }
}

TRow TTextRows::RowAt(std::size_t rowStart) {
  TRow row;
  row.Line = doc_.LineOfPos(rowStart);
  std::size_t lineStart = doc_.LineStart(row.Line);
  row.LineEnd = doc_.LineEnd(row.Line);
  row.Start = std::min(rowStart, row.LineEnd);
  if (row.Start == row.LineEnd) {
    row.End = row.LineEnd;
    return row;
  }
  std::size_t block = BlockStart(row.Start, lineStart);
  row.End = RowEnd(row.Start, BlockEnd(block, lineStart, row.LineEnd));
  return row;
}

std::size_t TTextRows::RowStartOf(std::size_t pos, bool atRowEnd) {
  pos = std::min(pos, doc_.Length());
  std::size_t line = doc_.LineOfPos(pos);
  std::size_t lineStart = doc_.LineStart(line);
  std::size_t lineEnd = doc_.LineEnd(line);
  pos = std::min(pos, lineEnd);
  if (lineEnd == lineStart) return lineStart;
  // The end of the line, and a wrapped row's end taken as that row's, lie in
  // the block of the byte before.
  std::size_t probe = pos;
  if (pos > lineStart && (pos == lineEnd || atRowEnd)) probe = pos - 1;
  std::size_t blockStart = BlockStart(probe, lineStart);
  std::size_t blockEnd = BlockEnd(blockStart, lineStart, lineEnd);
  const std::vector<std::size_t>& rows = BlockRows(blockStart, blockEnd);
  // The last row that starts at or before pos; a wrapped end asked for as such
  // stays with the row it ends.
  auto it = std::upper_bound(rows.begin(), rows.end(), pos) - 1;
  if (atRowEnd && *it == pos && it != rows.begin()) --it;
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
