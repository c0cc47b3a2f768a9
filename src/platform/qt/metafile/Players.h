#pragma once
// The two record players behind PlayMetafile.
#include <QPainter>
#include <QRectF>

namespace vcl {
class TMetafileData;
}

namespace vcl::mf {

// `target` is the rectangle the frame fills, in the painter's coordinates.
void PlayEnhancedRecords(QPainter& painter, const TMetafileData& metafile, const QRectF& target);
void PlayWindowsRecords(QPainter& painter, const TMetafileData& metafile, const QRectF& target);

}  // namespace vcl::mf
