#pragma once
// Device-independent bitmaps embedded in metafile records, read by the one
// bitmap reader (dib/DibHeader.h) and made into images, with every size and
// offset checked first. Only the part a record shows is converted, so a large
// bitmap costs what is seen of it.
#include <QImage>
#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/dib/DibHeader.h"

namespace vcl::mf {

// Whether the pixels' alpha counts. Premultiplied: 32-bit pixels carry their
// own alpha, with their colours already multiplied by it, in the byte the
// colour masks leave free unless the header gives an alpha mask; bitmaps of
// other depths have none to give.
enum class TDibAlpha { Ignore, Premultiplied };

struct TDibRows {
  std::int64_t First = 0;  // the scan line (from the bottom) the bits begin with
  std::int64_t Count = -1;  // how many scan lines the bits hold; -1: all
};

// Where a record's source rectangle counts from: the bitmap's top-left
// corner, or (StretchDIBits, SetDIBitsToDevice and their Windows-metafile
// forms) the bottom-left corner of a bitmap stored bottom row first.
enum class TSourceOrigin { TopLeft, BottomLeftOfBottomUp };

// The part of a bitmap under a record's source rectangle.
struct TDibPart {
  QImage Image;   // those pixels, top row first
  QRectF Source;  // the source rectangle, counted from the image's top-left corner
};

// What a record's bitmap may hold, as the system's bitmap calls take it: a
// colour table of colours, of indices into `palette` (usage DibPalColors), or
// none at all, the pixels being indices into it (DibPalIndices); `palette` is
// the one selected where the bitmap is drawn.
TDibRules RecordDibRules(std::uint32_t usage, const TLogPalette& palette);

// The header and colour table at `info`, the pixels at `bits`: the part under
// `source`. Empty when the header is malformed or unsupported, when the bits
// are fewer than the header needs, when the picture exceeds MaxDibPixels,
// when the source rectangle takes nothing of it, or when alpha is asked of a
// bitmap whose pixels are not 32-bit.
std::optional<TDibPart> DecodeDib(const std::uint8_t* info, std::size_t infoSize, const std::uint8_t* bits,
                                  std::size_t bitsSize, const TDibRules& rules, const QRectF& source,
                                  TSourceOrigin origin, TDibAlpha alpha = TDibAlpha::Ignore, TDibRows rows = {});

// A transfer's monochrome mask under `source` (counted from the top-left
// corner): its bits alone, whatever its colour table says, as an image black
// where they are 0 and white where they are 1. Empty as DecodeDib is, and for
// a bitmap that is not one bit deep.
std::optional<TDibPart> DecodeMaskDib(const std::uint8_t* info, std::size_t infoSize, const std::uint8_t* bits,
                                      std::size_t bitsSize, const TDibRules& rules, const QRectF& source);

// Header, colour table and pixels in one block, as Windows metafile records hold them.
std::optional<TDibPart> DecodePackedDib(const std::uint8_t* data, std::size_t size, const TDibRules& rules,
                                        const QRectF& source, TSourceOrigin origin);

// A pattern brush's bitmap, whole. A bitmap of one bit is a monochrome
// pattern: whatever its colour table says, the system paints its 0 pixels in
// the text colour and its 1 pixels in the background colour of the moment the
// brush is used, so its image holds the bits alone, as a two-entry colour
// table (0 black, 1 white) for the brush to recolour.
struct TPatternImage {
  QImage Image;
  bool Monochrome = false;
};
// Empty as DecodeDib is, and when the bitmap is larger than MaxPatternSide either way.
std::optional<TPatternImage> DecodePatternDib(const std::uint8_t* info, std::size_t infoSize,
                                              const std::uint8_t* bits, std::size_t bitsSize, const TDibRules& rules);
std::optional<TPatternImage> DecodePackedPatternDib(const std::uint8_t* data, std::size_t size,
                                                    const TDibRules& rules);

// A device-dependent bitmap, as Windows metafiles' older records hold it:
// `RowBytes` bytes a row, top row first, one plane of `BitsPixel` bits. Its
// colours are the device's: the two given for one bit, the palette's entries
// for 4 and 8 bits, 5-5-5 for 16 bits, blue, green, red for 24 and 32 bits.
struct TDeviceBitmap {
  int Width = 0, Height = 0, RowBytes = 0, Planes = 0, BitsPixel = 0;
  const std::uint8_t* Rows = nullptr;
  std::size_t RowsSize = 0;
};
// The part under `source` (counted from the top-left corner); `zero` and
// `one` are the colours of a one-bit bitmap's pixels. Empty when the fields
// are not those of a bitmap that can be shown, when the rows are fewer than
// they say, when it exceeds MaxDibPixels, or when the source takes nothing.
std::optional<TDibPart> DecodeDeviceBitmap(const TDeviceBitmap& bitmap, QRgb zero, QRgb one,
                                           const TLogPalette& palette, const QRectF& source);
// A pattern brush's device-dependent bitmap, whole; one of one bit is
// monochrome, as DecodePatternDib's are.
std::optional<TPatternImage> DecodeDevicePattern(const TDeviceBitmap& bitmap, const TLogPalette& palette);

// 32 M pixels (128 MB as an image): far above what a picture pane shows.
inline constexpr std::uint64_t MaxDibPixels = std::uint64_t{1} << 25;
// Brush patterns are tiles; larger ones are not kept.
inline constexpr int MaxPatternSide = 256;

}  // namespace vcl::mf
