/*
 * Carries out steps the pages share on display objects: listing siblings, wiring a drag, writing
 * text, resizing. Drag listeners are removed by event type and name, so undrag() needs the same
 * DragNames that dragAndDrop() was given.
 */
#include "app/stage_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/display/stage.h"

namespace saltlab {

std::vector<DisplayObject*> othersThan(std::span<DisplayObject* const> all, const DisplayObject* self) {
  std::vector<DisplayObject*> out;
  out.reserve(all.size());
  for (auto* o : all)
    if (o && o != self) out.push_back(o);
  return out;
}

void dragAndDrop(DisplayObject& o, const DragNames& names, PointerHandler afterPress, PointerHandler afterRelease,
                 DropPlaces places) {
  o.setDraggable(true);
  // The stage is looked up at press time, so `o` may be wired before it is added to one.
  o.on(PointerEventType::Press, names.press, [&o, after = std::move(afterPress), places = std::move(places)](
                                                 const PointerEvent& e) {
    if (auto* stage = o.stage()) stage->startDrag(o, places);
    if (after) after(e);
  });
  o.on(PointerEventType::Release, names.release, [&o, after = std::move(afterRelease)](const PointerEvent& e) {
    if (auto* stage = o.stage()) stage->stopDrag();
    if (after) after(e);
  });
}

void undrag(DisplayObject& o, const DragNames& names) {
  o.off(PointerEventType::Press, names.press);
  o.off(PointerEventType::Release, names.release);
  o.setDraggable(false);
}

void writeText(const TextFieldPtr& field, const std::string& text, std::optional<Point> at) {
  if (!field) return;
  field->setText(text);
  if (at) field->setPosition(at->x, at->y);
}

void growBy(DisplayObject& o, double dw, double dh) {
  const Rect own = o.bounds();
  // The unscaled width times the scale is the width shown: 40 at scale 0.5 shows 20, and a `dw` of
  // 10 gives 30 / 40 = 0.75. A negative scale comes out positive, and a zero width is skipped
  // because it would be divided by.
  if (own.width > 0) o.setScaleX(std::max(0.0, own.width * std::abs(o.scaleX()) + dw) / own.width);
  if (own.height > 0) o.setScaleY(std::max(0.0, own.height * std::abs(o.scaleY()) + dh) / own.height);
}

}  // namespace saltlab
