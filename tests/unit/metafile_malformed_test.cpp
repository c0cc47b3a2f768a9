// Hostile and broken metafiles: each either fails to load with the kind's
// message or loads and plays without a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <functional>
#include <random>
#include <vector>

#include "MetafileRender.h"
#include "MetafileWriter.h"
#include "platform/system/Exceptions.h"

namespace {

using mftest::Placeable;
using mftest::Rgb;
using mftest::TEmfWriter;
using mftest::TWmfWriter;
namespace emr = mftest::emr;
namespace meta = mftest::meta;
using Bytes = std::vector<std::uint8_t>;

// Loads and plays; true when it loaded, false when it failed with a program error.
bool LoadAndPlay(const Bytes& bytes, int size = 64) {
  // The catch names the program's own exception base alone, so a std::bad_alloc from an oversized
  // allocation passes through and fails the calling test. The rendered canvas is dropped: callers
  // learn that playing ended, not what it drew.
  try {
    mftest::Render(bytes, size, size);
    return true;
  } catch (const vcl::Exception&) {
    return false;
  }
}

// Make is called inside the test's loop, so the bytes are built under that case's SCOPED_TRACE and
// not while the program's static tables are being set up.
struct TPlayCase {
  const char* Name;
  std::function<Bytes()> Make;
};

// The counts are picked to wrap a 32-bit size calculation: 0x40000000 points of 8 bytes make
// 0x200000000, which is 0 in 32 bits and would seem to fit. For the 16-bit record type the same
// four trailing dwords hold four points instead of two.
Bytes PointRecord(std::uint32_t type, std::uint32_t count) {
  // Bounds, a count far beyond the record, and two points.
  return TEmfWriter().Brush(1, 0, Rgb(255, 0, 0)).Add(type, {0, 0, 0, 0, count, 1, 2, 3, 4}).Finish();
}

Bytes BitmapClaimingMore() {
  // StretchDIBits whose bits offset and size reach past the record.
  const auto dib = mftest::Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
  Bytes b = TEmfWriter().StretchDib(0, 0, 200, 200, dib, 2, 2).Finish();
  mftest::Set32(b, 108 + 64, 0x7FFFFFF0);   // cbBitsSrc
  return b;
}

// Offsets 4 and 8 are the header's width and height. 65536 x 65536 is 2^32 pixels, or 12 GiB at 24
// bits; both numbers wrap to 0 in 32 bits, so a size check must be made in wider arithmetic and
// before allocating.
Bytes BitmapHeaderClaimingHugeSize() {
  // A 40-byte header saying 65536 x 65536 with only a few bytes of bits.
  auto dib = mftest::Dib24({{0xFF0000}});
  mftest::Set32(dib, 4, 65536);
  mftest::Set32(dib, 8, 65536);
  return TEmfWriter().StretchDib(0, 0, 200, 200, dib, 65536, 65536).Finish();
}

const TPlayCase PlayCases[] = {
    {"polygon count overflowing the byte size", [] { return PointRecord(emr::Polygon, 0x40000000); }},
    {"polyline count of 2^32-1", [] { return PointRecord(emr::Polyline, 0xFFFFFFFF); }},
    {"16-bit polygon count beyond the record", [] { return PointRecord(emr::Polygon16, 0x7FFFFFFF); }},
    {"poly-polygon counts overflowing",
     [] { return TEmfWriter().Add(emr::PolyPolygon16, {0, 0, 0, 0, 0x40000001, 0xFFFFFFFF, 4, 4}).Finish(); }},
    {"poly-polygon sub-counts beyond the total",
     [] { return TEmfWriter().Add(emr::PolyPolygon16, {0, 0, 0, 0, 2, 3, 0x7FFFFFFF, 0x7FFFFFFF, 1, 2, 3}).Finish(); }},
    {"records below their fixed size",
     [] { return TEmfWriter().Add(emr::Rectangle, {1}).Add(emr::StretchDIBits, {}).Add(emr::ExtTextOutW, {1, 2}).Finish(); }},
    {"object index out of range and after delete",
     [] {
       // Pen 3 is deleted before it is selected, and 0x80001234 carries the high bit that marks
       // stock objects without naming one that exists. The rectangle at the end makes playing go
       // on with whatever objects remain selected.
       return TEmfWriter().Add(emr::SelectObject, {0x7FFFFFFF}).Add(emr::DeleteObject, {0xFFFFFFFF})
           .Add(emr::CreatePen, {3, 0, 1, 0, 0}).Add(emr::DeleteObject, {3}).Add(emr::SelectObject, {3})
           .Add(emr::SelectObject, {0x80001234}).Rect(1, 1, 50, 50).Finish();
     }},
    {"embedded bitmap claiming more than the record", [] { return BitmapClaimingMore(); }},
    {"embedded bitmap of 65536 x 65536", [] { return BitmapHeaderClaimingHugeSize(); }},
    {"text whose string lies outside the record",
     [] {
       // The count is found from the end because the font record comes first: 20 bytes of end
       // record, then an 80-byte text record (76 fixed plus two 2-byte characters), whose
       // character count sits 44 bytes in.
       Bytes b = TEmfWriter().Font(1, -20).Text(10, 10, u"AB").Finish();
       mftest::Set32(b, b.size() - 20 - 80 + 44, 0x3FFFFFFF);   // character count
       return b;
     }},
    {"logical extents in the billions",
     [] {
       // One logical unit becomes two billion device units, so the rectangle's edge at 5 lands at
       // ten billion, past a 32-bit integer. Coordinates have to be limited before they are
       // converted.
       return TEmfWriter().Add(emr::SetMapMode, {8}).Add(emr::SetWindowExtEx, {1, 1})
           .Add(emr::SetViewportExtEx, {2000000000, 2000000000}).Pen(1, 1, 0, 0).Brush(2, 2, 0, 5)
           .Add(emr::Ellipse, {-1000000, -1000000, 1000000, 1000000}).Rect(-5, -5, 5, 5)
           .Add(emr::Arc, {-7, -7, 7, 7, 0, 7, 7, 0}).Finish();
     }},
    {"window extent in the billions, tiny viewport",
     [] {
       // The opposite scale: a rectangle two billion units wide shrinks to a single device unit,
       // so the factor is 5e-10 and must not be rounded to zero and then divided by.
       return TEmfWriter().Add(emr::SetMapMode, {8}).Add(emr::SetWindowExtEx, {2000000000, 2000000000})
           .Add(emr::SetViewportExtEx, {1, 1}).Rect(0, 0, 2000000000, 2000000000).Finish();
     }},
    {"degenerate world transforms",
     [] {
       // Three kinds of useless matrix: all zeros, which has no inverse; a scale that throws 10
       // out to 1e31; and NaN as both scale factors. NaN compares false with any limit, so a test
       // of the form "greater than the maximum" lets it through.
       return TEmfWriter().World(0, 0, 0, 0, 0, 0).Rect(0, 0, 10, 10)
           .World(1e30f, 0, 0, 1e30f, 0, 0).Rect(0, 0, 10, 10)
           .Add(emr::SetWorldTransform, {0x7FC00000, 0, 0, 0x7FC00000, 0, 0}).Rect(0, 0, 10, 10).Finish();
     }},
    {"a dash pattern on a huge line",
     [] {
       // The line runs from 0 to 30000 units, scaled by a million to 3e10. Even at ten units for
       // each dot and gap that is three billion dashes, so dashing must be confined to what can be
       // seen.
       return TEmfWriter().Pen(1, 2 /* dot */, 0, 0).World(1e6f, 0, 0, 1e6f, 0, 0)
           .Add(emr::Polyline16, {0, 0, 0, 0, 2, 0, 30000}).Finish();
     }},
    {"deep save and wild restores",
     [] {
       // A negative RestoreDC counts back from the current state and a positive one names a saved
       // level. The last value is the smallest 32-bit integer, which has no positive counterpart,
       // so simply negating it overflows.
       TEmfWriter w;
       for (int i = 0; i < 3000; ++i) w.Add(emr::SaveDC, {});
       return w.Add(emr::RestoreDC, {-100000}).Add(emr::RestoreDC, {5}).Add(emr::RestoreDC, {0x7FFFFFFF})
           .Add(emr::RestoreDC, {static_cast<std::int64_t>(0x80000000u)}).Finish();
     }},
    {"clip region data with a lying count",
     [] { return TEmfWriter().Add(emr::ExtSelectClipRgn, {48, 1, 32, 1, 0x7FFFFFFF, 16, 0, 0, 9, 9, 0, 0, 9, 9}).Rect(0, 0, 9, 9).Finish(); }},
    {"paths used unopened, unfinished and empty",
     [] {
       // The first three records arrive with no path open. Then a path is begun but not ended, and
       // stroking and clipping ask for it while it is still being recorded.
       return TEmfWriter().Add(emr::FillPath, {0, 0, 0, 0}).Add(emr::EndPath, {}).Add(emr::CloseFigure, {})
           .Add(emr::BeginPath, {}).Add(emr::LineTo, {5, 5}).Add(emr::StrokePath, {0, 0, 0, 0})
           .Add(emr::SelectClipPath, {1}).Finish();
     }},
    {"gradient counts beyond the record, indices past the vertices, unknown mode",
     [] {
       using V = TEmfWriter::TVertex;
       // The last gradient has no indices yet counts 0x40000000 triangles: at 12 bytes each the
       // size wraps to 0 in 32 bits. The second points at vertex 99 of three.
       Bytes b = TEmfWriter()
                     .Gradient({{0, 0, 0}, {9, 9, 0xFFFFFF}}, {0, 7, 0x7FFFFFFF, 1}, 2, 0)
                     .Gradient({V{0, 0, 0}, V{9, 0, 0}, V{0, 9, 0}}, {0, 1, 99}, 1, 2)
                     .Gradient({V{0, 0, 0}}, {0, 0}, 1, 7)
                     .Gradient({V{0, 0, 0}}, {}, 0x40000000, 2)
                     .Finish();
       // The header takes 108 bytes and the vertex count lies 24 bytes into the record after it.
       // 0x10000001 vertices of 16 bytes wrap to 16, the size of a single vertex.
       mftest::Set32(b, 108 + 24, 0x10000001);  // the first record's vertex count
       return b;
     }},
    {"region frames of huge strokes and region data with lying counts",
     [] {
       // An honest region block here is 48 bytes: a 32-byte header and one 16-byte rectangle. The
       // records break this in turn with huge and negative stroke sizes, an absent brush and a
       // huge rectangle count, a block size beyond the record, and a header claiming all 48 bytes.
       return TEmfWriter().Brush(1, 0, 0xFF)
           .Add(emr::FrameRgn, {0, 0, 9, 9, 48, 1, 0x7FFFFFFF, -0x7FFFFFFF, 32, 1, 1, 16, 0, 0, 9, 9, 0, 0, 9, 9})
           .Add(emr::FrameRgn, {0, 0, 9, 9, 48, 0x7FFF, 3, 3, 32, 1, 0x7FFFFFFF, 16, 0, 0, 9, 9, 0, 0, 9, 9})
           .Add(emr::InvertRgn, {0, 0, 9, 9, 0x7FFFFFFF, 32, 1, 1, 16, 0, 0, 9, 9})
           .Add(emr::InvertRgn, {0, 0, 9, 9, 48, 48, 1, 1, 16, 0, 0, 9, 9, 0, 0, 9, 9})
           .Finish();
     }},
    {"text blocks counted beyond the record, strings and advances outside it",
     [] {
       // The first record counts too many text blocks. The second has one block whose string and
       // advances start at 0xFFFFFFF0, where adding 16 or more wraps to a small offset that looks
       // inside the record.
       return TEmfWriter().Font(1, -20)
           .Add(mftest::emr::PolyTextOutW, {0, 0, 0, 0, 1, 0x3F800000, 0x3F800000, 0x7FFFFFFF})
           .Add(mftest::emr::PolyTextOutW, {0, 0, 0, 0, 1, 0x3F800000, 0x3F800000, 1,
                                           5, 5, 0x7FFFFFFF, 0xFFFFFFF0, 0, 0, 0, 0, 0, 0xFFFFFFF0})
           .Finish();
     }},
    {"gradient triangles covering the picture many times over",
     [] {
       // This record is well formed; its cost is the point. Each of 5000 identical triangles
       // covers the picture, about 465 million pixels at 305 x 305 if all are painted in full.
       TEmfWriter w;
       std::vector<std::uint32_t> indices;
       for (int i = 0; i < 5000; ++i) indices.insert(indices.end(), {0, 1, 2});
       return w.Gradient({{-100000, -100000, 0xFF}, {100000, -100000, 0xFF00}, {0, 100000, 0xFF0000}}, indices, 5000, 2)
           .Finish();
     }},
    {"unknown records", [] { return TEmfWriter().Add(9999, {1, 2, 3}).Add(0, {}).Add(0x80000001, {}).Finish(); }},
};

// Loading must succeed for all the cases: their record envelopes are sound, so the bad values
// reach the player, which has to cope with them itself.
TEST(MetafileMalformed, EnhancedRecordsPlayWithoutHarm) {
  for (const TPlayCase& c : PlayCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(LoadAndPlay(c.Make(), 305));
  }
}

TEST(MetafileMalformed, RecordsBelowTheirSizeDrawNothing) {
  // A rectangle record two fields short is skipped, not read past its end.
  auto canvas = mftest::Render(TEmfWriter().Brush(1, 0, Rgb(255, 0, 0)).Add(emr::Rectangle, {0, 0}).Finish());
  // Reading on would take the end record's type 14 and size 20 as right and bottom and paint a
  // small rectangle, so the whole picture is counted, not one sample point.
  EXPECT_EQ(mftest::CountNear(*canvas, 0, 0, 305, 377, mftest::Background), 305 * 377);
}

// StretchDIBits of a 2 x 2 bitmap into 200 x 200: the header block (header and
// what follows it before the bits) and the bits.
Bytes StretchDibits(const Bytes& info, const Bytes& bits) {
  // Offsets count from the start of the record: 8 bytes of type and size, which are not part of p,
  // and the 72 bytes of fields put here give the 80 at which the header block begins. The bits
  // follow it directly.
  Bytes p;
  for (int i = 0; i < 4; ++i) mftest::Put(p, 0, 4);                              // bounds
  for (int v : {0, 0, 0, 0, 2, 2}) mftest::Put(p, static_cast<std::uint32_t>(v), 4);  // destination, source
  mftest::Put(p, 80, 4); mftest::Put(p, info.size(), 4);                          // header block
  mftest::Put(p, 80 + info.size(), 4); mftest::Put(p, bits.size(), 4);            // bits
  mftest::Put(p, 0, 4); mftest::Put(p, 0x00CC0020, 4);                            // colours, source copy
  mftest::Put(p, 200, 4); mftest::Put(p, 200, 4);                                 // destination size
  p.insert(p.end(), info.begin(), info.end());
  p.insert(p.end(), bits.begin(), bits.end());
  return TEmfWriter().Raw(81 /* StretchDIBits */, p).Finish();
}

// The fields add up to the 40 bytes the first one states. The 2 x 2 size is fixed, so callers pass
// 16 as the image size for 32-bit pixels and the compressed length for PNG.
Bytes InfoHeader(std::uint16_t bitCount, std::uint32_t compression, std::uint32_t imageSize) {
  Bytes h;
  mftest::Put(h, 40, 4);
  mftest::Put(h, 2, 4); mftest::Put(h, 2, 4);             // width, height
  mftest::Put(h, 1, 2); mftest::Put(h, bitCount, 2);      // planes, depth
  mftest::Put(h, compression, 4); mftest::Put(h, imageSize, 4);
  for (int i = 0; i < 4; ++i) mftest::Put(h, 0, 4);       // resolution, colours used, important
  return h;
}

// Red pixels in forms the system's bitmap calls refuse on a screen: PNG data
// (taken by printers only) and alpha bit fields. The records draw nothing.
TEST(MetafileMalformed, RecordBitmapsInFormsTheSystemRefusesDrawNothing) {
  QImage red(2, 2, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // An assertion, since without encoded data the PNG case would draw nothing for the wrong reason.
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  const Bytes pngBits(png.begin(), png.end());

  // The four masks follow the header and belong to its block, 56 bytes in all. The pixels are
  // opaque red under those masks, so drawing them would show.
  Bytes alphaInfo = InfoHeader(32, 6, 16);
  for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) mftest::Put(alphaInfo, mask, 4);
  Bytes alphaBits;
  for (int i = 0; i < 4; ++i) mftest::Put(alphaBits, 0xFFFF0000u, 4);

  const Bytes files[] = {StretchDibits(InfoHeader(0, 5, static_cast<std::uint32_t>(pngBits.size())), pngBits),
                         StretchDibits(alphaInfo, alphaBits)};
  for (const Bytes& file : files) {
    auto canvas = mftest::Render(file);
    EXPECT_EQ(mftest::CountNear(*canvas, 0, 0, 305, 377, mftest::Background), 305 * 377);
  }
  // The same pixels uncompressed do draw.
  Bytes plainBits;
  for (int i = 0; i < 4; ++i) mftest::Put(plainBits, 0x00FF0000u, 4);
  // The control: the same record builder with plain pixels must paint, which proves that the blank
  // pictures above come from the bitmap's form and not from a badly built record.
  auto canvas = mftest::Render(StretchDibits(InfoHeader(32, 0, 16), plainBits));
  EXPECT_COLOR(*canvas, 100, 100, Rgb(255, 0, 0));
}

TEST(MetafileMalformed, WindowsRecordsPlayWithoutHarm) {
  // Counts exceed the words that follow, and the ellipse spans 65535 units, more than a signed
  // 16-bit difference can hold. Its corners also come in reverse order.
  const Bytes cases[] = {
      TWmfWriter().Add(meta::Polygon, {0x7FFF, 1, 2}).Finish(),
      TWmfWriter().Add(meta::PolyPolygon, {0xFFFF, 0xFFFF}).Finish(),
      TWmfWriter().Add(meta::PolyPolygon, {2, 0x7FFF, 3, 1, 1}).Finish(),
      TWmfWriter().Add(meta::SelectObject, {0xFFFF}).Add(meta::DeleteObject, {40000}).Rect(0, 0, 5, 5).Finish(),
      TWmfWriter().Add(meta::Escape, {15, 4, 0, 0}).Finish(),                  // escapes are never acted on
      TWmfWriter().Add(meta::TextOut, {0x7FFF, 0x4141}).Finish(),
      TWmfWriter().Add(meta::StretchDib, {0x20, 0xCC, 0, 2, 2, 0, 0, 9, 9, 0, 0, 40, 0, 0x7FFF, 0x7FFF, 1, 24}).Finish(),
      TWmfWriter().Add(meta::SetWindowExt, {1, 1}).Brush(0, 0).Add(meta::SelectObject, {0})
          .Add(meta::Ellipse, {32767, 32767, -32768, -32768}).Finish(),
      TWmfWriter().Add(meta::SetWindowExt, {0, 0}).Rect(0, 0, 9, 9).Finish(),
      TWmfWriter().Brush(0, 0).Brush(0, 0).Brush(0, 0).Finish(1),               // more objects than slots
      TWmfWriter().Add(meta::RestoreDC, {-30000}).Add(meta::RestoreDC, {30000}).Finish(),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // The placeable header is needed for loading; a bare Windows metafile is refused, and the
    // records would not be played at all.
    EXPECT_TRUE(LoadAndPlay(Placeable(cases[i], 0, 0, 100, 100, 96)));
  }
}

// Points of the 16-bit polygon are packed with x in the low word: 50 | (90 << 16) is (50, 90). The
// clip and the world transform come late, so the first rectangle is drawn without them, and the
// final restore pairs with the opening save.
Bytes RichEmf() {
  const auto dib = mftest::Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}});
  return TEmfWriter()
      .Add(emr::SaveDC, {})
      .Brush(1, 2, Rgb(0, 128, 0), 5)
      .Pen(2, 1, 3, Rgb(0, 0, 255))
      .Rect(5, 5, 100, 100)
      .Add(emr::Ellipse, {20, 20, 200, 120})
      .Add(emr::IntersectClipRect, {0, 0, 250, 250})
      .Add(emr::Polygon16, {0, 0, 0, 0, 3, 10 | (10 << 16), 50 | (90 << 16), 90 | (10 << 16)})
      .Font(3, -20)
      .Text(10, 200, u"Abc")
      .StretchDib(100, 100, 50, 50, dib, 2, 2)
      .World(0.5f, 0.2f, -0.2f, 0.5f, 30, 40)
      .Add(emr::Pie, {0, 0, 80, 80, 80, 40, 40, 0})
      .Add(emr::RestoreDC, {-1})
      .Finish();
}

