// A finger's touch near a small control goes to that control, to the nearer
// of two close ones, and nowhere else.
#include <gtest/gtest.h>

#include <cmath>

#include "lessons_fixture.h"
#include "platform/display/controls.h"
#include "platform/display/focus.h"
#include "platform/display/touch_target.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

// Passed to touchPoint() as the least size; in the first test also the height below which a button
// counts as small.
constexpr double kLeast = 24;

// The hit may be a child of the control, so the walk goes up the parents until it meets `o` or
// runs out.
bool reaches(Stage& stage, Point p, const DisplayObject* o) {
  for (DisplayObject* t = stage.targetAt(p); t; t = t->parent())
    if (t == o) return true;
  return false;
}

// Clamping gives the box's nearest point, so the distance is 0 inside. For a box from 10 to 30
// both ways, (33, 34) clamps to (30, 30) and gives hypot(3, 4) = 5.
double distanceTo(const Rect& b, Point p) {
  return std::hypot(p.x - std::clamp(p.x, b.x, b.right()), p.y - std::clamp(p.y, b.y, b.bottom()));
}

}  // namespace

TEST(TouchTarget, ANearMissGoesToTheNearestSmallControl) {
  // The ion page's lists hold buttons 20 high, a few units apart.
  for (Page page : {Page::Introduction, Page::Ions, Page::Confirmation}) {
    Lessons t(page);
    Stage& stage = *t.app;
    const auto nodes = stage.focus().nodes();
    int tried = 0;
    for (const AccessibleNode& n : nodes) {
      if (n.role != AccessibleRole::Button || !n.object || n.box.height >= kLeast) continue;
      // One point above the box and one below: a button 20 high at y 100 is tried at 98 and 121.5.
      for (double dy : {-2.0, n.box.height + 1.5}) {
        const Point p{n.box.x + n.box.width / 2, n.box.y + dy};
        if (!reachesStageAlone(stage, p)) continue;  // on something else
        // A rival just as near also rules the point out, so ties are not tried. Draggables count
        // as rivals though only buttons are aimed at.
        bool nearerOther = false;
        for (const AccessibleNode& m : nodes)
          if (m.object && m.object != n.object && (m.role == AccessibleRole::Button || m.role == AccessibleRole::Draggable) &&
              distanceTo(m.box, p) <= distanceTo(n.box, p))
            nearerOther = true;
        if (nearerOther) continue;
        ++tried;
        const Point at = touchPoint(stage, p, kLeast);
        EXPECT_TRUE(reaches(stage, at, n.object)) << n.name << " missed from " << p.x << "," << p.y;
      }
    }
    // Without this the test would pass even if the filters above had skipped every point.
    EXPECT_GT(tried, 3) << "the page has small buttons to try";
  }
}

TEST(TouchTarget, OnAControlOrFarFromAnyTheTouchStaysWhereItIs) {
  Lessons t(Page::Ions);
  Stage& stage = *t.app;
  const auto nodes = stage.focus().nodes();
  const AccessibleNode* button = nullptr;
  for (const AccessibleNode& n : nodes)
    if (n.role == AccessibleRole::Button && n.object && !button) button = &n;
  ASSERT_TRUE(button);
  const Point on{button->box.x + button->box.width / 2, button->box.y + button->box.height / 2};
  // The centre must hit something other than the bare stage, or an unchanged point would prove
  // nothing about controls.
  ASSERT_FALSE(reachesStageAlone(stage, on));
  const Point stays = touchPoint(stage, on, kLeast);
  EXPECT_EQ(stays.x, on.x);
  EXPECT_EQ(stays.y, on.y);
  // A point more than half the least size from every control.
  bool found = false;
  for (double y = 5; y < stage.stageHeight() && !found; y += 5)
    for (double x = 5; x < stage.stageWidth() && !found; x += 5) {
      const Point p{x, y};
      // The chosen point keeps at least 24 units from every listed button and draggable, and must
      // hit nothing but the stage.
      bool near = false;
      for (const AccessibleNode& n : nodes)
        if (n.object && (n.role == AccessibleRole::Button || n.role == AccessibleRole::Draggable))
          near = near || distanceTo(n.box, p) < kLeast;
      if (near || !reachesStageAlone(stage, p)) continue;
      found = true;
      const Point q = touchPoint(stage, p, kLeast);
      EXPECT_EQ(q.x, p.x);
      EXPECT_EQ(q.y, p.y);
    }
  EXPECT_TRUE(found);
}
