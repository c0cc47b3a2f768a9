// The standard application icon: a small application window with a blue title
// bar and a white client area, drawn here pixel by pixel.
#include "platform/icon/IconImage.h"

#include <utility>

namespace vcl {

namespace {

// Fills [left, right) x [top, bottom) with one 0xAARRGGBB colour.
void Fill(TDib& icon, int left, int top, int right, int bottom, std::uint32_t argb) {
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* p = icon.ScanLine(y) + 4 * left;
    for (int x = left; x < right; ++x, p += 4) {
      p[0] = static_cast<std::uint8_t>(argb);
      p[1] = static_cast<std::uint8_t>(argb >> 8);
      p[2] = static_cast<std::uint8_t>(argb >> 16);
      p[3] = static_cast<std::uint8_t>(argb >> 24);
    }
  }
}

// One channel of a straight blend from `from` to `to` at step/steps.
std::uint32_t Blend(std::uint32_t from, std::uint32_t to, int shift, int step, int steps) {
  int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
  return static_cast<std::uint32_t>(a + (b - a) * step / steps) << shift;
}

}  // namespace

TIconImage StandardApplicationIcon() {
  TDib icon(SystemIconWidth, SystemIconHeight, 32);
  icon.HasAlpha = true;  // every pixel not drawn below stays transparent

  constexpr std::uint32_t kShadow = 0x50000000, kFrame = 0xFF3C4650, kTitleLeft = 0xFF1C4E9A,
                          kTitleRight = 0xFF4A8AE0, kButton = 0xFFE8EEF6, kClose = 0xFFD8453C,
                          kMenu = 0xFFE6E9ED, kClient = 0xFFFFFFFF;
  // Window rectangle: columns 1 to 28, rows 3 to 27, with a soft shadow
  // two pixels right and down.
  constexpr int kLeft = 1, kTop = 3, kRight = 29, kBottom = 28;
  Fill(icon, kLeft + 2, kTop + 2, kRight + 2, kBottom + 2, kShadow);
  Fill(icon, kLeft, kTop, kRight, kBottom, kFrame);

  // Title bar, dark blue to light blue from left to right.
  for (int x = kLeft + 1; x < kRight - 1; ++x) {
    const int step = x - (kLeft + 1), steps = kRight - kLeft - 3;
    const std::uint32_t colour = 0xFF000000u | Blend(kTitleLeft, kTitleRight, 16, step, steps) |
                                 Blend(kTitleLeft, kTitleRight, 8, step, steps) |
                                 Blend(kTitleLeft, kTitleRight, 0, step, steps);
    Fill(icon, x, kTop + 1, x + 1, kTop + 6, colour);
  }
  // Minimise, maximise and close buttons at the title bar's right end.
  Fill(icon, kRight - 11, kTop + 2, kRight - 8, kTop + 5, kButton);
  Fill(icon, kRight - 8, kTop + 2, kRight - 5, kTop + 5, kButton);
  Fill(icon, kRight - 5, kTop + 2, kRight - 2, kTop + 5, kClose);

  // A menu strip, then the white client area; the frame stays around it.
  Fill(icon, kLeft + 1, kTop + 7, kRight - 1, kTop + 9, kMenu);
  Fill(icon, kLeft + 1, kTop + 9, kRight - 1, kBottom - 1, kClient);
  return TIconImage{std::move(icon), TDib()};
}

}  // namespace vcl
