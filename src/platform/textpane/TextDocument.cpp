#include "platform/textpane/TextDocument.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/encoding/ByteScan.h"

namespace vcl {

namespace {

constexpr std::size_t BufferLimit = std::numeric_limits<std::uint32_t>::max();

// Offsets of the line feeds in bytes, each plus `base`, appended to `feeds`.
template <typename Feeds>
std::uint32_t CollectLineFeeds(std::string_view bytes, std::size_t base, Feeds& feeds) {
  std::uint32_t count = 0;
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  for (const char* p = begin; p < end;) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!hit) break;
    const char* lf = static_cast<const char*>(hit);
    feeds.push_back(static_cast<std::uint32_t>(base + static_cast<std::size_t>(lf - begin)));
    ++count;
    p = lf + 1;
  }
  return count;
}

}  // namespace

struct TTextDocument::TUndoStep {
  std::vector<TPiece> Pieces;
  std::size_t SelStart;
  std::size_t SelEnd;
  // The first position that the step's edits changed: before it, the text
  // with and without the step is the same.
  std::size_t ChangedFrom;
};

TTextDocument::TTextDocument() : addedFeeds_(BufferLimit), prependedFeeds_(BufferLimit) { RebuildSums(); }
TTextDocument::~TTextDocument() = default;

void TTextDocument::SetText(TCrLfText text) {
  // Everything that allocates comes first: a text that does not fit in
  // memory leaves the document as it was.
  const std::size_t size = text.Bytes.Size();
  std::vector<TPiece> pieces;
  if (size > 0)
    pieces.push_back({Original, 0, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(text.LineFeeds.size())});
  starts_.reserve(2);
  lineFeeds_.reserve(2);
  original_ = std::move(text.Bytes);
  originalFeeds_ = std::move(text.LineFeeds);
  std::string().swap(added_);
  addedFeeds_.clear();
  prepended_.Clear();
  prependedFeeds_.clear();
  runBytes_ = 0;
  runFeeds_ = 0;
  runOpen_ = false;
  pieces_.swap(pieces);
  undo_.reset();
  ++version_;
  Changed(0);
  RebuildSums();
}

void TTextDocument::SetText(std::string_view bytes) {
  TCrLfText text{TBigBuffer::Allocate(bytes.size()), TLineFeeds(BufferLimit)};
  if (!bytes.empty()) std::memcpy(text.Bytes.Data(), bytes.data(), bytes.size());
  CollectLineFeeds(bytes, 0, text.LineFeeds);
  SetText(std::move(text));
}

void TTextDocument::Clear() { SetText(std::string_view()); }

void TTextDocument::InsertAtTop(std::string_view bytes, std::string_view tail) {
  PublishTopRun();
  std::size_t size = bytes.size() + tail.size();
  if (size == 0) return;
  if (prepended_.Length() + size > BufferLimit) Compact();
  // Line after line inserted at the top grows one piece: the reversed load
  // keeps the piece list at one entry, and only a new piece needs room.
  const std::size_t oldFront = prepended_.Length();
  const bool growsFirstPiece = !pieces_.empty() && pieces_[0].Buffer == Prepended && pieces_[0].Offset == oldFront;
  if (!growsFirstPiece) ReservePieces(1);
  // Should Prepend fail half way, the bytes it put in front belong to no
  // piece: the text stays as it was.
  std::size_t feedsBefore = prependedFeeds_.size();
  Prepend(bytes, tail);
  TakeFront(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(prependedFeeds_.size() - feedsBefore),
            growsFirstPiece);
}

void TTextDocument::TakeFront(std::uint32_t length, std::uint32_t feeds, bool growsFirstPiece) noexcept {
  if (growsFirstPiece) {
    pieces_[0].Offset += length;
    pieces_[0].Length += length;
    pieces_[0].LineFeeds += feeds;
    // Every later piece moves by what was inserted.
    for (std::size_t i = 1; i < starts_.size(); ++i) {
      starts_[i] += length;
      lineFeeds_[i] += feeds;
    }
    length_ += length;
  } else {
    // The room for this piece was made before its bytes were put in front.
    pieces_.insert(pieces_.begin(), TPiece{Prepended, static_cast<std::uint32_t>(prepended_.Length()), length, feeds});
    RebuildSums();
  }
  undo_.reset();
  ++version_;
  Changed(0);
}

