#pragma once
// The text pane's document: bytes of the code page with CR LF between lines.
//
// The bytes live in three buffers whose contents never change once written:
//  - the text handed over whole (taken over without a copy, with the offsets
//    of its line feeds),
//  - the bytes typed or pasted (appended at its end),
//  - the lines inserted at the top (grown towards its front).
// A list of pieces, each a run of one buffer, spells the document. Every buffer
// keeps the offsets of its line feeds, so line starts come from binary searches
// and never from a scan of the text. An edit touches a few pieces; setting the
// text or inserting at the top costs what is inserted, not what is held.
//
// A line ends at a line feed; the CR before it belongs to the line end. The
// pane only ever holds CR LF pairs, so this reads the same as "lines between
// CR LF" while staying exact for any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding/CrLfText.h"
#include "platform/memory/BigBuffer.h"
#include "platform/memory/BigVector.h"
#include "platform/textpane/FrontGrowingBuffer.h"

namespace vcl {

class TTextDocument {
 public:
  // The most bytes the pane holds: what a signed 32-bit length can count.
  static constexpr std::size_t MaxCapacity = 2147483647;

  TTextDocument();
  ~TTextDocument();
  TTextDocument(const TTextDocument&) = delete;
  TTextDocument& operator=(const TTextDocument&) = delete;

  // Replaces the whole text; the bytes and their line feeds' offsets are
  // taken over, not copied.
  void SetText(TCrLfText text);
  // Replaces the whole text with a copy of the bytes.
  void SetText(std::string_view bytes);
  // Puts the bytes, followed by `tail`, before the first byte of the text.
  void InsertAtTop(std::string_view bytes, std::string_view tail = {});
  // A run of lines put at the top one after another (the reversed load's):
  // each line and its CR LF go in front of the text's bytes at once, and the
  // text takes the whole run when it is published, with one update of the
  // pieces instead of one a line. Until then the text reads as before the
  // run. A line that cannot be added (no memory) leaves the run as it was.
  // `line` holds no LF.
  void AddLineToTopRun(std::string_view line) {
    const std::size_t size = line.size() + 2;
    // The usual line: the run has begun, and its feed and bytes fit the room
    // made already.
    if (runBytes_ == 0 || !prependedFeeds_.HasRoom(1) || !prepended_.HasRoom(size) ||
        prepended_.Length() + size > RunLimit) {
      AddLineToTopRunSlowly(line);
      return;
    }
    PutLineInFront(line);
  }
  // The bytes of the run not yet published, and their line feeds.
  std::size_t TopRunLength() const { return runBytes_; }
  // The text takes the run: it starts with the run's lines, last added first.
  // Any other change of the text publishes the run first.
  void PublishTopRun() noexcept;
  // Publishes the run and ends it: the help that a run has (memory backed
  // ahead on another processor) stops, and its thread is gone.
  void EndTopRun() noexcept;
  void Clear();
  // Replaces `count` bytes at `pos` with `bytes` (an insertion when count is 0).
  // Every change of the text either happens whole or, when memory runs out,
  // not at all.
  void Replace(std::size_t pos, std::size_t count, std::string_view bytes);
  // As Replace, after remembering the text and the selection as the step to undo.
  void ReplaceAsNewStep(std::size_t pos, std::size_t count, std::string_view bytes, std::size_t selStart,
                        std::size_t selEnd);

  std::size_t Length() const { return length_; }
  std::string Text() const;
  // Whether the text is these bytes, compared where the text lies.
  bool Equals(std::string_view bytes) const;
  std::string Read(std::size_t pos, std::size_t count) const;
  // Appends the bytes [pos, pos + count) to `out`.
  void ReadInto(std::size_t pos, std::size_t count, std::string& out) const;
  char ByteAt(std::size_t pos) const;
  // The bytes from pos up to the end of the run that holds it (empty at the end).
  std::string_view ChunkAt(std::size_t pos) const;
  // The bytes before pos back to the start of the run that holds pos - 1.
  std::string_view ChunkBefore(std::size_t pos) const;

  std::size_t LineCount() const { return lineFeeds_.empty() ? 1 : lineFeeds_.back() + 1; }
  std::size_t LineStart(std::size_t line) const;
  // The end of the line's own bytes: before its CR LF, or the text's end.
  std::size_t LineEnd(std::size_t line) const;
  std::size_t LineOfPos(std::size_t pos) const;

