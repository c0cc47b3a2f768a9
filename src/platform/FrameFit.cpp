#include "platform/FrameFit.h"

#include <algorithm>

namespace vcl {

TFrameFit::TFrameFit(int outerWidth, int outerHeight) : outer_{outerWidth, outerHeight} { asked_.push_back(outer_); }

bool TFrameFit::Asked(TClientSize size) const { return std::find(asked_.begin(), asked_.end(), size) != asked_.end(); }

std::optional<TClientSize> TFrameFit::Observe(const TFrameExtents& extents, TFramePosition frame, TClientSize client) {
  if (leftAlone_) return std::nullopt;
  // A size nobody here asked for is the user's (or a maximize): from then on
  // the window is theirs. So is a frame that moved while its extents stayed;
  // new extents move the frame's edges by themselves.
  bool resizedByUser = !Asked(client);
  bool movedByUser = extents_ && *extents_ == extents && !(frame_ == frame);
  if (resizedByUser || movedByUser) {
    leftAlone_ = true;
    return std::nullopt;
  }
  extents_ = extents;
  frame_ = frame;
  TClientSize wanted{std::max(1, outer_.Width - extents.Left - extents.Right),
                     std::max(1, outer_.Height - extents.Top - extents.Bottom)};
  if (wanted == client) return std::nullopt;
  if (asked_.back() == wanted) return std::nullopt;  // asked already, its resize is on the way
  asked_.push_back(wanted);
  return wanted;
}

}  // namespace vcl
