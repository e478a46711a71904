// Where a window shows the stage, whatever size and device ratio it
// reports: within what the renderer draws, letterboxed beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/display/display.h"
#include "platform/display/stage.h"
#include "platform/display/stage_layout.h"
#include "platform/services/real_services.h"
#include "platform/toolkit.h"

using namespace saltlab;

TEST(StageLayout, TheStageIsDrawnWithinBoundsAtAnyWindowAndRatio) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double w, h, ratio;
    double drawnRatio, stageScale;  // device pixels per stage unit
    bool capped;
  };
  const Case cases[] = {
      {"a laptop", 1280, 800, 1, 1, 1280.0 / 960, false},
      {"a phone's ratio", 400, 250, 3, 3, 3 * 400.0 / 960, false},
      {"ratio 0.01", 102400, 64000, 0.01, 0.25, 8, true},
      {"ratio 0", 1024, 640, 0, 1, 1024.0 / 960, false},
      {"ratio -1", 1024, 640, -1, 1, 1024.0 / 960, false},
      {"ratio nan", 1024, 640, nan, 1, 1024.0 / 960, false},
      {"ratio 1e9", 160, 100, 1e9, 8, 8 * 160.0 / 960, false},
      {"a 16000 x 16000 screen", 16000, 16000, 1, 1, 8, true},
      {"a 16000 x 16000 screen at ratio 2", 8000, 8000, 2, 2, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageLayout l = layoutStage(c.w, c.h, c.ratio, 960, 600);
    EXPECT_DOUBLE_EQ(l.ratio, c.drawnRatio);
    EXPECT_NEAR(l.scale * l.ratio, c.stageScale, 1e-9);
    EXPECT_EQ(l.capped, c.capped);
    EXPECT_LE(l.frame.width, kMostFramePixels);
    EXPECT_LE(l.frame.height, kMostFramePixels);
    // The stage lies inside the frame, centred in the window.
    const double x0 = l.offsetX * l.ratio, y0 = l.offsetY * l.ratio;
    EXPECT_GE(x0, l.frame.x - 1);
    EXPECT_GE(y0, l.frame.y - 1);
    EXPECT_LE(x0 + 960 * l.scale * l.ratio, l.frame.right() + 1);
    EXPECT_LE(y0 + 600 * l.scale * l.ratio, l.frame.bottom() + 1);
    EXPECT_NEAR(l.offsetX * 2 + 960 * l.scale, c.w, 1e-6);
  }
}

// A window wider than the renderer draws: the stage in the middle, the
// background colour around it, out to the window's edges.
TEST(StageLayout, AWindowWiderThanTheFrameIsLetterboxed) {
  ensureToolkit();
  Clock clock;
  Stage stage(clock, 960, 600);
  stage.setBackgroundColor(0x204060);
  auto fill = std::make_shared<Shape>();
  fill->graphics().beginFill(0xC03020);
  fill->graphics().drawRect(0, 0, 960, 600);
  stage.addChild(fill);
  StageWindowHandle window(stage, 9000, 150);
  ASSERT_TRUE(runEventsUntil([&] { return window.shownPixel(4500, 75) == 0xC03020; }, 5000))
      << std::hex << window.shownPixel(4500, 75);
  // The stage is 240 wide at this height; the frame 8192 of the 9000.
  for (double x : {4381.0, 4619.0}) EXPECT_EQ(window.shownPixel(x, 75), 0xC03020u) << x;
  for (double x : {0.0, 300.0, 4300.0, 4700.0, 8700.0, 8999.0}) EXPECT_EQ(window.shownPixel(x, 75), 0x204060u) << x;
}
