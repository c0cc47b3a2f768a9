#pragma once
// Memory handed between the window and a decoder: an anonymous memory file
// that its maker fills and then seals, so that neither side can change, grow
// or shrink it afterwards, and the side that takes it can trust its size.
#include <cstddef>
#include <cstdint>

#include "platform/system/Streams.h"

namespace vcl {

class TSealedMemory {
 public:
  TSealedMemory() = default;
  ~TSealedMemory();
  TSealedMemory(TSealedMemory&& other) noexcept;
  TSealedMemory& operator=(TSealedMemory&& other) noexcept;
  TSealedMemory(const TSealedMemory&) = delete;
  TSealedMemory& operator=(const TSealedMemory&) = delete;

  // The rest of the stream, read as TStream::ReadRest reads it (a stream that
  // ends early yields what it had), then sealed. Memory the system refuses
  // raises std::bad_alloc.
  static TSealedMemory ReadRest(TStream& stream);

  // A new, empty memory to write into; Seal() ends the writing.
  static TSealedMemory Create(const char* name);
  // Writes at the end. Raises std::bad_alloc when the system refuses the memory.
  void Append(const void* data, std::size_t size);
  void Seal();

  // Takes a descriptor received from the other side. Refuses (false) one that
  // is not an anonymous memory file sealed against every change.
  static bool Adopt(int fd, TSealedMemory& out);

  bool Valid() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  std::size_t Size() const { return size_; }

  // Copies `size` bytes from `offset`; false when they are not all there.
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const;

  // The bytes, read only, while the view lives.
  class TView {
   public:
    TView() = default;
    ~TView();
    TView(TView&& other) noexcept;
    TView& operator=(TView&& other) noexcept;
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

   private:
    friend class TSealedMemory;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
  };
  // Raises std::bad_alloc when the system cannot map it.
  TView Map() const;

 private:
  void Close() noexcept;
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace vcl
