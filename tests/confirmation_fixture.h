// The confirmation page, as a student reaches it, and what its tests share:
// exact frame ticks, the fields' boxes on the stage.
#pragma once

#include <string>

#include "app/reagent_drop.h"
#include "lessons_fixture.h"

namespace saltlab::testing_lessons {

// The four test buttons, in their column's order.
using TestButton = std::shared_ptr<videobutton> mobileapp::*;
inline const TestButton kTestButtons[] = {&mobileapp::chlorideionone, &mobileapp::sulphateionone,
                                          &mobileapp::nitrateionone, &mobileapp::carbonateionone};

struct Confirmation : Lessons {
  Confirmation() : Lessons(Page::Confirmation) {}

  // Exactly `n` frame ticks, with the timers that fall due on the way.
  void ticks(int n) {
    const auto end = clock.frames() + static_cast<uint64_t>(n);
    while (clock.frames() < end) clock.advanceTo(clock.nextEventTime());
  }
  // Ticks until `fall` has landed; -1 if it still falls after `most` ticks.
  int ticksToLand(const std::shared_ptr<ReagentDrop>& fall, int most = 400) {
    for (int n = 1; n <= most; ++n) {
      ticks(1);
      if (!fall->falling()) return n;
    }
    return -1;
  }
  Rect box(const DisplayObject& o) { return o.bounds(app.get()); }
  Point at(const DisplayObject& o) { return {o.x(), o.y()}; }
  const std::string& sent() { return app->sendtext->text(); }
  const std::string& reported() { return app->reporttext->text(); }
  // Drags the burner group by (dx, dy), holding it by its foot.
  void dragBurner(double dx, double dy) {
    Rect b = box(*app->fireburner);
    double x = b.x + b.width / 2, y = b.bottom() - 6;
    driver.drag(x, y, x + dx, y + dy);
  }
};

}  // namespace saltlab::testing_lessons