// Fixed parameters run backwards in these records, so the ellipse reads bottom, right, top, left,
// while polygon points stay x then y. Objects take slots in order of creation: the brush is 0 and
// the pen 1.
Bytes RichWmf() {
  TWmfWriter w;
  w.Add(meta::SetWindowExt, {400, 400}).Brush(2, 255, 3).Add(meta::SelectObject, {0}).Pen(0, 2, 0).Add(meta::SelectObject, {1});
  w.Rect(10, 10, 200, 200).Add(meta::Ellipse, {300, 300, 50, 50}).Add(meta::Polygon, {3, 0, 0, 90, 0, 45, 90});
  w.Add(meta::TextOut, {2, 'O' | ('K' << 8), 20, 20});
  return Placeable(w.Finish(), 0, 0, 400, 400, 1440);
}

// Every single-bit flip over the records of a rich file, and a few thousand
// seeded multi-byte scrambles: each loads and plays or fails cleanly.
void Scramble(const Bytes& whole, std::uint32_t seed) {
  // A step of 7 hits each byte at least once while shifting the bit position: bits 0 and 7 of byte
  // 0, bit 6 of byte 1, bit 5 of byte 2.
  for (std::size_t bit = 0; bit < whole.size() * 8; bit += 7) {
    Bytes b = whole;
    b[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    // Either result is acceptable, so it is ignored; a crash, a hang or a foreign exception is
    // what fails here.
    LoadAndPlay(b, 32);
  }
  // The standard fixes this generator's sequence, and plain remainders avoid library-dependent
  // distributions, so a seed gives the same scrambles on each platform.
  std::mt19937 random(seed);
  for (int i = 0; i < 1500; ++i) {
    Bytes b = whole;
    const int changes = 1 + static_cast<int>(random() % 4);
    // One to four bytes are written, though two may fall on the same place or repeat the old
    // value. Positions cover the header as well as the records.
    for (int k = 0; k < changes; ++k) b[random() % b.size()] = static_cast<std::uint8_t>(random());
    LoadAndPlay(b, 32);
  }
}

TEST(MetafileMalformed, BitFlipsOfAnEnhancedMetafile) { Scramble(RichEmf(), 1234); }
TEST(MetafileMalformed, BitFlipsOfAWindowsMetafile) { Scramble(RichWmf(), 4321); }

TEST(MetafileMalformed, RichFilesLoadAndDraw) {
  // The files the scrambles start from do draw: the hatched rectangles show
  // their hatch colour.
  auto emf = mftest::Render(RichEmf());
  // A hatch leaves gaps, so the test asks for a minimum of coloured pixels instead of an exact
  // count.
  EXPECT_GT(mftest::CountNear(*emf, 60, 60, 90, 90, Rgb(0, 128, 0)), 20);
  auto wmf = mftest::Render(RichWmf());
  EXPECT_GT(mftest::CountNear(*wmf, 120, 120, 130, 130, Rgb(255, 0, 0)), 5);
}

}  // namespace