void TTextDocument::AddLineToTopRunSlowly(std::string_view line) {
  const std::size_t size = line.size() + 2;
  if (prepended_.Length() + size > RunLimit) {
    // Past what a piece can count: the text takes the run, then the line as
    // an insert of its own, which compacts the text first.
    PublishTopRun();
    InsertAtTop(line, "\r\n");
    return;
  }
  // What may fail comes first, so a refused line leaves the run as it was:
  // room in the piece list for the run's piece, for its feed, for its bytes.
  if (runBytes_ == 0) ReservePieces(1);
  if (!runOpen_) {
    // Many lines are coming: their memory is backed ahead of them where a
    // second processor is there for it.
    runOpen_ = true;
    prepended_.ReadyAhead(TPageReadier::Worthwhile());
  }
  prependedFeeds_.reserve(prependedFeeds_.size() + 1);
  prepended_.MakeRoom(size);
  PutLineInFront(line);
}

void TTextDocument::EndTopRun() noexcept {
  PublishTopRun();
  runOpen_ = false;
  prepended_.ReadyAhead(false);
}

void TTextDocument::PublishTopRun() noexcept {
  if (runBytes_ == 0) return;
  const auto length = static_cast<std::uint32_t>(runBytes_);
  const std::uint32_t feeds = runFeeds_;
  const std::size_t oldFront = prepended_.Length() - runBytes_;
  runBytes_ = 0;
  runFeeds_ = 0;
  // The room for a piece of its own was made with the run's first line.
  TakeFront(length, feeds, !pieces_.empty() && pieces_[0].Buffer == Prepended && pieces_[0].Offset == oldFront);
}

void TTextDocument::Replace(std::size_t pos, std::size_t count, std::string_view bytes) {
  PublishTopRun();
  pos = std::min(pos, length_);
  count = std::min(count, length_ - pos);
  if (count == 0 && bytes.empty()) return;
  if (added_.size() + bytes.size() > BufferLimit) Compact();
  // What may fail comes first: room for two splits and one new piece, and
  // the new bytes, which belong to no piece until the list is changed.
  ReservePieces(3);
  std::size_t feedsBefore = addedFeeds_.size();
  std::uint32_t offset = bytes.empty() ? 0 : AppendAdded(bytes);
  std::size_t first = SplitAt(pos);
  std::size_t last = SplitAt(pos + count);
  pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first), pieces_.begin() + static_cast<std::ptrdiff_t>(last));
  if (!bytes.empty()) {
    auto feeds = static_cast<std::uint32_t>(addedFeeds_.size() - feedsBefore);
    auto length = static_cast<std::uint32_t>(bytes.size());
    // Typing appends to the piece it typed last.
    if (first > 0 && pieces_[first - 1].Buffer == Added &&
        pieces_[first - 1].Offset + pieces_[first - 1].Length == offset) {
      pieces_[first - 1].Length += length;
      pieces_[first - 1].LineFeeds += feeds;
    } else {
      pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first), TPiece{Added, offset, length, feeds});
    }
  }
  if (undo_) undo_->ChangedFrom = std::min(undo_->ChangedFrom, pos);
  ++version_;
  Changed(pos);
  RebuildSums();
}

void TTextDocument::ReplaceAsNewStep(std::size_t pos, std::size_t count, std::string_view bytes,
                                     std::size_t selStart, std::size_t selEnd) {
  // Compacting drops the buffers that a step's pieces point into: it must
  // come before the step is taken.
  PublishTopRun();
  if (added_.size() + bytes.size() > BufferLimit) Compact();
  auto step = std::make_unique<TUndoStep>(TUndoStep{pieces_, selStart, selEnd, std::min(pos, length_)});
  Replace(pos, count, bytes);
  undo_ = std::move(step);
}

