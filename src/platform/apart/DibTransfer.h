#pragma once
// Bitmaps across the boundary: the decoder writes a bitmap's colour table and
// rows into the answer's memory, a big bitmap's rows into a memory file of
// their own, and describes them; the window makes a bitmap from a
// description only after checking it against that memory.
#include <vector>

#include "platform/apart/DecoderProtocol.h"
#include "platform/apart/SealedMemory.h"
#include "platform/dib/Dib.h"

namespace vcl {

// Appends the bitmap's colour table to `memory`, and its rows too unless
// they are big: those go in a memory file of their own, sealed and appended
// to `rowFiles`, which the window maps as they are. Returns where the bitmap
// lies. Raises std::bad_alloc when the system refuses the memory.
TDibShape PutDib(const TDib& dib, TSealedMemory& memory, std::vector<TSealedMemory>& rowFiles);

// The bitmap the shape describes, or false when the shape is not one the
// program makes (depth, sizes, a colour table over 256 entries) or reaches
// past its memory. Rows in a memory file of their own are mapped, not copied.
// A bitmap too big for the window's memory raises as TDib's constructor does.
bool TakeDib(const TDibShape& shape, const TSealedMemory& memory, const std::vector<TSealedMemory>& rowFiles,
             TDib& out);

}  // namespace vcl
