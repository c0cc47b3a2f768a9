#pragma once
// Bitmaps across the boundary: the decoder writes a bitmap's colour table and
// rows into the answer's memory and describes them; the window makes a
// bitmap from a description only after checking it against that memory.
#include "platform/apart/DecoderProtocol.h"
#include "platform/apart/SealedMemory.h"
#include "platform/dib/Dib.h"

namespace vcl {

// Appends the bitmap to `memory` and returns where it lies.
TDibShape PutDib(const TDib& dib, TSealedMemory& memory);

// The bitmap the shape describes, or false when the shape is not one the
// program makes (depth, sizes, a colour table over 256 entries) or reaches
// past the memory. A bitmap too big for the window's memory raises as TDib's
// constructor does.
bool TakeDib(const TDibShape& shape, const TSealedMemory& memory, TDib& out);

}  // namespace vcl
