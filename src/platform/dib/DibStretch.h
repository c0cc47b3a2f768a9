#pragma once
// A whole bitmap stretched to a size as the system's stretching copy does it:
// rows and columns are repeated to enlarge and dropped to shrink, the dropped
// ones combined with AND into the ones kept in the black-on-white mode.
#include <cstdint>
#include <vector>

#include "platform/dib/Dib.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

class TDibStretcher {
 public:
  // `source` must outlive the stretcher; width and height are above 0.
  TDibStretcher(const TDib& source, int width, int height, TStretchMode mode);

  // Row y of the result: `width` values of 0xFFRRGGBB.
  void Row(int y, std::uint32_t* out);

  // The source rows or columns [First, End) that destination index i stands for.
  struct TSpan {
    int First = 0, End = 0;
    bool operator==(const TSpan&) const = default;
  };
  static std::vector<TSpan> Spans(int source, int count);

 private:
  void NearestRow(int sourceRow, std::uint32_t* out) const;
  void MonochromeAndRow(const TSpan& rows, std::uint32_t* out);
  void ColourAndRow(const TSpan& rows, std::uint32_t* out);

  const TDib& source_;
  int width_;
  TStretchMode mode_;
  std::vector<TSpan> columns_, rows_;
  bool dropsAny_ = false;
  // Work rows: the combined bits of a 1-bit source, or converted pixels.
  std::vector<std::uint8_t> allBits_, anyBits_;
  std::vector<std::uint32_t> converted_;
  // The last row made, kept for the next when both stand for the same source rows.
  std::vector<std::uint32_t> last_;
  TSpan lastRows_{-1, -1};
};

}  // namespace vcl
