// Palettes in metafiles: colours given as palette indices, palettes made,
// selected and changed by records, the metafile's own palette, and bitmaps
// whose colour table holds palette indices.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"

namespace {

using mftest::Background;
using mftest::LogPalette;
using mftest::Placeable;
using mftest::Put;
using mftest::Rgb;
using mftest::TEmfWriter;
using mftest::TWmfWriter;
namespace emr = mftest::emr;
namespace meta = mftest::meta;
using Bytes = std::vector<std::uint8_t>;

// Colours whose three bytes all differ, so that an entry read in another byte
// order shows as another colour.
constexpr std::uint32_t Rust = Rgb(0xC0, 0x50, 0x10), Teal = Rgb(0x10, 0x90, 0x80),
                        Plum = Rgb(0x70, 0x20, 0xA0), Straw = Rgb(0xE0, 0xD0, 0x60);
// A colour value naming an entry of the selected palette.
constexpr std::uint32_t Index(std::uint32_t i) { return 0x01000000u | i; }

TEmfWriter& CreatePalette(TEmfWriter& w, std::uint32_t slot, const std::vector<std::uint32_t>& entries) {
  Bytes p;
  Put(p, slot, 4);
  const Bytes palette = LogPalette(entries);
  p.insert(p.end(), palette.begin(), palette.end());
  return w.Raw(emr::CreatePalette, p);
}

// A rectangle filled with the brush colour `fill` and outlined 5 pixels wide
// in `pen`, both given as colour values.
TEmfWriter& PaintedRect(TEmfWriter& w, std::uint32_t fill, std::uint32_t pen) {
  return w.Pen(10, 0, 5, pen).Brush(11, 0, fill).Rect(50, 50, 150, 150);
}

struct EnhancedCase {
  std::string Name;
  TEmfWriter Writer;  // the records before the rectangle
  std::uint32_t Fill, Pen;  // colour values of brush and pen
  std::uint32_t FillShown, PenShown;  // the colours the pane shows
};

std::vector<EnhancedCase> EnhancedCases() {
  std::vector<EnhancedCase> cases;
  auto add = [&](std::string name, TEmfWriter w, std::uint32_t fill, std::uint32_t pen, std::uint32_t fillShown,
                 std::uint32_t penShown) {
    cases.push_back({std::move(name), std::move(w), fill, pen, fillShown, penShown});
  };
  {
    TEmfWriter w;
    CreatePalette(w, 1, {Rust, Teal, Plum}).Add(emr::SelectPalette, {1}).Add(emr::RealizePalette, {});
    add("created, selected and realised", w, Index(1), Index(2), Teal, Plum);
  }
  // Without a palette the default one: entry 4 is dark blue, entry 13 red.
  add("default palette", TEmfWriter(), Index(4), Index(13), Rgb(0, 0, 0x80), Rgb(0xFF, 0, 0));
  add("the metafile's own palette", TEmfWriter().EndPalette({Rust, Teal, Plum}), Index(0), Index(2), Rust, Plum);
  {
    TEmfWriter w;
    CreatePalette(w, 1, {Rust, Teal}).Add(emr::SelectPalette, {1});
    w.Add(emr::SetPaletteEntries, {1, 1, 1, Straw});  // palette, first entry, count, entries
    add("entries set after it was selected", w, Index(1), Index(0), Straw, Rust);
  }
  {
    TEmfWriter w;
    CreatePalette(w, 1, {Rust}).Add(emr::SelectPalette, {1}).Add(emr::ResizePalette, {1, 3});
    add("grown: new entries black", w, Index(2), Index(0), Rgb(0, 0, 0), Rust);
  }
  {
    TEmfWriter w;
    CreatePalette(w, 1, {Rust, Teal}).Add(emr::SelectPalette, {1});
    add("index past the end takes the first entry", w, Index(7), Index(1), Rust, Teal);
  }
  {
    TEmfWriter w;
    CreatePalette(w, 1, {Rust, Teal}).Add(emr::SelectPalette, {1}).Add(emr::SelectPalette, {0x8000000F});
    add("stock default palette selected again", w, Index(1), Index(13), Rgb(0x80, 0, 0), Rgb(0xFF, 0, 0));
  }
  {
    TEmfWriter w;
    CreatePalette(w, 1, {Rust, Teal}).Add(emr::SaveDC, {}).Add(emr::SelectPalette, {1}).Add(emr::RestoreDC, {-1});
    add("restoring the context restores its palette", w, Index(1), Index(4), Rgb(0x80, 0, 0), Rgb(0, 0, 0x80));
  }
  {
    TEmfWriter w;
    CreatePalette(w, 1, {Rust, Teal}).Add(emr::SelectPalette, {1});
    add("plain colours are not looked up", w, Teal, 0x02000000u | Plum, Teal, Plum);
  }
  {
    // More entries than a palette holds: refused, so the default palette stays selected.
    TEmfWriter w;
    CreatePalette(w, 1, std::vector<std::uint32_t>(1025, Rust)).Add(emr::SelectPalette, {1});
    add("a palette of 1025 entries is refused", w, Index(1), Index(0), Rgb(0x80, 0, 0), Rgb(0, 0, 0));
  }
  return cases;
}

TEST(MetafilePalette, EnhancedRecordsDrawInThePalettesColours) {
  for (EnhancedCase& c : EnhancedCases()) {
    SCOPED_TRACE(c.Name);
    auto canvas = mftest::Render(PaintedRect(c.Writer, c.Fill, c.Pen).Finish());
    EXPECT_COLOR(*canvas, 100, 100, c.FillShown);
    EXPECT_COLOR(*canvas, 50, 100, c.PenShown);
    EXPECT_COLOR(*canvas, 200, 200, Background);
  }
}

std::vector<std::uint8_t> PaneSizedWmf(TWmfWriter& w) { return Placeable(w.Finish(), 0, 0, 305, 377, 96); }

TEST(MetafilePalette, WindowsRecordsDrawInThePalettesColours) {
  // The palette takes slot 0, the brush 1 and the pen 2: a palette holds its
  // slot as any other object does.
  TWmfWriter w;
  w.Raw(meta::CreatePalette, LogPalette({Rust, Teal, Plum}));
  w.Add(meta::SelectPalette, {0}).Add(meta::RealizePalette, {});
  w.Brush(0, Index(1)).Add(meta::SelectObject, {1});
  w.Pen(0, 5, Index(2)).Add(meta::SelectObject, {2});
  w.Rect(50, 50, 150, 150);
  // The selected palette's entry 1 set anew: later drawing shows the new colour.
  Bytes entries;
  Put(entries, 1, 2);  // first entry
  Put(entries, 1, 2);  // count
  Put(entries, Straw, 4);
  w.Raw(meta::SetPalEntries, entries);
  w.Rect(200, 200, 300, 300);
  auto canvas = mftest::Render(PaneSizedWmf(w));
  EXPECT_COLOR(*canvas, 100, 100, Teal);
  EXPECT_COLOR(*canvas, 50, 100, Plum);
  EXPECT_COLOR(*canvas, 250, 250, Straw);
  EXPECT_COLOR(*canvas, 175, 175, Background);
}

// A 2 x 1 one-bit bitmap whose colour table holds the palette indices 1 and 2
// (DIB_PAL_COLORS): info header, the two 16-bit indices, one padded row.
Bytes IndexedDib() {
  Bytes dib;
  Put(dib, 40, 4);                 // header size
  Put(dib, 2, 4); Put(dib, 1, 4);  // width, height
  Put(dib, 1, 2); Put(dib, 1, 2);  // planes, bits per pixel
  for (int i = 0; i < 6; ++i) Put(dib, 0, 4);  // compression ... important colours
  Put(dib, 1, 2); Put(dib, 2, 2);  // the colour table: palette indices
  Put(dib, 0x40, 4);               // pixels 0 and 1
  return dib;
}

TEST(MetafilePalette, BitmapsWithPaletteIndicesTakeTheSelectedPalette) {
  const Bytes dib = IndexedDib();
  {
    // StretchDIBits with usage 1: the header and table (44 bytes) and the bits (4).
    Bytes p;
    for (int i = 0; i < 4; ++i) Put(p, 0, 4);               // bounds
    Put(p, 0, 4); Put(p, 0, 4);                              // destination
    Put(p, 0, 4); Put(p, 0, 4); Put(p, 2, 4); Put(p, 1, 4);  // source rectangle
    Put(p, 80, 4); Put(p, 44, 4);                            // header and table
    Put(p, 124, 4); Put(p, 4, 4);                            // bits
    Put(p, 1, 4); Put(p, 0x00CC0020, 4);                     // palette indices, source copy
    Put(p, 200, 4); Put(p, 100, 4);                          // destination size
    p.insert(p.end(), dib.begin(), dib.end());
    TEmfWriter w;
    CreatePalette(w, 1, {Rust, Teal, Plum}).Add(emr::SelectPalette, {1});
    auto canvas = mftest::Render(w.Raw(81 /* StretchDIBits */, p).Finish());
    EXPECT_COLOR(*canvas, 50, 50, Teal);
    EXPECT_COLOR(*canvas, 150, 50, Plum);
    EXPECT_COLOR(*canvas, 250, 50, Background);
  }
  {
    // StretchDIB: raster operation, usage 1, source and destination, the packed bitmap.
    Bytes p;
    for (int v : {0x0020, 0x00CC}) Put(p, v, 2);
    for (int v : {1, 1, 2, 0, 0, 100, 200, 0, 0}) Put(p, static_cast<std::uint16_t>(v), 2);
    p.insert(p.end(), dib.begin(), dib.end());
    TWmfWriter w;
    w.Raw(meta::CreatePalette, LogPalette({Rust, Teal, Plum})).Add(meta::SelectPalette, {0});
    w.Raw(meta::StretchDib, p);
    auto canvas = mftest::Render(PaneSizedWmf(w));
    EXPECT_COLOR(*canvas, 50, 50, Teal);
    EXPECT_COLOR(*canvas, 150, 50, Plum);
    EXPECT_COLOR(*canvas, 250, 50, Background);
  }
}

TEST(MetafilePalette, BitmapsWithoutAColourTableIndexTheSelectedPaletteThemselves) {
  // Usage 2: no table follows the 40-byte header, pixel 0 shows entry 0 and
  // pixel 1 entry 1. Read as colours, the four bytes of bits would be taken
  // for a table and the bitmap would have no pixels left.
  const Bytes dib = mftest::Dib1({"01"}, {});
  Bytes p;
  for (int i = 0; i < 4; ++i) Put(p, 0, 4);               // bounds
  Put(p, 0, 4); Put(p, 0, 4);                              // destination
  Put(p, 0, 4); Put(p, 0, 4); Put(p, 2, 4); Put(p, 1, 4);  // source rectangle
  Put(p, 80, 4); Put(p, 40, 4);                            // header, no table
  Put(p, 120, 4); Put(p, 4, 4);                            // bits
  Put(p, 2, 4); Put(p, 0x00CC0020, 4);                     // no table, source copy
  Put(p, 200, 4); Put(p, 100, 4);                          // destination size
  p.insert(p.end(), dib.begin(), dib.end());
  ASSERT_EQ(p.size(), 124u - 8);
  TEmfWriter w;
  CreatePalette(w, 1, {Rust, Teal, Plum}).Add(emr::SelectPalette, {1});
  auto canvas = mftest::Render(w.Raw(81 /* StretchDIBits */, p).Finish());
  EXPECT_COLOR(*canvas, 50, 50, Rust);
  EXPECT_COLOR(*canvas, 150, 50, Teal);
  EXPECT_COLOR(*canvas, 250, 50, Background);
}

}  // namespace
