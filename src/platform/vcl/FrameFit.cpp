#include "platform/vcl/FrameFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vcl {

TFrameFit::TFrameFit(int outerWidth, int outerHeight) : outer_{outerWidth, outerHeight} { asked_.push_back(outer_); }

bool TFrameFit::Asked(TClientSize size, double scale) const {
  // At a fractional scale the window system rounds the device pixels of the
  // window's edges, and a size comes back up to a logical pixel off.
  const int slack = scale == std::floor(scale) ? 0 : 1;
  return std::any_of(asked_.begin(), asked_.end(), [&](TClientSize asked) {
    return std::abs(asked.Width - size.Width) <= slack && std::abs(asked.Height - size.Height) <= slack;
  });
}

std::optional<TClientSize> TFrameFit::Observe(const TFrameExtents& extents, TFramePosition frame, TClientSize client,
                                              double scale) {
  if (leftAlone_) return std::nullopt;
  // A size nobody here asked for is the user's (or a maximize): from then on
  // the window is theirs. So is a frame that moved while its extents stayed;
  // new extents move the frame's edges by themselves.
  bool resizedByUser = !Asked(client, scale);
  bool movedByUser = extents_ && *extents_ == extents && !(frame_ == frame);
  if (resizedByUser || movedByUser) {
    leftAlone_ = true;
    return std::nullopt;
  }
  extents_ = extents;
  frame_ = frame;
  // The frame's device pixels less the extents, back in logical pixels.
  auto clientSide = [scale](int outer, int sides) {
    const long device = std::lround(outer * scale) - sides;
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(device) / scale)));
  };
  TClientSize wanted{clientSide(outer_.Width, extents.Left + extents.Right),
                     clientSide(outer_.Height, extents.Top + extents.Bottom)};
  if (wanted == client) return std::nullopt;
  if (asked_.back() == wanted) return std::nullopt;  // asked already, its resize is on the way
  asked_.push_back(wanted);
  return wanted;
}

}  // namespace vcl
