#pragma once
// The two record players behind PlayMetafile.
#include <QPainter>
#include <QRectF>

namespace vcl {
class TEnhMetafile;
}

namespace vcl::mf {

// `target` is the rectangle the frame fills, in the painter's coordinates.
void PlayEnhancedRecords(QPainter& painter, const TEnhMetafile& metafile, const QRectF& target);
void PlayWindowsRecords(QPainter& painter, const TEnhMetafile& metafile, const QRectF& target);

}  // namespace vcl::mf
