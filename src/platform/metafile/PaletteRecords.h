#pragma once
// Palettes as metafile records hold them: arrays of four-byte entries in the
// system's own palette-entry layout (red, green, blue, flags), alone or after
// a logical palette's version and count words.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dib/Palette.h"
#include "platform/metafile/RecordView.h"

namespace vcl {

// `count` entries at `at`; none when they lie outside the record or there are
// more than a palette holds.
std::optional<std::vector<TRGBQuad>> ReadPaletteEntries(const TRecordView& r, std::size_t at, std::uint64_t count);

// A logical palette at `at`: version (16-bit, not checked), entry count
// (16-bit), the entries. None when it does not fit the record.
std::shared_ptr<TLogPalette> ReadLogPalette(const TRecordView& r, std::size_t at);

// Sets `count` entries from `first` on to the record's entries at `at`; entries
// past the palette's end are not set, and entries outside the record set nothing.
void SetPaletteEntries(TLogPalette& palette, std::uint32_t first, const TRecordView& r, std::size_t at,
                       std::uint32_t count);

// Grows or shrinks a palette; new entries are black. A size above what a
// palette holds changes nothing.
void ResizePalette(TLogPalette& palette, std::uint32_t count);

}  // namespace vcl
