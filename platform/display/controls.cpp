/*
 * Answers which display objects act as controls, what they are called and where a press would land
 * on them. Nothing is stored: the results come from the listeners, flags and parent links as they
 * stand at the call. The stage is treated apart from the other objects, and its own press point
 * must reach it without passing a control. pressPoint asks the stage's hit test instead of
 * comparing boxes, so whatever covers an object is taken into account.
 */
#include "platform/display/controls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/display/media_display.h"
#include "platform/display/stage.h"
#include "platform/text/text.h"

namespace saltlab {

bool isControl(const DisplayObject& o) {
  if (dynamic_cast<const Stage*>(&o)) return false;
  return o.draggable() || o.listensAny(PointerEventType::Click) || o.listensAny(PointerEventType::Press);
}

bool stageTakesPointer(const Stage& stage) {
  return stage.listensAny(PointerEventType::Click) || stage.listensAny(PointerEventType::Press);
}

AccessibleRole controlRole(const DisplayObject& o) {
  if (dynamic_cast<const Stage*>(&o)) return AccessibleRole::Area;
  return o.draggable() ? AccessibleRole::Draggable : AccessibleRole::Button;
}

namespace {

// Goes depth first in child order and joins the non-empty pieces with one space: fields "Salt" and
// "Bath" give "Salt Bath". Visibility is not checked, so hidden text is included.
void captionsIn(const DisplayObject& o, std::string& out) {
  auto add = [&out](const std::string& t) {
    if (t.empty()) return;
    if (!out.empty()) out += ' ';
    out += t;
  };
  if (auto* t = dynamic_cast<const TextField*>(&o)) {
    std::string text = t->text();
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    add(text);
  } else if (auto* b = dynamic_cast<const PushButton*>(&o)) {
    add(b->caption());
  }
  if (auto* c = dynamic_cast<const Container*>(&o))
    for (auto& ch : c->children()) captionsIn(*ch, out);
}

}  // namespace

std::string accessibleNameOf(const DisplayObject& o) {
  if (!o.accessibleName().empty()) return o.accessibleName();
  if (dynamic_cast<const Stage*>(&o)) return "playing area";
  std::string out;
  captionsIn(o, out);
  return out;
}

bool shownAndResponsive(const DisplayObject& o) {
  const DisplayObject* p = &o;
  // The loop ends at the object without a parent, whose own flags are not tested. That object must
  // be a stage, so a detached subtree gives false.
  for (; p->parent(); p = p->parent())
    if (!p->visible() || !p->responsive()) return false;
  return dynamic_cast<const Stage*>(p) != nullptr;
}

bool reachesStageAlone(Stage& stage, Point p) {
  for (DisplayObject* t = stage.targetAt(p); t && t != &stage; t = t->parent())
    if (isControl(*t)) return false;
  return true;
}

std::optional<Point> pressPoint(Stage& stage, const DisplayObject& o) {
  Rect box = o.bounds(&stage).intersected({0, 0, stage.stageWidth(), stage.stageHeight()});
  std::function<bool(Point)> reaches = [&](Point p) {
    DisplayObject* t = stage.targetAt(p);
    // The hit may be a child of `o`, so its ancestors are searched too.
    for (; t; t = t->parent())
      if (t == &o) return true;
    return false;
  };
  if (&o == &stage) {
    box = {0, 0, stage.stageWidth(), stage.stageHeight()};
    reaches = [&](Point p) { return reachesStageAlone(stage, p); };
  }
  if (box.empty()) return std::nullopt;
  Point middle{box.x + box.width / 2, box.y + box.height / 2};
  if (reaches(middle)) return middle;
  // A grid over the box, nearest the middle first.
  constexpr int kSteps = 5;
  // Holds the cell centres: a box 100 wide at x 0 is tried at 10, 30, 50, 70 and 90.
  std::array<Point, kSteps * kSteps> grid;
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j)
      grid[i * kSteps + j] = {box.x + box.width * (i + 0.5) / kSteps, box.y + box.height * (j + 0.5) / kSteps};
  // Stable, so points equally far from the middle keep their grid order and an unchanged scene
  // gives the same point again.
  std::stable_sort(grid.begin(), grid.end(), [&](Point a, Point b) {
    return std::hypot(a.x - middle.x, a.y - middle.y) < std::hypot(b.x - middle.x, b.y - middle.y);
  });
  for (Point p : grid)
    if (reaches(p)) return p;
  return std::nullopt;
}

}  // namespace saltlab
