#pragma once
// What a metafile's records change while it plays: the device context (mapping,
// transforms, selected objects, colours, modes, clip, current position), the
// stack of saved contexts, the object table and the path being recorded.
// Record handlers read and change this; Drawing.h turns it into QPainter calls.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/dib/Palette.h"
#include "platform/metafile/RecordTypes.h"

namespace vcl::mf {

struct TPen {
  std::uint32_t Style = gdi::PenSolid;  // line style, end cap, join and pen type bits
  double Width = 0;                     // logical units; 0 draws one pixel wide
  bool Extended = false;                // made by ExtCreatePen: its type bit decides cosmetic or not
  std::uint32_t Color = 0;
  std::vector<double> UserStyle;        // dash and gap lengths of PenUserStyle
};

struct TBrush {
  std::uint32_t Style = gdi::BrushSolid;
  std::uint32_t Color = 0xFFFFFF;
  std::uint32_t Hatch = 0;
  std::shared_ptr<const QImage> Pattern;  // BrushDibPattern brushes
  // A pattern of one bit: its 0 and 1 pixels take the text and background
  // colours of the moment it is used (TPatternImage).
  bool Monochrome = false;
};

struct TFont {
  int Height = 0;      // logical units; negative: character height, positive: cell height
  int Width = 0;
  int Escapement = 0;  // tenths of a degree, counter-clockwise
  int Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  QString Face;
};

// A palette made by the records. Selecting one shares it: entries set later
// show in the context that has it selected.
struct TPalette {
  std::shared_ptr<TLogPalette> Palette;
};

// Regions and colour spaces take a slot and draw nothing.
struct TPlaceholder {};

using TGdiObject = std::variant<std::monostate, TPen, TBrush, TFont, TPalette, TPlaceholder>;

struct TDcState {
  int MapMode = gdi::MapText;
  QPointF WindowOrg{0, 0}, WindowExt{1, 1}, ViewportOrg{0, 0}, ViewportExt{1, 1};
  QTransform World;
  TPen Pen;
  TBrush Brush;
  TFont Font;
  std::uint32_t TextColor = 0x000000, BkColor = 0xFFFFFF;
  int BkMode = gdi::BkOpaque;
  std::uint32_t TextAlign = 0;
  // Text justification: extra logical units shared among the break
  // characters (spaces) of text drawn with the font's own advances, and
  // extra units after every character of it.
  double BreakExtra = 0;
  int BreakCount = 0;
  double CharExtra = 0;
  int PolyFillMode = gdi::FillAlternate;
  int Rop2 = gdi::Rop2CopyPen;
  // How the pixels of a bitmap shrunk onto fewer target pixels merge. Until
  // a record sets a mode, one of them is kept, as deleting scans keeps it.
  int StretchMode = gdi::StretchDeleteScans;
  int ArcDirection = gdi::ArcCounterClockwise;
  // The longest a miter join may be, in widths of the pen, from the inner
  // corner to the tip; longer joins are bevelled.
  double MiterLimit = 10;
  std::optional<QRegion> Clip;  // target pixels; none: the whole target
  // The meta region SetMetaRgn makes of the clip: it limits drawing whatever
  // the clip becomes after it. Target pixels; none: no limit.
  std::optional<QRegion> MetaClip;
  QPointF BrushOrigin;          // where patterns and hatches start, the metafile's device units
  QPointF Position;             // current position, logical
  std::shared_ptr<TLogPalette> Palette;  // none: the default palette
};

class TPlaybackState {
 public:
  // `toTarget` maps the metafile's device space onto the target rectangle;
  // `referencePixelsPerMm` gives the metric mapping modes their scale.
  TPlaybackState(QPainter& painter, const QRectF& target, const QTransform& toTarget,
                 QSizeF referencePixelsPerMm, std::size_t objectSlots);
  ~TPlaybackState();
  TPlaybackState(const TPlaybackState&) = delete;
  TPlaybackState& operator=(const TPlaybackState&) = delete;

  QPainter& Painter() { return painter_; }
  // Sets the painter's transform on top of the one it came with (identity: target pixels).
  void SetPainterTransform(const QTransform& transform) { painter_.setWorldTransform(transform * base_); }
  void ResetPainterTransform() { painter_.setWorldTransform(base_); }
  const QRectF& Target() const { return target_; }
  const QTransform& ToTarget() const { return toTarget_; }

  TDcState Dc;

  // The object table. Out-of-range or empty slots are ignored.
  std::size_t ObjectSlots() const { return objects_.size(); }
  void CreateObject(std::size_t slot, TGdiObject object);
  // Windows metafiles put a new object into the lowest free slot; -1 when full.
  int CreateObjectInFreeSlot(TGdiObject object);
  // `index` is a slot, or a stock object when `stock` is set.
  void SelectObject(std::uint32_t index, bool stock);
  void DeleteObject(std::size_t slot);
  // The brush an index names (region fills take theirs by index); none when it names no brush.
  std::optional<TBrush> BrushObject(std::uint32_t index, bool stock) const;
  // Selects the palette in a slot, or the default palette (stock); other
  // indices change nothing. Selecting is all realising a palette does on a
  // true-colour surface: the entries become the ones indices look up.
  void SelectPalette(std::uint32_t index, bool stock);
  // The palette in a slot; none when the slot holds no palette.
  TLogPalette* PaletteObject(std::uint32_t index);

  // The polygon fill mode as Qt's fill rule.
  Qt::FillRule PolyFillRule() const { return Dc.PolyFillMode == gdi::FillWinding ? Qt::WindingFill : Qt::OddEvenFill; }

  // The selected palette, which palette indices look up.
  const TLogPalette& Palette() const { return Dc.Palette ? *Dc.Palette : DefaultPalette(); }
  // A colour value (0x00BBGGRR; with 0x01 in the top byte, an index into the
  // selected palette) as a QColor.
  QColor ColorRef(std::uint32_t value) const;

  // Saved device contexts; the depth is bounded so a file cannot exhaust memory.
  void SaveDC();
  // Negative: that many levels back; positive: the level SaveDC numbered.
  void RestoreDC(int which);
  static constexpr std::size_t MaxSaveDepth = 1024;

  // Logical coordinates to page-to-device, and on to target pixels.
  QTransform PageToDevice() const;
  QTransform LogicalToTarget() const { return Dc.World * PageToDevice() * toTarget_; }
  // Whether `transform` is finite and not degenerate enough to draw with.
  static bool Usable(const QTransform& transform);

  // The path bracket, in target coordinates.
  bool PathOpen = false;
  bool FigureOpen = false;
  QPainterPath Path;

  // Sets the clip and hands it to the painter.
  void SetClip(std::optional<QRegion> clip);
  // The clip joins the meta region, and is reset to none.
  void SetMetaRegion();
  // The clip as a region (the whole target when there is none).
  QRegion ClipOrTarget() const;
  // The part of a polygon in target pixels that lies on the target (with a
  // small margin): a shape millions of pixels across costs what is seen.
  // Empty when a point is not finite.
  QPolygonF CutToTarget(const QPolygonF& polygon) const;
  // A polygon in target pixels as a region, cut to the target first.
  QRegion RegionFromPolygon(const QPolygonF& polygon, Qt::FillRule rule) const;

 private:
  void ApplyClip();

  QPainter& painter_;
  QRectF target_;
  QTransform toTarget_;
  QTransform base_;
  QSizeF referencePixelsPerMm_;
  std::vector<TGdiObject> objects_;
  std::vector<TDcState> saved_;
};

}  // namespace vcl::mf