std::string TTextDocument::Text() const {
  std::string out;
  out.reserve(length_);
  for (const TPiece& piece : pieces_) out.append(PieceData(piece), piece.Length);
  return out;
}

bool TTextDocument::Equals(std::string_view bytes) const {
  if (bytes.size() != length_) return false;
  std::size_t at = 0;
  for (const TPiece& piece : pieces_) {
    if (piece.Length && std::memcmp(PieceData(piece), bytes.data() + at, piece.Length) != 0) return false;
    at += piece.Length;
  }
  return true;
}

std::string TTextDocument::Read(std::size_t pos, std::size_t count) const {
  std::string out;
  ReadInto(pos, count, out);
  return out;
}

void TTextDocument::ReadInto(std::size_t pos, std::size_t count, std::string& out) const {
  if (pos >= length_) return;
  count = std::min(count, length_ - pos);
  for (std::size_t i = PieceIndexOf(pos); count > 0 && i < pieces_.size(); ++i) {
    std::size_t rel = pos - starts_[i];
    std::size_t take = std::min<std::size_t>(count, pieces_[i].Length - rel);
    out.append(PieceData(pieces_[i]) + rel, take);
    pos += take;
    count -= take;
  }
}

char TTextDocument::ByteAt(std::size_t pos) const {
  if (pos >= length_) return '\0';
  std::size_t i = PieceIndexOf(pos);
  return PieceData(pieces_[i])[pos - starts_[i]];
}

std::string_view TTextDocument::ChunkAt(std::size_t pos) const {
  if (pos >= length_) return {};
  std::size_t i = PieceIndexOf(pos);
  std::size_t rel = pos - starts_[i];
  return {PieceData(pieces_[i]) + rel, pieces_[i].Length - rel};
}

std::string_view TTextDocument::ChunkBefore(std::size_t pos) const {
  if (pos == 0 || pos > length_) return {};
  std::size_t i = PieceIndexOf(pos - 1);
  return {PieceData(pieces_[i]), pos - starts_[i]};
}

std::size_t TTextDocument::LineStart(std::size_t line) const {
  if (line == 0) return 0;
  if (line >= LineCount()) return length_;
  // The line starts after the line's-th line feed of the text.
  auto it = std::upper_bound(lineFeeds_.begin(), lineFeeds_.end(), static_cast<std::uint64_t>(line - 1));
  auto i = static_cast<std::size_t>(it - lineFeeds_.begin()) - 1;
  auto n = static_cast<std::uint32_t>(line - 1 - lineFeeds_[i]);
  return starts_[i] + NthLineFeed(pieces_[i], n) + 1;
}

std::size_t TTextDocument::LineEnd(std::size_t line) const {
  if (line + 1 >= LineCount()) return length_;
  std::size_t lineFeed = LineStart(line + 1) - 1;
  if (lineFeed > LineStart(line) && ByteAt(lineFeed - 1) == '\r') return lineFeed - 1;
  return lineFeed;
}

std::size_t TTextDocument::LineOfPos(std::size_t pos) const {
  if (pos >= length_) return LineCount() - 1;
  std::size_t i = PieceIndexOf(pos);
  return lineFeeds_[i] + LineFeedsBefore(pieces_[i], static_cast<std::uint32_t>(pos - starts_[i]));
}

void TTextDocument::SaveUndo(std::size_t selStart, std::size_t selEnd) {
  PublishTopRun();
  undo_ = std::make_unique<TUndoStep>(TUndoStep{pieces_, selStart, selEnd, std::numeric_limits<std::size_t>::max()});
}

void TTextDocument::DropUndo() { undo_.reset(); }

