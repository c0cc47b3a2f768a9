/*
 * Flattens a bitmap into memory for the other process and builds it again there from the TDibShape
 * that travels with it. PutDib appends the colour table, then the rows, and leaves `memory`
 * unsealed so that a further bitmap can follow. TakeDib checks the shape against the sizes it
 * really received before it reads or maps anything. Both rest on the same layout, so a change to
 * one needs the matching change in the other.
 */
#include "platform/apart/DibTransfer.h"

#include <new>
#include <vector>

#include "platform/system/Exceptions.h"
#include "platform/system/SystemErrors.h"

static_assert(sizeof(vcl::TRGBQuad) == 4, "a colour table entry is 4 bytes on both sides");

namespace vcl {

namespace {

constexpr std::uint32_t MaxPaletteEntries = 256;
// Rows from this size on are mapped by the window rather than copied.
constexpr std::size_t RowsApartFrom = std::size_t{1} << 20;

bool KnownDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

}  // namespace

TDibShape PutDib(const TDib& dib, TSealedMemory& memory, std::vector<TSealedMemory>& rowFiles) {
  TDibShape shape;
  shape.Width = dib.Width();
  shape.Height = dib.Height();
  shape.BitsPerPixel = dib.BitsPerPixel();
  shape.PaletteCount = static_cast<std::uint32_t>(dib.Palette.size());
  shape.RedMask = dib.RedMask;
  shape.GreenMask = dib.GreenMask;
  shape.BlueMask = dib.BlueMask;
  shape.AlphaMask = dib.AlphaMask;
  shape.HasAlpha = dib.HasAlpha;
  // Taken before anything is appended, so it marks the colour table. A first 8-bit bitmap of 100 x
  // 50 with 256 colours has Offset 0 and adds 1024 + 5000 bytes; a second one then starts at 6024.
  shape.Offset = memory.Size();
  if (!dib.Palette.empty()) memory.Append(dib.Palette.data(), dib.Palette.size() * sizeof(TRGBQuad));
  if (dib.ImageBytes() >= RowsApartFrom) {
    // Written through the file, not a mapping: a memory file's pages cost
    // the system several times as much written through a mapping.
    TSealedMemory rows = TSealedMemory::Create("velmora-rows");
    rows.Append(dib.ScanLine(0), dib.ImageBytes());
    rows.Seal();
    rowFiles.push_back(std::move(rows));
    // Counted after the push, so the first file is 1 and 0 stays free to mean rows kept in
    // `memory`.
    shape.RowsApart = static_cast<std::uint32_t>(rowFiles.size());
  } else if (dib.ImageBytes() > 0) {
    memory.Append(dib.ScanLine(0), dib.ImageBytes());
  }
  return shape;
}

bool TakeDib(const TDibShape& shape, const TSealedMemory& memory, const std::vector<TSealedMemory>& rowFiles,
             TDib& out) {
  // An empty bitmap (0 x 0) has no depth of its own.
  if (shape.Width == 0 && shape.Height == 0 && shape.BitsPerPixel == 0 && shape.PaletteCount == 0 &&
      shape.RowsApart == 0) {
    out = TDib();
    return true;
  }
  // These come before the arithmetic: a negative height would turn huge in the unsigned cast
  // below, and RowsApart must fit the list before it serves as an index.
  if (!KnownDepth(shape.BitsPerPixel) || shape.Width < 0 || shape.Height < 0 ||
      shape.PaletteCount > MaxPaletteEntries || shape.RowsApart > rowFiles.size())
    return false;
  const std::uint64_t paletteBytes = std::uint64_t{shape.PaletteCount} * sizeof(TRGBQuad);
  const std::uint64_t imageBytes =
      std::uint64_t{TDib::RowBytesFor(shape.Width, shape.BitsPerPixel)} * static_cast<std::uint64_t>(shape.Height);
  if (imageBytes > TDib::MaxPixelBytes) return false;
  const std::uint64_t inMemory = paletteBytes + (shape.RowsApart ? 0 : imageBytes);
  // Compared by subtraction, because Offset plus the length could wrap round for an Offset near
  // the top of 64 bits and seem to fit.
  if (shape.Offset > memory.Size() || inMemory > memory.Size() - shape.Offset) return false;
  const TSealedMemory* rows = shape.RowsApart ? &rowFiles[shape.RowsApart - 1] : nullptr;
  if (rows && rows->Size() < imageBytes) return false;

  // Built aside and moved at the end, so a false return leaves `out` as it was.
  TDib dib;
  if (rows) {
    TBigBuffer mapped;
    try {
      mapped = TBigBuffer::MapMemoryFile(rows->Descriptor(), static_cast<std::size_t>(imageBytes));
    } catch (const std::bad_alloc&) {
      RaiseLastOSError(ERROR_NOT_ENOUGH_MEMORY);  // as a bitmap the window cannot make
    }
    dib = TDib(shape.Width, shape.Height, shape.BitsPerPixel, std::move(mapped));
  } else {
    dib = TDib(shape.Width, shape.Height, shape.BitsPerPixel);
  }
  dib.RedMask = shape.RedMask;
  dib.GreenMask = shape.GreenMask;
  dib.BlueMask = shape.BlueMask;
  dib.AlphaMask = shape.AlphaMask;
  dib.HasAlpha = shape.HasAlpha != 0;
  dib.Palette.resize(shape.PaletteCount);
  if (!memory.ReadAt(shape.Offset, dib.Palette.data(), paletteBytes)) return false;
  // Mapped rows are already in place; with no image bytes there is no row to ask ScanLine for.
  if (!rows && imageBytes > 0 && !memory.ReadAt(shape.Offset + paletteBytes, dib.ScanLine(0), imageBytes))
    return false;
  out = std::move(dib);
  return true;
}

}  // namespace vcl