  // One level of undo: a step remembers the piece list (the buffers never change,
  // so the list alone brings the text back) and the selection before the step.
  void SaveUndo(std::size_t selStart, std::size_t selEnd);
  bool CanUndo() const { return undo_ != nullptr; }
  // Swaps the text with the remembered one; a second undo takes the step again.
  // Returns the selection remembered with it.
  bool Undo(std::size_t& selStart, std::size_t& selEnd);
  // What Undo would change: the `removed` bytes at `from` give way to
  // `inserted` bytes of the remembered text. False when there is no step.
  bool UndoChange(std::size_t& from, std::size_t& removed, std::size_t& inserted) const;
  void DropUndo();

  // Counts each change of the text, so that caches can tell they are stale.
  std::uint64_t Version() const { return version_; }
  // The bytes before the returned position are the same as at `version`
  // (0 when that is too long ago to tell).
  std::size_t UnchangedBefore(std::uint64_t version) const;
  std::size_t PieceCount() const { return pieces_.size(); }

 private:
  enum TBufferId : std::uint8_t { Original, Added, Prepended };
  struct TPiece {
    TBufferId Buffer;
    // Original and Added: offset of the first byte. Prepended: distance of the
    // first byte from the buffer's end, which stays put while it grows at its front.
    std::uint32_t Offset;
    std::uint32_t Length;
    std::uint32_t LineFeeds;
  };
  struct TUndoStep;

  const char* PieceData(const TPiece& piece) const;
  std::uint32_t LineFeedsBefore(const TPiece& piece, std::uint32_t count) const;
  // Offset inside the piece of its n-th line feed (0 = the first).
  std::uint32_t NthLineFeed(const TPiece& piece, std::uint32_t n) const;
  std::size_t PieceIndexOf(std::size_t pos) const;
  std::size_t SplitAt(std::size_t pos);
  std::uint32_t AppendAdded(std::string_view bytes);
  void Prepend(std::string_view bytes, std::string_view tail);
  // Bytes just put in front of the prepended buffer join the text at its
  // start: the first piece grows where it is the one they precede, else they
  // make a piece of their own, for which room was made before.
  void TakeFront(std::uint32_t length, std::uint32_t feeds, bool growsFirstPiece) noexcept;
  void AddLineToTopRunSlowly(std::string_view line);
  // Puts line and CR LF in front; the room for both and their feed is there.
  void PutLineInFront(std::string_view line) {
    const std::size_t size = line.size() + 2;
    char* front = prepended_.GrowFront(size);
    if (!line.empty()) std::memcpy(front, line.data(), line.size());
    front[line.size()] = '\r';
    front[line.size() + 1] = '\n';
    // The LF is the last byte put: the nearest to the old front.
    prependedFeeds_.push_back(static_cast<std::uint32_t>(prepended_.Length() - size + 1));
    runBytes_ += size;
    ++runFeeds_;
  }
  // Room for `extra` more pieces, so that the edit after it cannot fail half done.
  void ReservePieces(std::size_t extra);
  void RebuildSums();
  void Compact();
  void Changed(std::size_t from);

  using TLineFeeds = TBigVector<std::uint32_t>;

  TBigBuffer original_;
  TLineFeeds originalFeeds_;
  std::string added_;
  TLineFeeds addedFeeds_;
  TFrontGrowingBuffer prepended_;
  TLineFeeds prependedFeeds_;  // distances from the end, ascending

  std::vector<TPiece> pieces_;
  std::vector<std::uint64_t> starts_;     // starts_[i]: text offset of piece i; one more at the end
  std::vector<std::uint64_t> lineFeeds_;  // line feeds before piece i; one more at the end
  std::size_t length_ = 0;
  // The top run not yet published: the bytes just in front of the prepended
  // bytes that pieces use, and their line feeds.
  std::size_t runBytes_ = 0;
  std::uint32_t runFeeds_ = 0;
  bool runOpen_ = false;  // lines came since the run's last end
  // Pieces count in 32 bits: a run stops growing the buffer past that.
  static constexpr std::size_t RunLimit = 0xFFFFFFFFu;
  std::uint64_t version_ = 0;
  std::unique_ptr<TUndoStep> undo_;
  // Where the latest changes began, for UnchangedBefore.
  struct TChange {
    std::uint64_t Version;
    std::size_t From;
  };
  static constexpr std::size_t ChangesKept = 32;
  TChange changes_[ChangesKept] = {};
};

}  // namespace vcl
