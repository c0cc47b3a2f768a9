#pragma once
// The pane's rows: a line of the document wraps at the pane's width into rows
// (a row breaks after a space; a word wider than the pane breaks at the edge).
// Rows are found only where they are asked for. A line is cut into blocks of a
// fixed byte size that always start a row, so the rows near any place of a line
// of hundreds of megabytes come from at most one block's bytes.
#include <QFont>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

class TTextDocument;
class TCharDecoder;

struct TRow {
  std::size_t Start = 0;
  std::size_t End = 0;  // never past the line's own bytes
  std::size_t Line = 0;
  std::size_t LineEnd = 0;
};

class TTextRows {
 public:
  static constexpr std::size_t BlockSize = 16384;

  TTextRows(const TTextDocument& doc, TCharDecoder& decoder);

  void SetFont(const QFont& font);
  void SetWidth(qreal width);
  qreal Width() const { return width_; }
  qreal TabDistance() const { return tabDistance_; }

  // The row that starts at rowStart (a row start found by this class).
  TRow RowAt(std::size_t rowStart);
  // The start of the row that holds pos. A position at a row's wrapped end
  // belongs to the next row, unless atRowEnd asks for the row it ends.
  std::size_t RowStartOf(std::size_t pos, bool atRowEnd = false);
  bool NextRow(std::size_t rowStart, std::size_t& next);
  bool PrevRow(std::size_t rowStart, std::size_t& prev);

  // Bytes measured for wrapping so far: what the laziness saves shows here.
  std::uint64_t LaidOutBytes() const { return laidOut_; }

  // Units of `text` that fit on one row from its start; all of them when the
  // whole text fits (more text may then still join the row).
  std::size_t FitUnits(const char16_t* text, std::size_t count, bool& all);

 private:
  qreal Advance(char16_t unit);
  qreal AdvancePair(char16_t high, char16_t low);
  std::size_t BlockStart(std::size_t pos, std::size_t lineStart);
  std::size_t BlockEnd(std::size_t blockStart, std::size_t lineStart, std::size_t lineEnd);
  std::size_t RowEnd(std::size_t rowStart, std::size_t blockEnd);
  // The row starts of a whole block, wrapped once and kept while the text,
  // the width, the font and the code page stay as they were.
  const std::vector<std::size_t>& BlockRows(std::size_t blockStart, std::size_t blockEnd);

  struct TWrappedBlock {
    std::size_t Start = 0, End = 0;
    std::uint64_t Version = 0, Generation = 0;
    std::vector<std::size_t> Rows;
  };
  std::vector<TWrappedBlock> blocks_;  // the latest first

  const TTextDocument& doc_;
  TCharDecoder& decoder_;
  QFont font_;
  qreal width_ = 100;
  qreal tabDistance_ = 64;
  std::vector<float> advances_;  // per UTF-16 unit; negative while unknown
  std::uint64_t laidOut_ = 0;
  std::u16string text_;
  std::vector<std::uint32_t> offsets_;
};

}  // namespace vcl
