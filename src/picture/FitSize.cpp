#include "picture/FitSize.h"

#include <algorithm>

namespace vcl {

TSize ScaleToSide(std::int64_t width, std::int64_t height, int side) {
  const std::int64_t longer = std::max(width, height), shorter = std::min(width, height);
  // shorter * side / longer, rounded half up; 128-bit so that no product overflows.
  const auto scaled = static_cast<std::int64_t>(
      (static_cast<__int128>(shorter) * side * 2 + longer) / (static_cast<__int128>(longer) * 2));
  const int other = static_cast<int>(std::max<std::int64_t>(scaled, 1));
  return width >= height ? TSize{side, other} : TSize{other, side};
}

}  // namespace vcl
