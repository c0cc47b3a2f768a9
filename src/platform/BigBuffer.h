#pragma once
// Memory for the big blocks of a load: a text file's bytes and the pane's
// text, the tables that grow with them, the pixels of a picture.
//
// Fresh memory costs the system a fault for every page first written; in
// 4 KiB pages that was most of a big load, and zeroing a block only to
// overwrite it cost as much again. A big buffer is address space mapped for it
// alone, backed by large (2 MiB) pages where the system allows, never written
// before its owner writes it (the system's fresh pages read as zero), and
// unmapped when it goes, so a load leaves no memory behind. A small one is a
// zeroed heap block.
#include <cstddef>

namespace vcl {

class TBigBuffer {
 public:
  // Buffers from this size on are mapped; smaller ones live on the heap.
  static constexpr std::size_t MappedFrom = std::size_t{1} << 20;
  // The system's large page, the step in which mapped memory is made usable.
  static constexpr std::size_t LargePage = std::size_t{2} << 20;

  TBigBuffer() noexcept = default;
  // Address space for `capacity` bytes, none of them usable yet (Size() 0).
  // Raises std::bad_alloc when the system has none to give.
  static TBigBuffer Reserve(std::size_t capacity);
  // `size` usable bytes, all zero.
  static TBigBuffer Allocate(std::size_t size);

  ~TBigBuffer();
  TBigBuffer(TBigBuffer&& other) noexcept;
  TBigBuffer& operator=(TBigBuffer&& other) noexcept;
  TBigBuffer(const TBigBuffer&) = delete;
  TBigBuffer& operator=(const TBigBuffer&) = delete;

  char* Data() { return data_; }
  const char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }

  // Makes the first `size` bytes (at most Capacity()) the buffer's bytes.
  // Bytes never usable before read as zero; whole large pages past a smaller
  // size go back to the system. Raises std::bad_alloc when the system refuses
  // the memory; the bytes held stay as they were.
  void Resize(std::size_t size);
  // Makes bytes [from, to) of the capacity usable without changing Size(),
  // for a buffer that fills from its end. Raises as Resize does.
  void Commit(std::size_t from, std::size_t to);

 private:
  bool Mapped() const { return mapped_ != 0; }
  void Release() noexcept;

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mapped_ = 0;  // bytes of address space mapped; 0 for a heap block
  // The usable part of a mapping, in whole large pages.
  std::size_t usableFrom_ = 0;
  std::size_t usableTo_ = 0;
};

}  // namespace vcl
