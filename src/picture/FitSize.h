#pragma once
// Sizes that keep a picture's proportions: how a picture fits a thumbnail.
#include <cstdint>

namespace vcl {

struct TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

// width x height scaled so that the longer side is `side` pixels; the shorter
// side rounded to the nearest pixel and at least 1. Both sides must be positive.
TSize ScaleToSide(std::int64_t width, std::int64_t height, int side);

}  // namespace vcl
