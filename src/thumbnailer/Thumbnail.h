#pragma once
// Thumbnails for file managers: a picture file read by the kind its extension
// chooses and drawn as the picture pane draws it, into a picture of its own
// proportions, written as PNG.
#include <memory>
#include <string>
#include <vector>

#include "picture/FitSize.h"
#include "picture/Graphic.h"
#include "platform/vcl/ImageCanvas.h"

namespace vcl {

// The largest thumbnail side drawn. File managers ask for 1024 at the most;
// a larger side is drawn up to the canvas's own limit.
inline constexpr int MaxThumbnailSide = MaxImageSide;

// How long reading and drawing one picture may take. File managers wait for
// their thumbnailer without a limit of their own, one file after another; a
// metafile that draws for longer than this is not a picture to wait for.
inline constexpr unsigned ThumbnailSeconds = 10;

// The thumbnail's size for a side of `side` pixels: the picture's
// proportions with the longer side `side` (a metafile's are its frame's).
// Pictures smaller than that are enlarged too, as the desktop's own
// thumbnailer for bitmaps and icons (gdk-pixbuf's) enlarges them: a file
// manager shows every thumbnail of one listing at one size.
TSize ThumbnailSize(const TGraphic& picture, int side);

// Draws the picture into a new image of its thumbnail size: metafiles and
// icons on transparency, bitmaps and JPEG pictures opaque, as the pane counts them.
std::unique_ptr<TImageCanvas> DrawThumbnail(TGraphic& picture, int side);

// `velmora-thumbnailer SIZE INPUT OUTPUT`: reads INPUT with the kind its
// extension chooses (an icon shows its largest image), and writes its
// thumbnail of SIZE pixels (1 to MaxThumbnailSide) to OUTPUT as PNG. The
// reading and drawing run in a child confined as the window's decoders are,
// before it reads a byte. Returns 0; a failure prints "velmora-thumbnailer:
// <message>" and ends the process with 1, and no output is written then.
int RunThumbnailer(const std::vector<std::string>& arguments);

}  // namespace vcl
