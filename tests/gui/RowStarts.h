#pragma once
// The pane's row starts over the whole document, found by walking its rows
// forwards from the start or backwards from the end: both walks must give the
// rows a wrap of each whole line gives.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/textpane/TextRows.h"

namespace velmora_test {

inline std::vector<std::size_t> RowStartsForwards(vcl::TTextRows& rows) {
  std::vector<std::size_t> starts{0};
  for (std::size_t row = 0; rows.NextRow(row, row);) starts.push_back(row);
  return starts;
}

inline std::vector<std::size_t> RowStartsBackwards(vcl::TTextRows& rows, std::size_t documentLength) {
  std::vector<std::size_t> starts{rows.RowStartOf(documentLength)};
  for (std::size_t row = starts.back(); rows.PrevRow(row, row);) starts.push_back(row);
  std::reverse(starts.begin(), starts.end());
  return starts;
}

}  // namespace velmora_test
