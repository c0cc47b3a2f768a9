#pragma once
// Plays a metafile with a QPainter so that its frame fills `rect`, both ends
// inclusive. With a trace, each record met is written to it as it is played.
#include <QPainter>

#include "platform/vcl/Graphics.h"

namespace vcl {
class TMetafileData;
class TRecordTrace;
void PlayMetafile(QPainter& painter, const TMetafileData& metafile, const TRect& rect, TRecordTrace* trace = nullptr);
}  // namespace vcl
