#pragma once
// The bitmap reader: a Windows bitmap file (file header, info header, masks,
// colour table, pixels) read from a stream into a device-independent bitmap.
#include "platform/dib/Dib.h"
#include "platform/system/Streams.h"

namespace vcl {

// Reads a bitmap file from the stream's position to its end; offsets in the file
// count from that position. No bytes give an empty bitmap. A missing fixed-size
// part raises EReadError "Stream read error"; data that is not a bitmap this
// reader can show raises EInvalidGraphic "Bitmap image is not valid"; pixel
// memory over the limit raises EOSError (code 8). Pixel data may be cut short:
// the rest of the picture stays zero.
TDib ReadBitmapFile(TStream& stream);

}  // namespace vcl