bool TTextDocument::Undo(std::size_t& selStart, std::size_t& selEnd) {
  PublishTopRun();
  if (!undo_) return false;
  if (undo_->Pieces.size() > pieces_.size()) ReservePieces(undo_->Pieces.size() - pieces_.size());
  std::swap(pieces_, undo_->Pieces);
  std::swap(selStart, undo_->SelStart);
  std::swap(selEnd, undo_->SelEnd);
  ++version_;
  Changed(undo_->ChangedFrom);
  RebuildSums();
  return true;
}

bool TTextDocument::UndoChange(std::size_t& from, std::size_t& removed, std::size_t& inserted) const {
  if (!undo_) return false;
  const std::vector<TPiece>& other = undo_->Pieces;
  std::size_t otherLength = 0;
  for (const TPiece& piece : other) otherLength += piece.Length;
  from = std::min({undo_->ChangedFrom, length_, otherLength});
  // The two texts end alike: what they share from their ends back is not changed.
  std::size_t same = 0;
  const std::size_t limit = std::min(length_, otherLength) - from;
  std::size_t here = pieces_.size(), there = other.size();
  std::uint32_t hereLeft = 0, thereLeft = 0;
  const char* hereData = nullptr;
  const char* thereData = nullptr;
  while (same < limit) {
    if (hereLeft == 0) {
      if (here == 0) break;
      --here;
      hereData = PieceData(pieces_[here]);
      hereLeft = pieces_[here].Length;
      continue;
    }
    if (thereLeft == 0) {
      if (there == 0) break;
      --there;
      thereData = PieceData(other[there]);
      thereLeft = other[there].Length;
      continue;
    }
    if (hereData[hereLeft - 1] != thereData[thereLeft - 1]) break;
    --hereLeft;
    --thereLeft;
    ++same;
  }
  removed = length_ - from - same;
  inserted = otherLength - from - same;
  return true;
}

std::size_t TTextDocument::UnchangedBefore(std::uint64_t version) const {
  std::size_t from = std::numeric_limits<std::size_t>::max();
  if (version > version_ || version_ - version > ChangesKept) return 0;
  for (std::uint64_t v = version + 1; v <= version_; ++v) {
    const TChange& change = changes_[v % ChangesKept];
    if (change.Version != v) return 0;
    from = std::min(from, change.From);
  }
  return from;
}

void TTextDocument::Changed(std::size_t from) { changes_[version_ % ChangesKept] = {version_, from}; }

void TTextDocument::ReservePieces(std::size_t extra) {
  std::size_t need = pieces_.size() + extra;
  if (pieces_.capacity() < need) pieces_.reserve(std::max(need, 2 * pieces_.capacity()));
  for (auto* sums : {&starts_, &lineFeeds_})
    if (sums->capacity() < need + 1) sums->reserve(std::max(need + 1, 2 * sums->capacity()));
}

const char* TTextDocument::PieceData(const TPiece& piece) const {
  switch (piece.Buffer) {
    case Original: return original_.Data() + piece.Offset;
    case Added: return added_.data() + piece.Offset;
    case Prepended: break;
  }
  return prepended_.End() - piece.Offset;
}

std::uint32_t TTextDocument::LineFeedsBefore(const TPiece& piece, std::uint32_t count) const {
  if (piece.Buffer == Prepended) {
    // The piece's first `count` bytes lie at distances (Offset - count, Offset].
    const auto& f = prependedFeeds_;
    auto hi = std::upper_bound(f.begin(), f.end(), piece.Offset);
    auto lo = std::upper_bound(f.begin(), f.end(), piece.Offset - count);
    return static_cast<std::uint32_t>(hi - lo);
  }
  const auto& f = piece.Buffer == Original ? originalFeeds_ : addedFeeds_;
  auto lo = std::lower_bound(f.begin(), f.end(), piece.Offset);
  auto hi = std::lower_bound(lo, f.end(), piece.Offset + count);
  return static_cast<std::uint32_t>(hi - lo);
}

