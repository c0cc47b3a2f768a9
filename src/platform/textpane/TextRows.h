#pragma once
// The pane's rows: a line of the document wraps at the pane's width into rows
// (a row breaks after a blank; a word wider than the pane breaks at the edge;
// no row holds more than MaxRowUnits), exactly as wrapping the whole line
// from its start would.
//
// Rows are found only where they are asked for. Wrapping from a row start
// gives the rows after it, so the row starts met on the way are kept as marks,
// one about every RunBytes, and a later question wraps on from the nearest
// mark before it. A line whose bytes repeat (one word over and over) wraps
// into rows that repeat with them: there a mark far ahead comes from the
// period at once, without wrapping the bytes between. A change of the text
// drops only the marks whose wrap read the changed bytes.
//
// Text of simple characters (a table says which: Latin, Greek, Cyrillic) is
// measured a character at a time, which is quick and exact for it. A stretch
// holding any other character is laid out by Qt's text engine as a whole
// (the whole line, or for a very long line the stretch from a mark on):
// shaped, with its rows broken where Unicode's line-break rules allow and
// never inside a grapheme cluster, its bidirectional order resolved once.
// That layout is kept with its rows, and the pane draws from it.
#include <QFont>
#include <QTextLayout>
#include <memory>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textpane/TextRow.h"

namespace vcl {

class TTextDocument;
class TCharDecoder;

// A stretch of a line laid out by the text engine at the pane's width: line k
// of Layout is a row, placed k rows down.
struct TShapedRows {
  std::size_t Start = 0;                // the byte of the layout's first unit
  std::vector<std::uint32_t> Offsets;   // byte offset from Start of each unit, and of the end
  QTextLayout Layout;
};

class TTextRows {
 public:
  static constexpr std::size_t RunBytes = 16384;
  // The most UTF-16 units a row holds. Only blanks hanging past the right
  // edge or characters without width fill a row so far; cutting there keeps
  // every row quick to lay out.
  static constexpr std::size_t MaxRowUnits = 4096;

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

  // Told of an edit just made: the lines wholly after it keep their rows (and
  // their layouts), moved by the bytes it added or took away.
  void TextEdited(std::size_t from, std::size_t removed, std::size_t inserted);

  // The text engine's layout that the row at rowStart was read from, and its
  // line there; null for a row of simple characters.
  std::shared_ptr<const TShapedRows> ShapedRow(std::size_t rowStart, int& line);

  // Characters the per-character measure is exact for: each one's advance is
  // its advance in shaped text, and only blanks are break opportunities.
  static bool IsSimpleUnit(char16_t unit);
  static bool AllSimple(const char16_t* text, std::size_t count);

  // Bytes measured for wrapping so far: what the laziness saves shows here.
  std::uint64_t LaidOutBytes() const { return laidOut_; }

  // Units of `text` that fit on one row from its start; all of them when the
  // whole text fits (more text may then still join the row). `read` gets the
  // units looked at to decide: up to the end of the first one that did not fit.
  std::size_t FitUnits(const char16_t* text, std::size_t count, bool& all, std::size_t* read = nullptr);

 private:
  // A row start that wrapping from its line's start gives, and the end of the
  // bytes that the wrap read to find it (past the line's end when it read the
  // line break).
  struct TMark {
    std::size_t Start;
    std::size_t Reach;
  };
  // The rows from a mark up to the next mark, or to the line's end.
  struct TRun {
    std::size_t Start = 0, Next = 0, Reach = 0;
    std::vector<std::size_t> Rows;
    std::vector<std::size_t> Reaches;  // Reaches[k]: what was read to find Rows[k + 1] (and Next last)
    std::shared_ptr<TShapedRows> Shaped;  // set when the text engine laid the rows out
  };
  // From Start the bytes repeat every Period bytes up to End, and the rows
  // of one period were found from its first Lookahead bytes.
  struct TRepeat {
    std::size_t Start, Period, Lookahead, End;
  };

  // FitUnits over UTF-16, or over bytes that are all ASCII (each its own unit).
  template <typename Unit>
  std::size_t Fit(const Unit* text, std::size_t count, bool& all, std::size_t* read);
  // Advances in 64ths of a pixel, the unit in which fonts measure: sums of
  // them stay exact, and an integer sum is quick to keep.
  std::int64_t Advance(char16_t unit) {
    std::int32_t known = advances_[unit];
    return known >= 0 ? known : Measure(unit);
  }
  std::int64_t Measure(char16_t unit);
  std::int64_t AdvancePair(char16_t high, char16_t low);
  // The text of [start, end) as units for Fit: straight from the document
  // when it is ASCII in one piece, else decoded into text_ and offsets_.
  // Returns the ASCII bytes, or nothing when it decoded.
  std::string_view Units(std::size_t start, std::size_t end);
  // Drops what the text's changes since the last call made stale.
  void Sync();
  void Forget();
  const TRun& RunHolding(std::size_t pos, std::size_t lineStart, std::size_t lineEnd);
  TRun Wrap(std::size_t start, std::size_t lineEnd);
  // The rows of the decoded text_ of [start, end) by the text engine; false
  // when the window ends inside the first row and must grow.
  bool WrapShaped(TRun& run, std::size_t start, std::size_t end, std::size_t lineEnd);
  std::size_t MarkAtOrBefore(std::size_t pos, std::size_t lineStart) const;
  void AddMark(TMark mark);
  // Moves start to a mark nearer pos when the bytes from it repeat.
  void JumpByRepeat(std::size_t& start, std::size_t pos, std::size_t lineStart, std::size_t lineEnd);
  void FindRepeat(const TRun& run, std::size_t lineEnd);
  // The first position at or after from + period whose byte differs from the
  // one a period before; `end` when none does.
  std::size_t FirstMismatch(std::size_t from, std::size_t period, std::size_t end) const;

  const TTextDocument& doc_;
  TCharDecoder& decoder_;
  QFont font_;
  qreal width_ = 100;
  qreal tabDistance_ = 64;
  int rowHeight_ = 16;
  std::int64_t widthUnits_ = 100 * 64;
  std::int64_t tabUnits_ = 64 * 64;
  std::vector<std::int32_t> advances_;  // per UTF-16 unit; negative while unknown
  std::uint64_t laidOut_ = 0;
  std::uint64_t version_ = 0;
  std::uint64_t generation_ = 0;
  std::vector<TRun> runs_;  // the latest first
  std::vector<TMark> marks_;  // ascending
  std::vector<TRepeat> repeats_;
  std::u16string text_;
  std::vector<std::uint32_t> offsets_;
};

}  // namespace vcl
