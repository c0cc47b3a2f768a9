/*
 * Reads and edits palettes for the records of both formats. Each read goes through
 * ReadPaletteEntries, which checks the whole array before copying.
 */
#include "platform/metafile/PaletteRecords.h"

#include <algorithm>

namespace vcl {

namespace {
constexpr std::size_t EntryBytes = 4;
}  // namespace

std::optional<std::vector<TRGBQuad>> ReadPaletteEntries(const TRecordView& r, std::size_t at, std::uint64_t count) {
  // Testing the count first also bounds the allocation below.
  if (count > MaxPaletteEntries || !r.HasArray(at, count, EntryBytes)) return std::nullopt;
  std::vector<TRGBQuad> entries(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = PaletteEntryAt(r.Data() + at + i * EntryBytes);
  return entries;
}

std::shared_ptr<TLogPalette> ReadLogPalette(const TRecordView& r, std::size_t at) {
  // The count follows the 16-bit version, hence the offsets 2 and 4.
  const std::optional<std::uint16_t> count = r.Value<std::uint16_t>(at + 2);
  if (!count) return nullptr;
  auto entries = ReadPaletteEntries(r, at + 4, *count);
  if (!entries) return nullptr;
  auto palette = std::make_shared<TLogPalette>();
  palette->Entries = std::move(*entries);
  return palette;
}

void SetPaletteEntries(TLogPalette& palette, std::uint32_t first, const TRecordView& r, std::size_t at,
                       std::uint32_t count) {
  if (first >= palette.Entries.size()) return;
  // The test above keeps this subtraction from wrapping. With 16 entries, first 10 and count 20, n
  // is 6, and only those 6 must lie inside the record.
  const std::size_t n = std::min<std::uint64_t>(count, palette.Entries.size() - first);
  auto entries = ReadPaletteEntries(r, at, n);
  if (!entries) return;
  std::copy(entries->begin(), entries->end(), palette.Entries.begin() + first);
}

void ResizePalette(TLogPalette& palette, std::uint32_t count) {
  if (count <= MaxPaletteEntries) palette.Entries.resize(count);
}

}  // namespace vcl
