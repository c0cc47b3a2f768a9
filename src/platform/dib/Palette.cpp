/*
 * Looks up palette entries with a fallback for bad indices, and builds the default palette once,
 * on the first call, handing out the same object afterwards.
 */
#include "platform/dib/Palette.h"

namespace vcl {

TRGBQuad TLogPalette::Colour(std::uint32_t index) const {
  if (Entries.empty()) return TRGBQuad{};
  return index < Entries.size() ? Entries[index] : Entries.front();
}

const TLogPalette& DefaultPalette() {
  // The ten static colours at each end of the system palette, in its order.
  static const TLogPalette palette = [] {
    constexpr std::uint32_t rgb[20] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
        0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
        0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    TLogPalette p;
    // TRGBQuad is filled blue first, so the low byte is blue: 0xA6CAF0 becomes blue F0, green CA,
    // red A6.
    for (std::uint32_t c : rgb)
      p.Entries.push_back(TRGBQuad{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                   static_cast<std::uint8_t>(c >> 16), 0});
    return p;
  }();
  return palette;
}

}  // namespace vcl
