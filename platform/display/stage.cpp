/*
 * Turns pointer positions into events on the display tree. Each pointer call bounds the position,
 * stores it and moves a dragged object along before it looks up the target, so the hit test sees
 * that object where it now stands. The target gets the event first, its ancestors after it. Press
 * target, drag and hover are weak pointers, so an object released between two events drops out;
 * the stage as press target is tracked by pressIsStage_ instead.
 */
#include "platform/display/stage.h"

#include <algorithm>
#include <cmath>

#include "platform/display/media_display.h"
#include "platform/text/text.h"

namespace saltlab {

Stage::Stage(Clock& clock, double width, double height) : clock_(&clock), width_(width), height_(height) {}

Stage::~Stage() = default;

void Stage::announce(std::string text) {
  if (text.empty()) return;
  constexpr size_t kKept = 32;
  if (announced_.size() == kKept) announced_.pop_front();
  announced_.push_back(std::move(text));
  if (onAnnounce) onAnnounce(announced_.back());
}

DisplayObject* Stage::hitIn(DisplayObject& o, const Matrix& toStage, Point p) {
  // Scaled to nothing, it covers nothing (and has no way back to its own space).
  if (!toStage.invertible()) return nullptr;
  if (auto* c = dynamic_cast<Container*>(&o)) {
    const auto& kids = c->children();
    // From the last child back, so of two that overlap the later wins. The child's matrix applies
    // first, then the parent's: with a container at x 100 and its child at x 10, unscaled, stage x
    // 115 tests the child's own x 5.
    for (size_t i = kids.size(); i-- > 0;) {
      DisplayObject& ch = *kids[i];
      if (!ch.visible() || !ch.responsive()) continue;
      if (DisplayObject* t = hitIn(ch, ch.localMatrix().then(toStage), p))
        return c->childrenTakePointer() ? t : c;
    }
    if (c->hitContent(toStage.inverted().map(p))) return c;
    return nullptr;
  }
  if (!o.hitContent(toStage.inverted().map(p))) return nullptr;
  // Text fields take the pointer themselves; other leaves through their parent.
  if (dynamic_cast<TextField*>(&o)) return &o;
  return o.parent();
}

DisplayObject* Stage::targetAt(Point p) {
  DisplayObject* t = hitIn(*this, localMatrix(), p);
  return t ? t : this;
}

bool Stage::handCursorAt(Point p) {
  for (DisplayObject* o = targetAt(p); o; o = o->parent())
    if (o->handCursor()) return true;
  return false;
}

void Stage::dispatch(PointerEventType type, DisplayObject* target, Point p) {
  // Hold the whole path for the dispatch: handlers may release any of it.
  std::vector<std::shared_ptr<DisplayObject>> keep;
  std::vector<DisplayObject*> path;
  for (DisplayObject* o = target; o; o = o->parent()) {
    keep.push_back(o->weak_from_this().lock());
    path.push_back(o);
  }
  PointerEvent e{type, target, nullptr, p};
  for (size_t i = 0; i < path.size(); ++i) {
    // A null lock means no shared pointer holds the object, so it may not outlive an earlier
    // handler; it is skipped. The stage is let through without one.
    if (!keep[i] && path[i] != this) continue;
    path[i]->deliver(e);
  }
}

void Stage::followDrag() {
  auto d = drag_.lock();
  if (!d) return;
  Point q = d->parent() ? d->parent()->globalToLocal(pointer_) : pointer_;
  d->setPosition(q.x + dragOffset_.x, q.y + dragOffset_.y);
}

void Stage::startDrag(DisplayObject& o, DropPlaces places) {
  drag_ = o.weak_from_this();
  dragPlaces_ = std::move(places);
  Point q = o.parent() ? o.parent()->globalToLocal(pointer_) : pointer_;
  // Measured in the parent's space, as positions are: an object at x 50 grabbed at x 53 gets
  // offset -3, and followDrag() puts it at 77 when the pointer is at 80.
  dragOffset_ = {o.x() - q.x, o.y() - q.y};
  focus_.holdTimers();
}

void Stage::stopDrag() {
  drag_.reset();
  dragPlaces_ = {};
  focus_.holdTimers();
}

bool Stage::accept(Point& p) {
  // Tested before the clamp, because std::clamp passes NaN through unchanged.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  p.x = std::clamp(p.x, -kPointerReach, kPointerReach);
  p.y = std::clamp(p.y, -kPointerReach, kPointerReach);
  return true;
}

void Stage::pointerDown(Point p) {
  if (!accept(p)) return;
  pointer_ = p;
  followDrag();
  DisplayObject* t = targetAt(p);
  pressTarget_ = t->weak_from_this();
  pressIsStage_ = (t == this);
  dispatch(PointerEventType::Press, t, p);
}

void Stage::pointerUp(Point p) {
  if (!accept(p)) return;
  pointer_ = p;
  followDrag();
  stopDrag();  // any release ends the drag under way
  DisplayObject* t = targetAt(p);
  auto pressed = pressTarget_.lock();
  // Decided, and the press forgotten, before the release handlers run, so they find the press
  // state already cleared.
  bool click = (pressed && pressed.get() == t) || (pressIsStage_ && t == this);
  pressTarget_.reset();
  pressIsStage_ = false;
  auto keep = t->weak_from_this().lock();
  dispatch(PointerEventType::Release, t, p);
  if (click) {
    // The release handlers may have taken the object away.
    if (t != this && !keep) return;
    // Still alive through `keep`, but a handler may have moved it off this stage; then no click
    // follows.
    if (t != this && t->root() != this) return;
    dispatch(PointerEventType::Click, t, p);
  }
}

void Stage::pointerMove(Point p) {
  if (!accept(p)) return;
  pointer_ = p;
  followDrag();
  DisplayObject* t = targetAt(p);
  PushButton* button = nullptr;
  for (DisplayObject* o = t; o && !button; o = o->parent()) button = dynamic_cast<PushButton*>(o);
  auto old = hover_.lock();
  if (old.get() != button) {
    if (auto* ob = dynamic_cast<PushButton*>(old.get())) ob->setHovered(false);
    if (button) button->setHovered(true);
    hover_ = button ? button->weak_from_this() : std::weak_ptr<DisplayObject>();
  }
  if (focus_.aim()) changed();  // the aim mark follows the pointer
  dispatch(PointerEventType::Move, t, p);
}

}  // namespace saltlab
