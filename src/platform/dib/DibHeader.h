#pragma once
// The one reader of a device-independent bitmap's description, as bitmap files,
// icon images and metafile records hold it: the info header in each of its
// sizes, the bit-field masks, the colour table and the stored rows. Where those
// three take different forms, the reader is told which (TDibRules); every
// caller turns a fault into the error its own kind raises.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dib/Dib.h"
#include "platform/dib/Palette.h"
#include "platform/system/ByteReader.h"
#include "platform/system/Streams.h"

namespace vcl::gdi {

// Compression values of the info header.
enum : std::uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

}  // namespace vcl::gdi

namespace vcl {

// Byte sizes of the headers by name.
inline constexpr std::uint32_t CoreHeaderBytes = 12;   // size, 16-bit width, height, planes, depth
inline constexpr std::uint32_t InfoHeaderBytes = 40;   // the header every later one begins with
inline constexpr std::uint32_t LargestHeaderBytes = 124;  // the largest in use; no field past it is kept

// Which header sizes a caller takes.
enum class TDibHeaderSizes {
  InfoOnly,    // 40 bytes or more: icon images
  CoreOrInfo,  // also the 12-byte core header: what the system's bitmap calls take
  Any,         // also 16 to 39 bytes, read as far as they go: bitmap files
};

// Which compressions a caller shows.
enum class TDibCompressions {
  Uncompressed,  // none or bit fields: icon images
  RunLength,     // also RLE8 and RLE4: bitmap files and metafile records
};

// How colour-table entries give their colours.
enum class TDibColours {
  Rgb,             // blue, green, red (and a reserved byte after any header but the core one)
  PaletteIndices,  // 16-bit indices into the palette selected where the bitmap is drawn
  NoTable,         // no table follows the header: the pixels index that palette themselves
};

struct TDibRules {
  TDibHeaderSizes HeaderSizes = TDibHeaderSizes::CoreOrInfo;
  TDibCompressions Compressions = TDibCompressions::RunLength;
  TDibColours Colours = TDibColours::Rgb;
  // The palette that indices look up; the default palette when none is given.
  const TLogPalette* Palette = nullptr;
};

// The fields of an info header. A core header fills width to depth and leaves
// the rest zero; a header shorter than 40 bytes leaves zero what it lacks.
struct TDibHeader {
  std::uint32_t Size = 0;  // the header's own size field
  std::int32_t Width = 0;
  std::int32_t Height = 0;  // negative: top row first (never in a core header)
  std::uint16_t Planes = 0;
  std::uint16_t BitCount = 0;
  std::uint32_t Compression = gdi::BI_RGB;
  std::uint32_t SizeImage = 0;
  std::uint32_t ClrUsed = 0;
  // Bit-field masks, from inside the header or the words after it.
  std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;

  bool Core() const { return Size == CoreHeaderBytes; }
  bool TopDown() const { return Height < 0; }
  bool HasMasks() const { return Compression == gdi::BI_BITFIELDS && (BitCount == 16 || BitCount == 32); }
};

// The header with its colour table: what a bitmap's pixels need to be read.
struct TDibInfo {
  TDibHeader Header;
  std::vector<TRGBQuad> ColourTable;  // the entries the pixels can index (2, 16 or 256 at most)
};

enum class TDibFault {
  None,
  Missing,   // a fixed-size part (header, masks, colour table) ends early
  NotValid,  // not a bitmap in a form the caller takes
};

// Where the reader takes its bytes from.
class TDibSource {
 public:
  virtual ~TDibSource() = default;
  virtual std::uint64_t Remaining() const = 0;
  // Reads up to `count` bytes; returns how many there were.
  virtual std::size_t ReadSome(std::uint8_t* out, std::size_t count) = 0;
  // Steps over `count` bytes; false when fewer remain.
  virtual bool Skip(std::uint64_t count) = 0;
  // Reads exactly `count` bytes; false, having read nothing, when fewer remain.
  bool Read(std::uint8_t* out, std::size_t count) { return count <= Remaining() && ReadSome(out, count) == count; }
};

// Bytes held in memory.
class TMemoryDibSource final : public TDibSource {
 public:
  TMemoryDibSource(const std::uint8_t* data, std::size_t size) : reader_(data, size) {}
  std::uint64_t Remaining() const override { return reader_.Remaining(); }
  std::size_t ReadSome(std::uint8_t* out, std::size_t count) override;
  bool Skip(std::uint64_t count) override;
  std::size_t Position() const { return reader_.Position(); }

 private:
  TByteReader reader_;
};

// A stream from its position on.
class TStreamDibSource final : public TDibSource {
 public:
  explicit TStreamDibSource(TStream& stream) : stream_(stream) {}
  std::uint64_t Remaining() const override;
  std::size_t ReadSome(std::uint8_t* out, std::size_t count) override;
  bool Skip(std::uint64_t count) override;

 private:
  TStream& stream_;
};

// Reads the info header. A core header is widened; a header of 16 to 39 bytes
// (where taken) is read as far as it goes, the rest zero; a longer one than the
// largest known is read that far and the rest stepped over. Sizes of 13 to 15
// bytes end inside the planes or depth field and are never taken.
TDibFault ReadDibHeader(TDibSource& source, TDibHeaderSizes sizes, TDibHeader& header);

// Reads what follows the header: the three bit-field masks after a header too
// short to hold them, then the colour table. The table has as many entries as
// the colours-used field says, or when that is 0 (and always after a core
// header) 2, 16 or 256 for 1, 4 or 8 bits and none for deeper pixels. All of
// it must be there, but only the entries the pixels can index are kept; the
// rest are stepped over. Under TDibColours::NoTable nothing is read, and the
// kept entries are the palette's first ones.
TDibFault ReadDibColourTable(TDibSource& source, const TDibRules& rules, TDibInfo& info);

// Whether the header describes pixels that can be shown: a width not negative,
// a height that has an absolute value, 1, 4, 8, 16, 24 or 32 bits, bit fields
// only at 16 or 32 bits, run-length data only where taken, bottom row first,
// at the depth it encodes.
bool DibShowable(const TDibHeader& header, TDibCompressions compressions);

// Header, colour table and the check above, in that order.
TDibFault ReadDibInfo(TDibSource& source, const TDibRules& rules, TDibInfo& info);

// A bitmap of width x height at the header's depth with its colour table and
// masks, every pixel zero. Raises as TDib's constructor does.
TDib MakeDib(const TDibInfo& info, int width, int height);

// The bytes of one stored row of the header's width and depth (padded to 4).
std::uint64_t DibRowBytes(const TDibHeader& header);

enum class TDibRowOrder { BottomUp, TopDown };

// Reads up to `size` bytes of stored rows into the bitmap, as many as the
// source holds; rows the data lacks stay as they are. Returns the bytes read.
// A bottom-up bitmap's rows are read to the end of its memory in stored order
// and then turned over, so only the rows the data holds are touched.
std::size_t ReadDibRows(TDibSource& source, std::uint64_t size, TDibRowOrder order, TDib& dib);

}  // namespace vcl
