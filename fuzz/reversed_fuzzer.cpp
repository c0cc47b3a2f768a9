// The line reader with the reversed load over bytes held in memory.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/encoding/CodePage.h"
#include "platform/system/Exceptions.h"
#include "platform/vcl/Classes.h"
#include "text/LineReader.h"
#include "text/ReverseLine.h"
#include "text/ReversedLoad.h"

namespace {

// Hands out at most `piece` bytes a read, as a file that a writer is busy
// with may: small inputs then still cross the reader's buffer boundaries.
class TMemorySource : public vcl::TTextSource {
 public:
  TMemorySource(const std::uint8_t* data, std::size_t size, std::size_t piece)
      : data_(data), size_(size), piece_(piece) {}
  int Open(const std::string&) override { return 0; }
  std::ptrdiff_t Read(void* buffer, std::size_t count, int*) override {
    std::size_t n = std::min({count, piece_, size_ - pos_});
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  int Close() override { return 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, piece_, pos_ = 0;
};

class TCountingLines : public vcl::TStrings {
 public:
  void Clear() override { bytes = 0; }
  void Insert(int, const std::string& s) override { bytes += s.size(); }
  void LoadFromFile(const std::string&) override {}
  std::size_t bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vcl::SetCodePage(size % 2 ? "UTF-8" : "SHIFT_JIS");
  vcl::TTextFile file(std::make_unique<TMemorySource>(data, size, 1 + size / 2 % 128));
  TCountingLines lines;
  try {
    vcl::LoadReversed(file, "memory", lines);
  } catch (const vcl::Exception&) {
  }
  // What the pane receives is never more than the file held.
  if (lines.bytes > size) std::abort();
  // Under a single-byte code page, reversing a line twice gives it back.
  vcl::SetCodePage("WINDOWS-1252");
  std::string_view line(reinterpret_cast<const char*>(data), size);
  if (vcl::ReverseLine(vcl::ReverseLine(line)) != line) std::abort();
  (void)vcl::ReverseLine(line);
  return 0;
}
