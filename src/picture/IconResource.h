#pragma once
// The image data of one icon directory entry, made into an icon: either a
// bitmap (info header, colour table, colour bits, 1-bit mask) or a PNG stream.
#include <cstddef>
#include <cstdint>

#include "picture/IconDirectory.h"
#include "platform/icon/IconImage.h"

namespace vcl {

// The icon of `entry`, at the entry's width and height, from the icon file's
// bytes. Data that cannot be made into an icon raises EOutOfResources
// "Out of system resources".
TIconImage MakeIconImage(const std::uint8_t* file, std::size_t fileSize, const TIconDirEntry& entry);

}  // namespace vcl
