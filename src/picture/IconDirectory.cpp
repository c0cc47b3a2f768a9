#include "picture/IconDirectory.h"

#include <cstdlib>
#include <limits>

#include "platform/system/ByteReader.h"

namespace vcl {

namespace {

// Colour counts compared as numbers, with "unlimited" above every count.
std::uint64_t Colors(std::uint32_t count) {
  return count == 0 ? std::numeric_limits<std::uint64_t>::max() : count;
}

// One side of the size rule: no farther from the standard than the choice,
// and a side larger than the standard only replaces a choice at least as large.
bool SideFits(int candidate, int chosen, int standard) {
  if (std::abs(candidate - standard) > std::abs(chosen - standard)) return false;
  return candidate <= standard || chosen >= candidate;
}

}  // namespace

std::optional<TIconHeader> ReadIconHeader(const std::uint8_t* data, std::size_t size) {
  TByteReader reader(data, size);
  auto reserved = reader.U16();
  auto type = reader.U16();
  auto count = reader.U16();
  if (!reserved || !type || !count) return std::nullopt;
  return TIconHeader{*reserved, *type, *count};
}

std::optional<std::vector<TIconDirEntry>> ReadIconDirectory(const std::uint8_t* data, std::size_t size) {
  auto header = ReadIconHeader(data, size);
  if (!header || header->Count == 0) return std::nullopt;
  // The whole directory must lie inside the bytes before any entry is read.
  if (header->Count > (size - IconHeaderSize) / IconDirEntrySize) return std::nullopt;

  TByteReader reader(data, size);
  reader.Seek(IconHeaderSize);
  std::vector<TIconDirEntry> entries(header->Count);
  for (TIconDirEntry& entry : entries) {
    std::uint8_t width = *reader.U8();
    std::uint8_t height = *reader.U8();
    std::uint16_t colors = *reader.U16();
    reader.Skip(4);  // planes and bits per pixel: the choice does not use them
    entry.Width = width == 0 ? 256 : width;
    entry.Height = height == 0 ? 256 : height;
    entry.ColorCount = colors;
    entry.BytesInRes = *reader.U32();
    entry.ImageOffset = *reader.U32();
  }
  return entries;
}

std::size_t ChooseIconImage(const std::vector<TIconDirEntry>& entries, const TIconChoiceRules& rules) {
  std::size_t chosen = 0;
  const std::uint64_t display = Colors(rules.DisplayColors);
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const TIconDirEntry& candidate = entries[i];
    const TIconDirEntry& current = entries[chosen];
    if (Colors(candidate.ColorCount) > display) continue;
    if (Colors(candidate.ColorCount) < Colors(current.ColorCount)) continue;
    if (!SideFits(candidate.Width, current.Width, rules.StandardWidth)) continue;
    if (!SideFits(candidate.Height, current.Height, rules.StandardHeight)) continue;
    chosen = i;
  }
  return chosen;
}

std::size_t ChooseLargestIconImage(const std::vector<TIconDirEntry>& entries) {
  std::size_t chosen = 0;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const TIconDirEntry& candidate = entries[i];
    const TIconDirEntry& current = entries[chosen];
    const long long candidateArea = 1LL * candidate.Width * candidate.Height;
    const long long currentArea = 1LL * current.Width * current.Height;
    if (candidateArea < currentArea) continue;
    if (candidateArea == currentArea && Colors(candidate.ColorCount) < Colors(current.ColorCount)) continue;
    chosen = i;
  }
  return chosen;
}

}  // namespace vcl
