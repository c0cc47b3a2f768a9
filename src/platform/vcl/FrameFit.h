#pragma once
// Keeps a window's outer frame at its stored size while a window manager frames
// it: the client size to ask for follows the frame's extents whenever they
// become known or change, until the user resizes or moves the window.
// On a scaled screen the stored size is in logical pixels and the window
// manager's extents in device pixels: the frame measures the stored size times
// the scale, in device pixels, and the client size is asked for in logical ones.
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
  // gives them (device pixels), where the frame stands, the client's size
  // (logical pixels) and the device pixels per logical pixel. Returns the
  // client size to ask for, or nothing when the window is right or left alone.
  std::optional<TClientSize> Observe(const TFrameExtents& extents, TFramePosition frame, TClientSize client,
                                     double scale = 1.0);

  // True once a size or a place came that the fit did not cause.
  bool LeftAlone() const { return leftAlone_; }

 private:
  bool Asked(TClientSize size, double scale) const;

  TClientSize outer_;
  std::vector<TClientSize> asked_;
  std::optional<TFrameExtents> extents_;
  TFramePosition frame_;
  bool leftAlone_ = false;
};

}  // namespace vcl
