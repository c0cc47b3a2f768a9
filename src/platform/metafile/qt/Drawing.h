#pragma once
// Turns what the records ask for into QPainter calls, in the target's pixels,
// under the playback state's mapping, pen, brush, font, modes and clip.
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/metafile/qt/PlaybackState.h"

namespace vcl::mf {

// Lines are stroked; closed figures are filled with the brush and stroked.
enum class TFigureKind { Open, Closed };

// Draws a figure given in logical coordinates, or adds it to the open path.
void DrawFigure(TPlaybackState& s, const QPainterPath& logical, TFigureKind kind);
// Continues the current figure: `tail` begins with a move to the current
// position and goes on with lines and curves. The current position moves to its end.
void ContinueFigure(TPlaybackState& s, const QPainterPath& tail);
void CloseFigure(TPlaybackState& s);
// Moves the current position, ending the figure.
void MoveTo(TPlaybackState& s, QPointF logical);
// A line from the current position, which moves to its end.
void LineTo(TPlaybackState& s, QPointF logical);
// A box's rectangle, whichever corners the record gives.
void DrawRectangle(TPlaybackState& s, const QRectF& logical);

enum class TPathUse { Fill, Stroke, StrokeAndFill };
// Fills and/or strokes the recorded path, then discards it.
void UsePath(TPlaybackState& s, TPathUse use);
// The recorded path made of lines alone; and made the area its stroke with
// the selected pen would cover. Both need the path's bracket closed.
void FlattenPath(TPlaybackState& s);
void WidenPath(TPlaybackState& s);

// Shapes of a bounding box, in logical coordinates.
enum class TArcKind { Arc, Chord, Pie };
QPainterPath EllipsePath(const QRectF& box);
QPainterPath RoundRectPath(const QRectF& box, double cornerWidth, double cornerHeight);
// The arc from the radial through `start` to the radial through `end`, in the
// context's arc direction; its first point is the arc's start.
QPainterPath ArcPath(const TPlaybackState& s, const QRectF& box, QPointF start, QPointF end, TArcKind kind);
// A logical point list as a path (closed or not).
QPainterPath PolyPath(const std::vector<QPointF>& points, TFigureKind kind, Qt::FillRule rule);
// Points in groups of three after a start point, as cubic curves.
QPainterPath BezierPath(const std::vector<QPointF>& points);

// How text takes the mapping from logical units to the target. Upright: the
// glyphs keep the font's own proportions, sized by the vertical scale, their
// baseline along the mapped x axis (text of the compatible graphics mode, and
// all text of Windows metafiles). Whole: they go through the whole mapping,
// the stretch onto the target included, so they narrow, widen, turn and
// shear with the picture (the advanced graphics mode); a mapping that mirrors
// leaves them upright.
enum class TGlyphMapping { Upright, Whole };

struct TTextRun {
  QPointF Reference;             // logical
  QString Text;
  std::vector<double> Advances;  // logical distances to the next character; empty: the font's own
  std::uint32_t Options = 0;     // TextOpaque, TextClipped
  std::optional<QRectF> Rect;    // logical, for the options
  TGlyphMapping Glyphs = TGlyphMapping::Upright;
};
void DrawTextRun(TPlaybackState& s, const TTextRun& run);

// `source` in the image's pixels (top row first), `dest` logical.
void DrawImage(TPlaybackState& s, const QImage& image, const QRectF& source, const QRectF& dest,
               std::uint32_t rop, double opacity = 1.0);
// The same onto any parallelogram: `onto` maps the unit square (the source
// rectangle's corners at 0 and 1) into logical units.
void DrawImageOnto(TPlaybackState& s, const QImage& image, const QRectF& source, const QTransform& onto,
                   std::uint32_t rop, double opacity = 1.0);
// A block transfer without a source bitmap: the brush, black, white or inversion.
void PatternBlt(TPlaybackState& s, const QRectF& dest, std::uint32_t rop);
void SetPixel(TPlaybackState& s, QPointF point, std::uint32_t color);

// Clipping. Regions are in target pixels.
void IntersectClipRect(TPlaybackState& s, const QRectF& logical);
void ExcludeClipRect(TPlaybackState& s, const QRectF& logical);
void CombineClip(TPlaybackState& s, const QRegion& region, int mode);
void SelectClipPath(TPlaybackState& s, int mode);
void OffsetClip(TPlaybackState& s, QPointF logicalDelta);
// Rectangles as a region of target pixels, each mapped by `toTarget`: from
// the metafile's device units (ToTarget(): clip regions) or from logical
// units (LogicalToTarget(): the regions drawn). Cut to the target with
// `margin` pixels to spare.
QRegion RegionFromRects(const TPlaybackState& s, const std::vector<QRectF>& rects, const QTransform& toTarget,
                        int margin = 2);
void FillRegion(TPlaybackState& s, const QRegion& region, const TBrush& brush);
// The border of the region the logical rectangles make, its vertical strokes
// `logicalStroke.width()` wide and its horizontal ones `height()` high,
// painted with the brush inside the clip.
void FrameRegion(TPlaybackState& s, const std::vector<QRectF>& logicalRects, const TBrush& brush,
                 QSizeF logicalStroke);
// Every pixel of the region turned to its inverse colour.
void InvertRegion(TPlaybackState& s, const QRegion& region);

}  // namespace vcl::mf
