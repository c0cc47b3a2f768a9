#pragma once
// Logical palettes: the colours that palette indices name, in colour values
// whose top byte is 1 and in colour tables made of indices.
#include <cstdint>
#include <vector>

#include "platform/vcl/Graphics.h"

namespace vcl {

struct TLogPalette {
  std::vector<TRGBQuad> Entries;

  // The colour of an index. An index past the end takes the first entry;
  // an empty palette gives black.
  TRGBQuad Colour(std::uint32_t index) const;
};

// The palette every drawing surface starts with: the system's 20 static colours.
const TLogPalette& DefaultPalette();

// The largest palette this program keeps; a palette of more entries is refused.
// Palette devices hold 256 at most, so no picture needs more.
inline constexpr std::uint32_t MaxPaletteEntries = 1024;

// A palette entry as the system stores it: red, green, blue, then flags.
inline TRGBQuad PaletteEntryAt(const std::uint8_t* bytes) {
  return TRGBQuad{bytes[2], bytes[1], bytes[0], 0};
}

}  // namespace vcl
