#include "platform/metafile/qt/MetafilePlayer.h"

#include "platform/metafile/MetafileData.h"
#include "platform/metafile/qt/Players.h"

namespace vcl {

void PlayMetafile(QPainter& painter, const TMetafileData& metafile, const TRect& rect, TRecordTrace* trace) {
  // Both ends of the rectangle are inclusive: the frame's edges land on the
  // outer edges of the first and last pixels.
  const QRectF target(rect.Left, rect.Top, static_cast<double>(rect.Right) - rect.Left + 1,
                      static_cast<double>(rect.Bottom) - rect.Top + 1);
  if (target.width() <= 0 || target.height() <= 0 || !painter.isActive()) return;
  if (metafile.Format() == TMetafileFormat::Enhanced)
    mf::PlayEnhancedRecords(painter, metafile, target, trace);
  else
    mf::PlayWindowsRecords(painter, metafile, target, trace);
}

}  // namespace vcl
