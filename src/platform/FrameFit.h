#pragma once
// Keeps a window's outer frame at its stored size while a window manager frames
// it: the client size to ask for follows the frame's extents whenever they
// become known or change, until the user resizes or moves the window.
#include <optional>
#include <vector>

namespace vcl {

struct TFrameExtents {
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool operator==(const TFrameExtents&) const = default;
};

struct TClientSize {
  int Width = 0, Height = 0;
  bool operator==(const TClientSize&) const = default;
};

struct TFramePosition {
  int Left = 0, Top = 0;
  bool operator==(const TFramePosition&) const = default;
};

class TFrameFit {
 public:
  // The outer size the frame must measure; the client starts at that size,
  // which is right when there is no frame at all.
  TFrameFit(int outerWidth, int outerHeight);

  // What the window looks like now: the frame's extents as the window manager
  // gives them, where the frame stands, and the client's size. Returns the
  // client size to ask for, or nothing when the window is right or left alone.
  std::optional<TClientSize> Observe(const TFrameExtents& extents, TFramePosition frame, TClientSize client);

  // True once a size or a place came that the fit did not cause.
  bool LeftAlone() const { return leftAlone_; }

 private:
  bool Asked(TClientSize size) const;

  TClientSize outer_;
  std::vector<TClientSize> asked_;
  std::optional<TFrameExtents> extents_;
  TFramePosition frame_;
  bool leftAlone_ = false;
};

}  // namespace vcl
