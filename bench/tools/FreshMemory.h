#pragma once
// Fresh anonymous memory for the floor programs, on large pages where the
// system gives them (as the program's big buffers ask), never touched before
// the caller writes it.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace velmora_bench {

inline char* FreshMemory(std::size_t size) {
  constexpr std::size_t large = std::size_t{2} << 20;
  const std::size_t span = (size + 2 * large - 1) / large * large;
  void* range = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (range == MAP_FAILED) {
    std::perror("mmap");
    std::exit(1);
  }
  auto* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(range) + large - 1) / large * large);
  ::madvise(aligned, span - large, MADV_HUGEPAGE);
  return aligned;
}

}  // namespace velmora_bench
