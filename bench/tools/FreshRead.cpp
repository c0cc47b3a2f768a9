// The floor of a whole-text load on this machine: the file read by one request
// into fresh memory of its size, on large pages as the program's big buffers
// are, and its lines counted. Prints the line count.
//   velmora_fresh_read FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "FreshMemory.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  char* bytes = velmora_bench::FreshMemory(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes + got, size - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::size_t lines = 0;
  for (const char* p = bytes; (p = static_cast<const char*>(std::memchr(p, '\n', bytes + got - p))); ++p) ++lines;
  std::printf("%zu\n", lines);
  return 0;
}
