#pragma once
// Plain graphics types shared by the picture kinds and the drawing surface.
// ColorToRGB's code is in qt/SystemColors.cpp.
#include <cstdint>

namespace vcl {

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// Colours as 0x00BBGGRR; values with the top byte 0xFF name system colours.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = 0xFF00000F, clWindow = 0xFF000005, clWindowText = 0xFF000008;
// The system colour as 0x00BBGGRR.
TColor ColorToRGB(TColor color);

struct TRGBQuad {
  std::uint8_t Blue = 0, Green = 0, Red = 0, Reserved = 0;
};

// What a stretch that shrinks a bitmap does with the rows and columns it drops.
enum class TStretchMode {
  BlackOnWhite,  // combined with AND into the ones kept: every surface's own mode
  ColorOnColor,  // left out
};

}  // namespace vcl
