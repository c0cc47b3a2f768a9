#pragma once
// A row of the pane and a caret's place on the rows, shared by the view that
// wraps lines and the editor that moves the caret over them.
#include <cstddef>

namespace vcl {

// One row of a wrapped line.
struct TRow {
  std::size_t Start = 0;
  std::size_t End = 0;  // never past the line's own bytes
  std::size_t Line = 0;
  std::size_t LineEnd = 0;
};

// Where a caret stands. A position where a wrapped row ends is also where the
// next row starts: AtRowEnd shows the caret at the end of the first.
struct TPlace {
  std::size_t Pos = 0;
  bool AtRowEnd = false;
};

}  // namespace vcl
