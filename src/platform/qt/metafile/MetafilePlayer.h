#pragma once
// Plays a metafile with a QPainter so that its frame fills `rect`, both ends inclusive.
#include <QPainter>

#include "platform/Graphics.h"

namespace vcl {
class TMetafileData;
void PlayMetafile(QPainter& painter, const TMetafileData& metafile, const TRect& rect);
}  // namespace vcl
