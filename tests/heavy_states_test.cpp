// The states the frame benchmarks time (bench/heavy_states.h) are what their
// names say in every frame played: what moves in them is drawn anew in each
// frame (the plumes present, the liquid rippling, the drops falling), and a
// state whose phase ends (a heating's ten seconds) is set up again into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bench/heavy_states.h"
#include "platform/render/frame.h"

using namespace saltlab;
using namespace saltlab::benchmarks;

namespace {

IntRect pixelsOf(const Rect& r) {
  const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  return {x0, y0, static_cast<int>(std::ceil(r.right())) - x0, static_cast<int>(std::ceil(r.bottom())) - y0};
}

TEST(HeavyStates, EveryPlayedFrameShowsTheStateNamed) {
  for (const HeavyStateRow& row : heavyStates()) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<HeavyState> s;
    ASSERT_TRUE(restartIfDone(s, row));
    ASSERT_TRUE(s->inPhase());
    // The lessons entered as a pupil enters them: the start screen and the
    // web panel are gone.
    if (const auto* lessons = dynamic_cast<const mobileapp*>(&s->stage())) {
      EXPECT_EQ(lessons->startState(), mobileapp::StartState::Introduction);
      EXPECT_FALSE(lessons->showstart);
    }
    StageFrame frame;
    frame.prepare(s->stage(), 640, 400, 1);
    int failures = 0;
    // Longer than a heating's phase, so a state that leaves it is set up again.
    for (int i = 0; i < 200 && failures < 3; ++i) {
      if (restartIfDone(s, row)) {
        ASSERT_TRUE(s->inPhase()) << "set up again out of its phase";
        frame.prepare(s->stage(), 640, 400, 1);
      }
      s->frame();
      const std::vector<IntRect> areas = frame.prepare(s->stage(), 640, 400, 1);
      bool ok = s->holds() && !areas.empty();
      const std::vector<const DisplayObject*> moving = s->moving();
      for (size_t k = 0; k < moving.size(); ++k) {
        const DisplayObject* o = moving[k];
        ASSERT_TRUE(o) << "moving object " << k << " is missing";
        const IntRect at = pixelsOf(o->bounds(&s->stage()));
        ok = ok && o->visible() && std::any_of(areas.begin(), areas.end(), [&](const IntRect& a) {
               return !a.intersected(at).empty();
             });
      }
      if (!ok) {
        ++failures;
        ADD_FAILURE() << "frame " << i << " does not show the state";
      }
    }
  }
}

}  // namespace
