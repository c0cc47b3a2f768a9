/*
 * Keeps the state that records change and holds the painter's clip in step with it. The
 * constructor saves the painter and the destructor restores it; ApplyClip restores and saves again
 * in between, so one saved level is outstanding throughout. Clip changes have to go through
 * SetClip, SetMetaRegion or RestoreDC, because writing Dc.Clip directly does not reach the
 * painter. Selecting copies an object from the table into Dc, which SaveDC and RestoreDC push and
 * pop as a whole.
 */
#include "platform/metafile/qt/PlaybackState.h"

#include <algorithm>
#include <cmath>

namespace vcl::mf {

namespace {

// An unknown index gives the empty alternative, which SelectObject and BrushObject match to no
// type, so selecting it changes nothing.
TGdiObject StockObject(std::uint32_t index) {
  auto solidBrush = [](std::uint32_t color) { return TBrush{gdi::BrushSolid, color, 0, nullptr, false}; };
  auto pen = [](std::uint32_t style, std::uint32_t color) {
    TPen p;
    p.Style = style;
    p.Color = color;
    return p;
  };
  switch (index) {
    case gdi::StockWhiteBrush: case gdi::StockDcBrush: return solidBrush(0xFFFFFF);
    case gdi::StockLightGrayBrush: return solidBrush(0xC0C0C0);
    case gdi::StockGrayBrush: return solidBrush(0x808080);
    case gdi::StockDarkGrayBrush: return solidBrush(0x404040);
    case gdi::StockBlackBrush: return solidBrush(0x000000);
    case gdi::StockNullBrush: return TBrush{gdi::BrushNull, 0, 0, nullptr, false};
    case gdi::StockWhitePen: return pen(gdi::PenSolid, 0xFFFFFF);
    case gdi::StockBlackPen: case gdi::StockDcPen: return pen(gdi::PenSolid, 0x000000);
    case gdi::StockNullPen: return pen(gdi::PenNull, 0);
    case gdi::StockOemFixedFont: case gdi::StockAnsiFixedFont: case gdi::StockSystemFixedFont:
      return TFont{0, 0, 0, 400, false, false, false, QStringLiteral("Monospace")};
    case gdi::StockAnsiVarFont: case gdi::StockSystemFont: case gdi::StockDeviceDefaultFont:
    case gdi::StockDefaultGuiFont:
      return TFont{};
    default: return std::monostate{};
  }
}

}  // namespace

// The low byte is red: 0x000000FF is pure red, while 0x01000005 looks up index 5 in the palette
// selected at the time of the call. Other top bytes are ignored.
QColor TPlaybackState::ColorRef(std::uint32_t value) const {
  if ((value >> 24) == 0x01) {
    const TRGBQuad entry = Palette().Colour(value & 0xFFFF);
    return QColor(entry.Red, entry.Green, entry.Blue);
  }
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TPlaybackState::TPlaybackState(QPainter& painter, const QRectF& target, const QTransform& toTarget,
                               QSizeF referencePixelsPerMm, std::size_t objectSlots)
    : painter_(painter),
      target_(target),
      toTarget_(toTarget),
      referencePixelsPerMm_(referencePixelsPerMm),
      objects_(objectSlots) {
  base_ = painter_.worldTransform();
  // ApplyClip begins with a restore, so a saved level must exist before it runs.
  painter_.save();
  ApplyClip();
}

TPlaybackState::~TPlaybackState() { painter_.restore(); }

void TPlaybackState::CreateObject(std::size_t slot, TGdiObject object) {
  if (slot < objects_.size()) objects_[slot] = std::move(object);
}

int TPlaybackState::CreateObjectInFreeSlot(TGdiObject object) {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    // A placeholder counts as taken. With slots 0 to 2 filled and 1 deleted, the next object goes
    // into 1.
    if (std::holds_alternative<std::monostate>(objects_[i])) {
      objects_[i] = std::move(object);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void TPlaybackState::SelectObject(std::uint32_t index, bool stock) {
  TGdiObject stockObject;
  const TGdiObject* object = nullptr;
  if (stock) {
    stockObject = StockObject(index);
    object = &stockObject;
  } else if (index < objects_.size()) {
    object = &objects_[index];
  }
  if (!object) return;
  // Selection copies the object: a later delete leaves the context as it is.
  if (auto* pen = std::get_if<TPen>(object)) Dc.Pen = *pen;
  else if (auto* brush = std::get_if<TBrush>(object)) Dc.Brush = *brush;
  else if (auto* font = std::get_if<TFont>(object)) Dc.Font = *font;
}

std::optional<TBrush> TPlaybackState::BrushObject(std::uint32_t index, bool stock) const {
  if (stock) {
    TGdiObject object = StockObject(index);
    if (auto* brush = std::get_if<TBrush>(&object)) return *brush;
    return std::nullopt;
  }
  if (index >= objects_.size()) return std::nullopt;
  if (auto* brush = std::get_if<TBrush>(&objects_[index])) return *brush;
  return std::nullopt;
}

void TPlaybackState::SelectPalette(std::uint32_t index, bool stock) {
  if (stock) {
    if (index == gdi::StockDefaultPalette) Dc.Palette = nullptr;
    return;
  }
  if (index >= objects_.size()) return;
  // The context shares ownership, so deleting the slot afterwards leaves its palette alive.
  if (auto* palette = std::get_if<TPalette>(&objects_[index])) Dc.Palette = palette->Palette;
}

TLogPalette* TPlaybackState::PaletteObject(std::uint32_t index) {
  if (index >= objects_.size()) return nullptr;
  auto* palette = std::get_if<TPalette>(&objects_[index]);
  return palette ? palette->Palette.get() : nullptr;
}

void TPlaybackState::DeleteObject(std::size_t slot) {
  if (slot < objects_.size()) objects_[slot] = std::monostate{};
}

void TPlaybackState::SaveDC() {
  if (saved_.size() < MaxSaveDepth) saved_.push_back(Dc);
}

// The level returned to is removed along with those above it. With three saved, -1 restores the
// third and keeps two; 1 restores the first and keeps none. Zero, or a level that does not exist,
// changes nothing.
void TPlaybackState::RestoreDC(int which) {
  std::size_t keep;
  if (which < 0) {
    // Widened before negating, since the lowest int has no positive counterpart.
    std::size_t back = static_cast<std::size_t>(-static_cast<std::int64_t>(which));
    if (back > saved_.size()) return;
    keep = saved_.size() - back;
  } else if (which > 0) {
    if (static_cast<std::size_t>(which) > saved_.size()) return;
    keep = static_cast<std::size_t>(which) - 1;
  } else {
    return;
  }
  // Compared before the move below empties the saved entry.
  bool clipChanged = Dc.Clip != saved_[keep].Clip || Dc.MetaClip != saved_[keep].MetaClip;
  Dc = std::move(saved_[keep]);
  saved_.resize(keep);
  if (clipChanged) ApplyClip();
}

// In the metric, English and twips modes y points up, hence the negative sy. At 96 pixels an inch
// a MapLoEnglish unit, 0.254 mm, is 0.96 pixel. The translation puts the window origin on the
// viewport origin.
QTransform TPlaybackState::PageToDevice() const {
  double sx = 1, sy = 1;
  const double px = referencePixelsPerMm_.width(), py = referencePixelsPerMm_.height();
  switch (Dc.MapMode) {
    case gdi::MapLoMetric: sx = px * 0.1; sy = -py * 0.1; break;
    case gdi::MapHiMetric: sx = px * 0.01; sy = -py * 0.01; break;
    case gdi::MapLoEnglish: sx = px * 0.254; sy = -py * 0.254; break;
    case gdi::MapHiEnglish: sx = px * 0.0254; sy = -py * 0.0254; break;
    case gdi::MapTwips: sx = px * 25.4 / 1440; sy = -py * 25.4 / 1440; break;
    case gdi::MapIsotropic:
    case gdi::MapAnisotropic:
      // Zero extents are refused when they are set, so these divisions are safe.
      sx = Dc.ViewportExt.x() / Dc.WindowExt.x();
      sy = Dc.ViewportExt.y() / Dc.WindowExt.y();
      if (Dc.MapMode == gdi::MapIsotropic) {
        // The smaller scale serves both axes and the signs stay: 2 and -0.5 become 0.5 and -0.5.
        double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
      break;
    default: break;
  }
  return QTransform(sx, 0, 0, sy, Dc.ViewportOrg.x() - Dc.WindowOrg.x() * sx,
                    Dc.ViewportOrg.y() - Dc.WindowOrg.y() * sy);
}

bool TPlaybackState::Usable(const QTransform& t) {
  const double values[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
  for (double v : values)
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return false;
  // The determinant is the area scale: shrinking both axes to 1e-7 gives 1e-14, which is refused.
  double det = t.m11() * t.m22() - t.m12() * t.m21();
  return std::isfinite(det) && std::fabs(det) > 1e-12;
}

void TPlaybackState::SetClip(std::optional<QRegion> clip) {
  if (clip) *clip &= QRegion(target_.toAlignedRect());
  Dc.Clip = std::move(clip);
  ApplyClip();
}

void TPlaybackState::SetMetaRegion() {
  // The clip is read here before SetClip clears it. A later call intersects with the earlier meta
  // region, so the limit can only narrow.
  Dc.MetaClip = Dc.MetaClip ? ClipOrTarget() & *Dc.MetaClip : ClipOrTarget();
  SetClip(std::nullopt);
}

QRegion TPlaybackState::ClipOrTarget() const {
  return Dc.Clip ? *Dc.Clip : QRegion(target_.toAlignedRect());
}

QPolygonF TPlaybackState::CutToTarget(const QPolygonF& polygon) const {
  for (const QPointF& p : polygon)
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return QPolygonF();
  QRectF bounds = target_.adjusted(-2, -2, 2, 2);
  // A polygon inside the bounds comes back untouched; otherwise it is cut as a closed area, so the
  // result can have other points than the input.
  return bounds.contains(polygon.boundingRect()) ? polygon : polygon.intersected(QPolygonF(bounds));
}

QRegion TPlaybackState::RegionFromPolygon(const QPolygonF& polygon, Qt::FillRule rule) const {
  QPolygonF cut = CutToTarget(polygon);
  if (cut.size() < 3) return QRegion();
  return QRegion(cut.toPolygon(), rule) & QRegion(target_.toAlignedRect());
}

void TPlaybackState::ApplyClip() {
  // Back to the painter's own state (its clip, its transform), then narrow it.
  painter_.restore();
  // Renews the level the next restore takes back. The regions below are target pixels, so they are
  // set while the painter's original transform is in force; a transform set earlier through
  // SetPainterTransform is gone after this.
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (Dc.Clip)
    painter_.setClipRegion(*Dc.Clip, Qt::IntersectClip);
  else
    painter_.setClipRect(target_, Qt::IntersectClip);
  if (Dc.MetaClip) painter_.setClipRegion(*Dc.MetaClip, Qt::IntersectClip);
}

}  // namespace vcl::mf
