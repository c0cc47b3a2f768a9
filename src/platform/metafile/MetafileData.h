#pragma once
// A metafile as the picture kind holds it: the checked bytes of an enhanced
// metafile, or of a Windows metafile kept in its own format (its records are
// played as they stand, laid out as a conversion into an enhanced metafile
// would lay them out). Both carry a frame in 0.01 mm, as an enhanced
// metafile's header gives it; playback maps that frame onto the target.
// The code is in EnhMetafile.cpp and WinMetafile.cpp; playback in qt/.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/Graphics.h"

namespace vcl {

// Which format the bytes are in, and so which records they hold.
enum class TMetafileFormat { Enhanced, Windows };

// What a placeable header says about the Windows metafile behind it.
struct TPlaceableInfo {
  TRect BoundingBox;     // in the metafile's logical units
  int UnitsPerInch = 0;  // logical units per inch
};

class TMetafileData {
 public:
  // Validates an enhanced metafile: the header (type 1, " EMF" at byte 40, the
  // size at byte 48 no larger than the bytes given, at least 100 bytes in all),
  // records of at least 8 bytes, each a multiple of 4 and inside that size, and
  // an end record. Null when any test fails.
  static std::unique_ptr<TMetafileData> SetEnhMetaFileBits(std::vector<std::uint8_t> bytes);

  // Takes a Windows metafile (the part after a placeable header): a header of
  // type 1 or 2 and 9 words, version 0x0100 or 0x0300, records of at least 3
  // words inside the data. The frame is the hint (0.01 mm) when one is given,
  // else the placeable bounding box over its units per inch, else the first
  // window extent at 96 dots per inch. Null when any test fails.
  static std::unique_ptr<TMetafileData> SetWinMetaFileBits(std::vector<std::uint8_t> wmfBytes,
                                                           int hintWidth, int hintHeight,
                                                           const TPlaceableInfo* placeable = nullptr);

  TMetafileFormat Format() const { return format_; }
  // The records: the whole enhanced metafile, or the Windows metafile with its
  // 18-byte header.
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // Bytes that belong to the metafile (an enhanced metafile's size field).
  std::size_t RecordBytes() const { return recordBytes_; }

  // The picture's frame in 0.01 mm.
  TRect Frame() const { return frame_; }
  // The frame at 96 dots per inch, as a picture's size in pixels.
  int Width() const;
  int Height() const;

  // The metafile's own palette (an enhanced metafile keeps it in its end
  // record); empty when it has none.
  const std::vector<TRGBQuad>& Palette() const { return palette_; }

  // Windows metafiles: the logical rectangle that fills the frame until the
  // records set a window of their own (the placeable bounding box, or the
  // frame at 96 dots per inch); the object table's size from the header.
  TRect DefaultWindow() const { return defaultWindow_; }
  int ObjectCount() const { return objectCount_; }

 private:
  TMetafileData() = default;

  TMetafileFormat format_ = TMetafileFormat::Enhanced;
  std::vector<std::uint8_t> bytes_;
  std::size_t recordBytes_ = 0;
  TRect frame_;
  std::vector<TRGBQuad> palette_;
  TRect defaultWindow_;
  int objectCount_ = 0;
};

// Frame units (0.01 mm) to pixels at 96 dots per inch, rounded, kept in int range.
int HundredthsMmToPixels(std::int64_t value);

}  // namespace vcl