std::uint32_t TTextDocument::NthLineFeed(const TPiece& piece, std::uint32_t n) const {
  if (piece.Buffer == Prepended) {
    // Later bytes of the piece lie nearer the end, at smaller distances.
    const auto& f = prependedFeeds_;
    auto hi = std::upper_bound(f.begin(), f.end(), piece.Offset);
    return piece.Offset - *(hi - 1 - n);
  }
  const auto& f = piece.Buffer == Original ? originalFeeds_ : addedFeeds_;
  auto lo = std::lower_bound(f.begin(), f.end(), piece.Offset);
  return *(lo + n) - piece.Offset;
}

std::size_t TTextDocument::PieceIndexOf(std::size_t pos) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), static_cast<std::uint64_t>(pos));
  std::size_t i = static_cast<std::size_t>(it - starts_.begin()) - 1;
  return std::min(i, pieces_.empty() ? 0 : pieces_.size() - 1);
}

std::size_t TTextDocument::SplitAt(std::size_t pos) {
  if (pos >= length_) return pieces_.size();
  std::size_t i = PieceIndexOf(pos);
  auto rel = static_cast<std::uint32_t>(pos - starts_[i]);
  if (rel == 0) return i;
  TPiece left = pieces_[i];
  TPiece right = left;
  left.Length = rel;
  left.LineFeeds = LineFeedsBefore(pieces_[i], rel);
  right.Offset = right.Buffer == Prepended ? right.Offset - rel : right.Offset + rel;
  right.Length -= rel;
  right.LineFeeds -= left.LineFeeds;
  pieces_[i] = left;
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i) + 1, right);
  RebuildSums();
  return i + 1;
}

std::uint32_t TTextDocument::AppendAdded(std::string_view bytes) {
  auto offset = static_cast<std::uint32_t>(added_.size());
  added_.append(bytes);
  CollectLineFeeds(bytes, offset, addedFeeds_);
  return offset;
}

void TTextDocument::Prepend(std::string_view bytes, std::string_view tail) {
  char* front = prepended_.GrowFront(bytes.size() + tail.size());
  std::size_t need = prepended_.Length();
  if (!bytes.empty()) std::memcpy(front, bytes.data(), bytes.size());
  // The tail is a line's CR LF: byte loops, not library calls.
  for (std::size_t i = 0; i < tail.size(); ++i) front[bytes.size() + i] = tail[i];
  // Distances from the end ascend towards the front: walk the new bytes
  // backwards, the tail before the bytes.
  for (std::size_t i = tail.size(); i-- > 0;)
    if (tail[i] == '\n') prependedFeeds_.push_back(static_cast<std::uint32_t>(need - bytes.size() - i));
  // Most bytes put at the top are one line, without a line feed of its own.
  if (bytescan::FindByte(front, front + bytes.size(), '\n') == front + bytes.size()) return;
  for (std::size_t end = bytes.size(); end > 0;) {
    const void* hit = ::memrchr(front, '\n', end);
    if (!hit) break;
    end = static_cast<std::size_t>(static_cast<const char*>(hit) - front);
    prependedFeeds_.push_back(static_cast<std::uint32_t>(need - end));
  }
}

void TTextDocument::RebuildSums() {
  starts_.resize(pieces_.size() + 1);
  lineFeeds_.resize(pieces_.size() + 1);
  std::uint64_t start = 0, feeds = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    starts_[i] = start;
    lineFeeds_[i] = feeds;
    start += pieces_[i].Length;
    feeds += pieces_[i].LineFeeds;
  }
  starts_.back() = start;
  lineFeeds_.back() = feeds;
  length_ = static_cast<std::size_t>(start);
}

void TTextDocument::Compact() {
  PublishTopRun();
  TCrLfText text{TBigBuffer::Allocate(length_), TLineFeeds(BufferLimit)};
  std::size_t at = 0;
  for (const TPiece& piece : pieces_) {
    std::memcpy(text.Bytes.Data() + at, PieceData(piece), piece.Length);
    at += piece.Length;
  }
  CollectLineFeeds({text.Bytes.Data(), length_}, 0, text.LineFeeds);
  std::uint64_t version = version_;
  SetText(std::move(text));
  version_ = version + 1;
}

}  // namespace vcl
