#pragma once
// Byte streams: the file stream that picture kinds load from and the memory
// stream that stored records are read from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory/BigBuffer.h"
#include "platform/system/FileAccess.h"

namespace vcl {

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads at most `count` bytes; returns how many were read.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual std::int64_t Position() const = 0;
  virtual void SetPosition(std::int64_t position) = 0;
  virtual std::int64_t Size() const = 0;

  // Reads exactly `count` bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* buffer, std::size_t count);
  // Everything from the current position to the end, read with as many requests
  // as it takes; a stream that ends early yields what it had. Running out of
  // memory raises std::bad_alloc.
  std::vector<std::uint8_t> ReadRest();
  // The same into a big buffer, for a file kept whole, with address space for
  // at least `capacity` bytes (for a text widened in place): room past the
  // bytes read holds anything until its owner writes it.
  TBigBuffer ReadRestToBuffer(std::size_t capacity = 0);

  // The bytes from the position to the end as the size says now.
  std::size_t BytesLeft() const;
  // Reads until `count` bytes are in or the stream ends; returns how many came.
  std::size_t ReadUpTo(void* buffer, std::size_t count);
};

// A file opened for reading under the sharing rule. A failure to open raises
// EFOpenError "Cannot open file "%s". %s" with the expanded path.
class TFileStream : public TStream {
 public:
  explicit TFileStream(const std::string& fileName);
  std::size_t Read(void* buffer, std::size_t count) override;
  std::int64_t Position() const override { return position_; }
  void SetPosition(std::int64_t position) override;
  std::int64_t Size() const override;

 private:
  TSharedReadFile file_;
  std::int64_t position_ = 0;
};

// A read-only view of bytes held elsewhere.
class TMemoryStream : public TStream {
 public:
  TMemoryStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t Read(void* buffer, std::size_t count) override;
  std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
  void SetPosition(std::int64_t position) override;
  std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// The message of a failed open: "Cannot open file "%s". %s".
std::string CannotOpenMessage(const std::string& fileName, int systemCode);

}  // namespace vcl
