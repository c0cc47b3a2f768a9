/*
 * Builds the stream helpers on the virtual Read, Size and Position, and supplies those for a file
 * and for bytes in memory. Read may return less than asked, and 0 means the end: ReadBuffer treats
 * an early end as an error, while ReadUpTo, which both ReadRest forms use, keeps what came.
 */
#include "platform/system/Streams.h"

#include <algorithm>
#include <cstring>

#include "platform/memory/PageReadier.h"
#include "platform/system/Exceptions.h"
#include "platform/system/SystemErrors.h"

namespace vcl {

namespace {

// A smaller buffer is backed by the read sooner than a thread starts.
constexpr std::size_t ReadyFrom = std::size_t{8} << 20;

}  // namespace

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    std::size_t n = Read(out, count);
    // The bytes that came before the end are already in buffer, and the position has moved past
    // them.
    if (n == 0) throw EReadError(SReadError);
    out += n;
    count -= n;
  }
}

std::size_t TStream::ReadUpTo(void* buffer, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t got = 0;
  while (got < count) {
    std::size_t n = Read(out + got, count - got);
    if (n == 0) break;  // the file shrank meanwhile: keep what it had
    got += n;
  }
  return got;
}

std::size_t TStream::BytesLeft() const {
  // A file that shrinks can leave the position past its end; the negative difference must not
  // become a huge unsigned size.
  const std::int64_t left = Size() - Position();
  return left > 0 ? static_cast<std::size_t>(left) : 0;
}

std::vector<std::uint8_t> TStream::ReadRest() {
  std::vector<std::uint8_t> bytes(BytesLeft());
  bytes.resize(ReadUpTo(bytes.data(), bytes.size()));
  return bytes;
}

TBigBuffer TStream::ReadRestToBuffer(std::size_t capacity) {
  const std::size_t left = BytesLeft();
  TBigBuffer bytes = TBigBuffer::Reserve(std::max(capacity, left), TNewBytes::Overwritten);
  bytes.Resize(left);
  // The read fills the buffer from its start; meanwhile the other processor
  // backs its pages from the end, and the two meet on the way.
  TPageReadier readier;
  if (left >= ReadyFrom && TPageReadier::Worthwhile()) readier.Ready(bytes.Data(), left);
  const std::size_t got = ReadUpTo(bytes.Data(), left);
  // Stopped before Resize and before the buffer leaves this function. Being declared after bytes,
  // the readier is also destroyed first if a read raises.
  readier.Stop();
  bytes.Resize(got);
  return bytes;
}

std::string CannotOpenMessage(const std::string& fileName, int systemCode) {
  return "Cannot open file \"" + ExpandFileName(fileName) + "\". " +
         TrimSystemMessage(SysErrorMessage(systemCode));
}

TFileStream::TFileStream(const std::string& fileName) {
  if (int code = file_.Open(ExpandFileName(fileName)); code != 0)
    throw EFOpenError(CannotOpenMessage(fileName, code));
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  int code = 0;
  std::ptrdiff_t n = file_.Read(buffer, count, &code);
  if (n < 0) throw EReadError(SReadError);
  position_ += n;
  return static_cast<std::size_t>(n);
}

void TFileStream::SetPosition(std::int64_t position) {
  std::int64_t at = file_.Seek(position, SEEK_SET);
  // A refused seek leaves position_ as it was.
  if (at >= 0) position_ = at;
}

std::int64_t TFileStream::Size() const { return file_.Size(); }

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  // position_ never exceeds size_, since SetPosition clamps it and Read adds at most the rest, so
  // the subtraction cannot wrap.
  std::size_t n = std::min(count, size_ - position_);
  if (n) std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return n;
}

void TMemoryStream::SetPosition(std::int64_t position) {
  position_ = static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(size_)));
}

}  // namespace vcl
