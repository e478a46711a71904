// A large paint of the window (a first frame, a resize, a page opening) is
// drawn in bands on several cores: what it presents must be a whole redraw
// of the stage, at sizes where the bands meet mid-item and at an odd
// size where the stage sits letterboxed.
#include <gtest/gtest.h>

#include "lessons_fixture.h"
#include "platform/services/real_services.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

TEST(WindowBands, ALargePaintPresentsAWholeRedraw) {
  Lessons t(Page::Heating);
  StageWindowHandle window(*t.app, 1920, 1200);
  auto settle = [] { runEventsUntil([] { return false; }, 30); };
  for (auto [w, h] : {std::pair{1920, 1200}, std::pair{1601, 1207}, std::pair{2560, 1600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    window.resize(w, h);
    settle();
    BitmapSurface shown = window.presented(), whole = window.wholeRedraw();
    ASSERT_EQ(shown.width(), whole.width());
    ASSERT_EQ(shown.height(), whole.height());
    ASSERT_GT(int64_t(shown.width()) * shown.height(), int64_t(1) << 20);  // large enough for bands
    int bad = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) bad += (shown.row(y)[x] | 0xFF000000u) != (whole.row(y)[x] | 0xFF000000u);
    EXPECT_EQ(bad, 0);
  }
}
