// The heating page driven as a student drives it: open a group, drag a tube
// onto the flame, hold litmus strips in the gas, wait.
#pragma once

#include <gtest/gtest.h>

#include "lessons_fixture.h"

namespace saltlab::testing_lessons {

using ButtonField = std::shared_ptr<videobutton> mobileapp::*;
using TubeField = ContainerPtr mobileapp::*;
using StripField = std::shared_ptr<litmus> mobileapp::*;

// Where a tube stands on the flame: its bottom in the flame's tip.
constexpr Point kOnFlame{493, 106};
// Somewhere on the bench well away from the flame.
constexpr Point kAside{300, 230};

struct Bench : Lessons {
  Bench() : Lessons(Page::Heating) {}
  mobileapp& a() { return *app; }

  // By the middle of the caption.
  void open(ButtonField group) { tapCentre(*(a().*group)); }
  void close(ButtonField group) { tapCentre(*(a().*group)); }

  // A tube's glass (its origin is the top left of its box).
  static Point glass(const DisplayObject& tube) { return {tube.x() + 15, tube.y() + 60}; }

  // Drags the tube by its glass so that its origin lands at `to`.
  void moveTube(TubeField tube, Point to) {
    auto& t = *(a().*tube);
    Point from = glass(t);
    driver.drag(from.x, from.y, from.x + to.x - t.x(), from.y + to.y - t.y());
  }
  void putOnFlame(TubeField tube) { moveTube(tube, kOnFlame); }

  // The middle of a strip's coloured patch.
  Point patch(const litmus& s) {
    Rect r = s.bounds(app.get());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // Drags a strip by its patch so that the patch's middle lands at `to`.
  void moveStrip(StripField strip, Point to) {
    Point from = patch(*(a().*strip));
    driver.drag(from.x, from.y, to.x, to.y);
  }
  // Points where a tube's plume lies, above the tube's mouth (the plume is
  // attached at `gasOffset` and is 160 x 180): one for each strip of a pair.
  static Point inPlume(const DisplayObject& tube, Point gasOffset, int which) {
    return which == 0 ? Point{tube.x() - 10, tube.y() + gasOffset.y + 30}
                      : Point{tube.x() + 60, tube.y() + gasOffset.y + 60};
  }

  void seconds(double s) { driver.advance(s * 1000); }
};

inline bool tintedTo(const DisplayObject& o, uint32_t rgb) { return o.colorTransform() == ColorTransform::tint(rgb); }
inline bool untinted(const DisplayObject& o) { return o.colorTransform().identity(); }

}  // namespace saltlab::testing_lessons
