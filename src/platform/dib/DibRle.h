#pragma once
// Run-length encoded DIB pixels, as bitmap files and metafiles hold them:
// 8-bit (RLE8) and 4-bit (RLE4) data with its end-of-line, end-of-bitmap,
// delta and absolute codes.
#include <cstddef>
#include <cstdint>

#include "platform/dib/Dib.h"

namespace vcl {

// Decodes `size` bytes of run-length data into `dib` (8 or 4 bits per pixel,
// already zero). The data runs bottom row first. Runs and deltas that leave the
// line or the picture are clipped, never wrapped; pixels no code writes stay
// zero; data that ends early leaves the rest untouched.
void DecodeRle(const std::uint8_t* data, std::size_t size, TDib& dib);

}  // namespace vcl
