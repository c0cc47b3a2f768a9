#pragma once
// Memory for the big blocks of a load: a text file's bytes and the pane's
// text, the tables that grow with them, the pixels of a picture.
//
// Fresh memory costs the system a fault for every page first written; in
// 4 KiB pages that was most of a big load, and zeroing a block only to
// overwrite it cost as much again. A big buffer is address space mapped for it
// alone, backed by large (2 MiB) pages where the system allows, never written
// before its owner writes it (the system's fresh pages read as zero), and
// unmapped when it goes unless its pages are kept as spares (below). A small
// one is a zeroed heap block.
//
// Memory that the program already holds costs nothing to write, while fresh
// memory costs the system's zeroing of every page and, on a virtual machine,
// the host's backing it again once it was given back a few seconds after it
// was freed. So while the program keeps spares, the memory of a mapped buffer
// that goes stays with the program as spare pages, and the buffers made
// usable next take them before asking for fresh ones: the pane's old text is
// the memory of the next load. The application gives the spares back once it
// has gone idle.
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/memory/SparePages.h"

namespace vcl {

// What a buffer's new bytes must read as before its owner writes them.
enum class TNewBytes {
  Zero,         // zero, as fresh memory reads
  Overwritten,  // anything: the owner writes every byte before it reads it
};

class TBigBuffer {
 public:
  // Buffers from this size on are mapped; smaller ones live on the heap.
  static constexpr std::size_t MappedFrom = std::size_t{1} << 20;
  // The system's large page, the step in which mapped memory is made usable.
  static constexpr std::size_t LargePage = std::size_t{2} << 20;

  TBigBuffer() noexcept = default;
  // Address space for `capacity` bytes, none of them usable yet (Size() 0).
  // Raises std::bad_alloc when the system has none to give.
  static TBigBuffer Reserve(std::size_t capacity, TNewBytes newBytes = TNewBytes::Zero);
  // `size` usable bytes, all zero.
  static TBigBuffer Allocate(std::size_t size);
  // The first `size` bytes of a memory file sealed by another process,
  // mapped copy-on-write: taking them copies nothing, and what this process
  // writes stays its own. The caller checked that the file holds them.
  // Raises std::bad_alloc when they cannot be mapped.
  static TBigBuffer MapMemoryFile(int fd, std::size_t size);

  // Whether the memory of mapped buffers that go is kept as spares (off
  // until asked for; turning it off gives the spares back). `whenKept` runs
  // each time a buffer's memory becomes spares.
  static void KeepSpares(bool keep, std::function<void()> whenKept = {});
  // Gives every spare page back to the system, and unmaps the memory files
  // let go of meanwhile.
  static void ReleaseSpares();
  // The bytes held as spares now, and made usable from spares since the start.
  static std::size_t SpareBytes();
  static std::size_t SpareBytesTaken();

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
  // Bytes never usable before read as zero (unless the buffer was reserved
  // for bytes its owner overwrites); whole large pages past a smaller size go
  // back to the system. Raises std::bad_alloc when the system refuses
  // the memory; the bytes held stay as they were.
  void Resize(std::size_t size);
  // Makes bytes [from, to) of the capacity usable without changing Size(),
  // for a buffer that fills from its end. Raises as Resize does.
  void Commit(std::size_t from, std::size_t to);

 private:
  bool Mapped() const { return mapped_ != 0; }
  bool OfFile() const { return ofFile_; }
  void Release() noexcept;
  // Makes [from, to) of the mapping usable, spare pages first, from the end
  // nearest to what the owner writes next.
  void MakeUsable(std::size_t from, std::size_t to, spare_pages::TFrom nearest);
  // The runs of large pages in [from, to) of the mapping that hold memory.
  struct TPageRun {
    std::size_t From, To;
  };
  std::vector<TPageRun> ResidentRuns(std::size_t from, std::size_t to) const;

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mapped_ = 0;  // bytes of address space mapped; 0 for a heap block
  // The usable part of a mapping, in whole large pages.
  std::size_t usableFrom_ = 0;
  std::size_t usableTo_ = 0;
  TNewBytes newBytes_ = TNewBytes::Zero;
  // A memory file's mapping: all of it usable, and never spares.
  bool ofFile_ = false;
};

}  // namespace vcl
