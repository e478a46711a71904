/*
 * Moves a finger press that reaches only the stage onto a nearby button or draggable object. One
 * pass over the focus nodes keeps the nearest box whose padded area holds the press; the chosen
 * point is then hit-tested, since a point in the box need not reach the object.
 */
#include "platform/display/touch_target.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/display/controls.h"
#include "platform/display/focus.h"

namespace saltlab {

namespace {

bool reaches(Stage& stage, Point p, const DisplayObject* o) {
  for (DisplayObject* t = stage.targetAt(p); t; t = t->parent())
    if (t == o) return true;
  return false;
}

}  // namespace

Point touchPoint(Stage& stage, Point p, double leastSize) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !(leastSize > 0)) return p;
  if (!reachesStageAlone(stage, p) || stageTakesPointer(stage)) return p;
  const DisplayObject* best = nullptr;
  Point bestAt = p;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const AccessibleNode& n : stage.focus().nodes()) {
    if (!n.object || (n.role != AccessibleRole::Button && n.role != AccessibleRole::Draggable)) continue;
    const Rect& b = n.box;
    // With `leastSize` 44, a box 20 wide gains 12 on each side, and one 44 or wider gains nothing.
    const double padX = std::max(0.0, (leastSize - b.width) / 2), padY = std::max(0.0, (leastSize - b.height) / 2);
    if (p.x < b.x - padX || p.x > b.right() + padX || p.y < b.y - padY || p.y > b.bottom() + padY) continue;
    const Point nearest{std::clamp(p.x, b.x, b.right()), std::clamp(p.y, b.y, b.bottom())};
    const double d = std::hypot(p.x - nearest.x, p.y - nearest.y);
    // Strictly less, so at equal distance the earlier node keeps the press.
    if (d < bestDistance) {
      bestDistance = d;
      best = n.object;
      // Just inside the edge: a box's own edge may be the last pixel that is not it.
      bestAt = {std::clamp(p.x, b.x + std::min(1.0, b.width / 2), b.right() - std::min(1.0, b.width / 2)),
                std::clamp(p.y, b.y + std::min(1.0, b.height / 2), b.bottom() - std::min(1.0, b.height / 2))};
    }
  }
  if (!best) return p;
  if (reaches(stage, bestAt, best)) return bestAt;
  if (auto at = pressPoint(stage, *best)) return *at;
  return p;
}

}  // namespace saltlab
