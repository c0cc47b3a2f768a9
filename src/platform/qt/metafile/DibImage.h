#pragma once
// Device-independent bitmaps embedded in metafile records, read by the one
// bitmap reader (DibHeader.h) and made into images, with every size and offset
// checked first.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/DibHeader.h"

namespace vcl::mf {

enum class TDibAlpha { Ignore, Premultiplied };

struct TDibRows {
  std::int64_t First = 0;  // the scan line (from the bottom) the bits begin with
  std::int64_t Count = -1;  // how many scan lines the bits hold; -1: all
};

// What a record's bitmap may hold, as the system's bitmap calls take it: a
// colour table of colours, or (usage DIB_PAL_COLORS) of indices into `palette`,
// the one selected where the bitmap is drawn.
TDibRules RecordDibRules(std::uint32_t usage, const TLogPalette& palette);

// The header and colour table at `info`, the pixels at `bits`. Empty when the
// header is malformed or unsupported, when the bits are fewer than the header
// needs, or when the picture exceeds MaxDibPixels.
std::optional<QImage> DecodeDib(const std::uint8_t* info, std::size_t infoSize,
                                const std::uint8_t* bits, std::size_t bitsSize, const TDibRules& rules,
                                TDibAlpha alpha = TDibAlpha::Ignore, TDibRows rows = {});

// Whether the rows are stored bottom first (source rectangles then count from
// the bottom-left corner).
bool DibBottomUp(const std::uint8_t* info, std::size_t infoSize);

// Header, colour table and pixels in one block, as Windows metafile records and
// pattern brushes hold them.
std::optional<QImage> DecodePackedDib(const std::uint8_t* data, std::size_t size, const TDibRules& rules);

// 32 M pixels (128 MB as an image): far above what a picture pane shows.
inline constexpr std::uint64_t MaxDibPixels = std::uint64_t{1} << 25;

}  // namespace vcl::mf
