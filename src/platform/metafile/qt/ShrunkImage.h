#pragma once
// A bitmap drawn onto fewer target pixels than it has loses pixels; the
// stretching mode in force says how the pixels that fall together merge: the
// AND of their colour bits (black kept over white), the OR (white kept over
// black), or their average (halftone). Deleting scans keeps one of them, which
// is what drawing the image as it is does.
#include <QImage>
#include <QSize>
#include <optional>

namespace vcl::mf {

// `image` merged down to `size` (no larger than the image either way) by the
// stretching mode `mode`; none where the mode keeps one pixel of each group,
// or the image holds alpha that AND and OR would mix up (then it is drawn as
// it is).
std::optional<QImage> ShrunkByMode(const QImage& image, QSize size, int mode);

}  // namespace vcl::mf
