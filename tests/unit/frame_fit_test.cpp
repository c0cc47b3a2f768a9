// The outer frame kept at its stored size while a window manager frames the
// window: the client size asked for from the frame's extents, step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/FrameFit.h"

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

// On a scaled screen the extents come in device pixels and the client is
// asked for in logical ones: the frame then measures 870 x 480 times the scale
// in device pixels, to the rounding of a logical pixel.
TEST(FrameFit, OnAScaledScreenTheFrameMeasuresTheStoredSizeTimesTheScale) {
  struct ScaledCase {
    double Scale;
    TFrameExtents Extents;  // device pixels
    TClientSize Asked;      // logical pixels
  };
  const ScaledCase cases[] = {
      {2.0, kFull, {869, 468}},           // 1740 - 2 = 1738 device across, 960 - 25 = 935 down (467.5)
      {2.0, kNoSides, {870, 470}},        // 960 - 21 = 939 down (469.5)
      {1.25, kFull, {869, 460}},          // 1088 - 2 = 1086 across (868.8), 600 - 25 = 575 down
      {1.5, kFull, {869, 463}},           // 1305 - 2 = 1303 (868.7), 720 - 25 = 695 (463.3)
      {1.75, {2, 2, 35, 9}, {868, 455}},  // 1523 - 4 = 1519, 840 - 44 = 796 (454.9)
      {2.0, kNone, {870, 480}},       // no frame: the window is its own frame
  };
  for (const ScaledCase& c : cases) {
    vcl::TFrameFit fit(870, 480);
    auto asked = fit.Observe(c.Extents, kStored, {870, 480}, c.Scale);
    const TClientSize got = asked.value_or(TClientSize{870, 480});
    EXPECT_EQ(got, c.Asked) << "scale " << c.Scale << ": asked " << got.Width << " x " << got.Height;
    // The device pixels the frame then measures, as the window system rounds
    // the asked logical size.
    const double frameWidth = std::lround(got.Width * c.Scale) + c.Extents.Left + c.Extents.Right;
    const double frameHeight = std::lround(got.Height * c.Scale) + c.Extents.Top + c.Extents.Bottom;
    EXPECT_NEAR(frameWidth, 870 * c.Scale, c.Scale) << "scale " << c.Scale;
    EXPECT_NEAR(frameHeight, 480 * c.Scale, c.Scale) << "scale " << c.Scale;
    // The asked size arriving is the fit's own, not the user's.
    EXPECT_FALSE(fit.Observe(c.Extents, kStored, got, c.Scale).has_value());
    EXPECT_FALSE(fit.LeftAlone()) << "scale " << c.Scale;
  }
}

// At a fractional scale the window system rounds the window's edges to device
// pixels, so a size comes back a logical pixel off what was asked: that is
// still the fit's own size. A size further off is the user's.
TEST(FrameFit, AtAFractionalScaleASizeOneLogicalPixelOffIsStillTheFitsOwn) {
  vcl::TFrameFit fit(870, 480);
  // Shown at 870 x 480 logical, 1305 device pixels across at 150 %, which
  // comes back as 1304: 869.
  auto asked = fit.Observe(kFull, kStored, {869, 480}, 1.5);
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(*asked, (TClientSize{869, 463}));
  EXPECT_FALSE(fit.Observe(kFull, kStored, {869, 462}, 1.5).has_value());
  EXPECT_FALSE(fit.LeftAlone());
  EXPECT_FALSE(fit.Observe(kFull, kStored, {860, 462}, 1.5).has_value());
  EXPECT_TRUE(fit.LeftAlone());

  // At a whole scale nothing is rounded: one pixel off is the user's.
  vcl::TFrameFit whole(870, 480);
  EXPECT_FALSE(whole.Observe(kFull, kStored, {869, 480}, 2.0).has_value());
  EXPECT_TRUE(whole.LeftAlone());
}

}  // namespace
