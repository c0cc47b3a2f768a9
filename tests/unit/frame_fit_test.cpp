// The outer frame kept at its stored size while a window manager frames the
// window: the client size asked for from the frame's extents, step by step.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/FrameFit.h"

namespace {

using vcl::TClientSize;
using vcl::TFrameExtents;
using vcl::TFramePosition;

struct Step {
  TFrameExtents extents;
  TFramePosition frame;
  TClientSize client;
  std::optional<TClientSize> asked;  // what the fit asks for after this look
};

struct Case {
  std::string name;
  std::vector<Step> steps;
  bool leftAlone;
};

constexpr TFrameExtents kNone{0, 0, 0, 0};
constexpr TFrameExtents kFull{1, 1, 20, 5};      // borders on every side and a title
constexpr TFrameExtents kNoSides{0, 0, 18, 3};   // a title bar and a bottom handle only
constexpr TFramePosition kStored{256, 186};

TEST(FrameFit, AsksForTheClientSizeThatMakesTheFrameMeasure870By480) {
  const Case cases[] = {
      {"no frame at all: the window is its own frame",
       {{kNone, kStored, {870, 480}, std::nullopt}},
       false},
      {"a frame on every side",
       {{kFull, kStored, {870, 480}, TClientSize{868, 455}}, {kFull, kStored, {868, 455}, std::nullopt}},
       false},
      {"no side borders: the width stays, the height loses title and handle",
       {{kNoSides, kStored, {870, 480}, TClientSize{870, 459}}, {kNoSides, kStored, {870, 459}, std::nullopt}},
       false},
      {"extents that come late, after the window was shown without them",
       {{kNone, kStored, {870, 480}, std::nullopt},
        {kNone, kStored, {870, 480}, std::nullopt},
        {kFull, kStored, {870, 480}, TClientSize{868, 455}},
        {kFull, kStored, {868, 455}, std::nullopt}},
       false},
      {"extents that change (another theme) before the user touched the window",
       {{kNoSides, kStored, {870, 480}, TClientSize{870, 459}},
        {kNoSides, kStored, {870, 459}, std::nullopt},
        {kFull, {255, 184}, {870, 459}, TClientSize{868, 455}},
        {kFull, {255, 184}, {868, 455}, std::nullopt}},
       false},
      {"a look before the asked size arrived asks nothing twice",
       {{kFull, kStored, {870, 480}, TClientSize{868, 455}}, {kFull, kStored, {870, 480}, std::nullopt}},
       false},
      {"the user resizes first: nothing is asked, then or later",
       {{kNone, kStored, {600, 300}, std::nullopt}, {kFull, kStored, {600, 300}, std::nullopt}},
       true},
      {"the user resizes after the fit: later extents change nothing",
       {{kFull, kStored, {870, 480}, TClientSize{868, 455}},
        {kFull, kStored, {868, 455}, std::nullopt},
        {kFull, kStored, {700, 400}, std::nullopt},
        {kNoSides, kStored, {700, 400}, std::nullopt}},
       true},
      {"the user moves the window: later extents change nothing",
       {{kNoSides, kStored, {870, 480}, TClientSize{870, 459}},
        {kNoSides, kStored, {870, 459}, std::nullopt},
        {kNoSides, {100, 82}, {870, 459}, std::nullopt},
        {kFull, {99, 80}, {870, 459}, std::nullopt}},
       true},
      {"a maximized window is the user's",
       {{kFull, kStored, {870, 480}, TClientSize{868, 455}}, {kFull, {0, 0}, {1278, 999}, std::nullopt}},
       true},
  };
  for (const Case& c : cases) {
    vcl::TFrameFit fit(870, 480);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      auto asked = fit.Observe(step.extents, step.frame, step.client);
      ASSERT_EQ(asked.has_value(), step.asked.has_value()) << c.name << ", step " << i;
      if (asked) {
        EXPECT_EQ(asked->Width, step.asked->Width) << c.name << ", step " << i;
        EXPECT_EQ(asked->Height, step.asked->Height) << c.name << ", step " << i;
      }
    }
    EXPECT_EQ(fit.LeftAlone(), c.leftAlone) << c.name;
  }
}

}  // namespace
