#pragma once
// The two record players behind PlayMetafile: EmfPlayer.cpp and WmfPlayer.cpp.
#include <QPainter>
#include <QRectF>

namespace vcl {
class TMetafileData;
class TRecordTrace;
}  // namespace vcl

namespace vcl::mf {

// `target` is the rectangle the frame fills, in the painter's coordinates;
// with a trace, each record met is written to it.
void PlayEnhancedRecords(QPainter& painter, const TMetafileData& metafile, const QRectF& target, TRecordTrace* trace);
void PlayWindowsRecords(QPainter& painter, const TMetafileData& metafile, const QRectF& target, TRecordTrace* trace);

}  // namespace vcl::mf
