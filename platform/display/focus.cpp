#include "platform/display/focus.h"

#include <algorithm>

#include "platform/display/reading_order.h"
#include "platform/display/stage.h"
#include "platform/surface/surface.h"
#include "platform/text/text.h"

namespace saltlab {

namespace {

constexpr double kStep = 5, kLongStep = 25;

// Controls in stacking order, where a press can reach them. A control is one
// stop with all that is inside it (a push button's own press look included).
void collectControls(Stage& stage, const DisplayObject& o, std::vector<StageFocus::Stop>& out) {
  auto* c = dynamic_cast<const Container*>(&o);
  if (!c) return;
  for (auto& ch : c->children()) {
    if (!ch->visible() || !ch->responsive()) continue;
    if (!isControl(*ch)) {
      collectControls(stage, *ch, out);
    } else if (pressPoint(stage, *ch)) {
      out.push_back({ch.get(), nullptr, ch->bounds(&stage)});
    }
  }
}

Rect stageArea(const Stage& stage) { return {0, 0, stage.stageWidth(), stage.stageHeight()}; }

// As collectControls, with the named pictures and the texts that no control
// or named picture around them speaks for.
void collectNodes(Stage& stage, const DisplayObject& o, bool spokenFor, std::vector<AccessibleNode>& out) {
  auto* c = dynamic_cast<const Container*>(&o);
  if (!c) return;
  for (auto& ch : c->children()) {
    if (!ch->visible() || !ch->responsive()) continue;
    // A leaf never takes the pointer itself (its parent does): a named one
    // (a video view) counts where it lies on the stage.
    bool leaf = !dynamic_cast<const Container*>(ch.get()) && !dynamic_cast<const TextField*>(ch.get());
    auto add = [&](AccessibleRole role, std::string name) {
      Rect box = ch->bounds(&stage);
      bool shown = leaf ? !box.intersected(stageArea(stage)).empty() : pressPoint(stage, *ch).has_value();
      if (shown) out.push_back({role, ch.get(), nullptr, std::move(name), box});
    };
    if (isControl(*ch)) {
      add(controlRole(*ch), accessibleNameOf(*ch));
      continue;
    }
    bool named = !spokenFor && !ch->accessibleName().empty();
    if (named) {
      add(AccessibleRole::Picture, ch->accessibleName());
    } else if (auto* t = dynamic_cast<const TextField*>(ch.get()); t && !spokenFor && !t->text().empty()) {
      add(AccessibleRole::Text, t->text());
      if (!out.empty() && out.back().object == ch.get()) out.back().spoken = t->spoken();
    }
    collectNodes(stage, *ch, spokenFor || named, out);
  }
}

template <class T>
std::vector<T> inReadingOrder(std::vector<T> items) {
  std::vector<Rect> boxes;
  boxes.reserve(items.size());
  for (auto& i : items) boxes.push_back(i.box);
  std::vector<T> out;
  out.reserve(items.size());
  for (size_t i : readingOrder(boxes)) out.push_back(std::move(items[i]));
  return out;
}

bool within(const DisplayObject* o, const DisplayObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

double overlap(const Rect& a, const Rect& b) {
  double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// A name as a carry's sentence says it: up to its first colon or comma
// ("blue litmus paper, turned red": "blue litmus paper").
std::string shortName(std::string name) {
  if (size_t end = name.find_first_of(":,"); end != std::string::npos && end > 0) name.resize(end);
  return name;
}

// What `carried`, held at `p`, is put down on: the named thing under that
// point, else the one it covers most; empty where it covers nothing named.
std::string placeUnder(const std::vector<AccessibleNode>& nodes, DisplayObject& carried, Point p) {
  Rect box = carried.bounds(carried.root());
  const AccessibleNode* best = nullptr;
  double most = 0;
  for (auto& n : nodes) {
    if (!n.object || n.role == AccessibleRole::Area || n.role == AccessibleRole::Text || n.name.empty()) continue;
    if (within(n.object, &carried) || within(&carried, n.object)) continue;
    if (n.box.contains(p.x, p.y)) return shortName(n.name);
    if (double o = overlap(n.box, box); o > most) {
      most = o;
      best = &n;
    }
  }
  return best ? shortName(best->name) : std::string();
}

}  // namespace

bool StageFocus::playingArea() const {
  return stageTakesPointer(stage_) && stage_.visible() && stage_.responsive();
}

std::vector<StageFocus::Stop> StageFocus::order() const {
  std::vector<Stop> stops;
  collectControls(stage_, stage_, stops);
  for (auto& n : natives_) stops.push_back({nullptr, n.key, n.stop.area});
  stops = inReadingOrder(std::move(stops));
  // The playing area spans the page: it leads, rather than take part in the
  // columns and rows of what lies on it.
  if (playingArea() && pressPoint(stage_, stage_)) stops.insert(stops.begin(), {&stage_, nullptr, stageArea(stage_)});
  return stops;
}

std::vector<AccessibleNode> StageFocus::nodes() const {
  std::vector<AccessibleNode> out;
  collectNodes(stage_, stage_, false, out);
  for (auto& n : natives_) out.push_back({AccessibleRole::Native, nullptr, n.key, n.stop.name, n.stop.area});
  out = inReadingOrder(std::move(out));
  if (playingArea() && pressPoint(stage_, stage_))
    out.insert(out.begin(), {AccessibleRole::Area, &stage_, nullptr, accessibleNameOf(stage_), stageArea(stage_)});
  DisplayObject* f = focused();
  DisplayObject* carried = this->carried();
  for (auto& n : out) {
    n.focused = n.object ? n.object == f : (n.native && n.native == native_);
    n.carried = n.object && n.object == carried;
  }
  return out;
}

DisplayObject* StageFocus::focused() const {
  if (onStage_) return const_cast<Stage*>(&stage_);
  return object_.lock().get();
}

std::optional<StageFocus::Stop> StageFocus::current() const {
  if (onStage_) {
    if (!playingArea()) return std::nullopt;
    return Stop{&stage_, nullptr, stageArea(stage_)};
  }
  if (native_) {
    for (auto& n : natives_)
      if (n.key == native_) return Stop{nullptr, n.key, n.stop.area};
    return std::nullopt;
  }
  auto o = object_.lock();
  if (!o || !shownAndResponsive(*o) || o->root() != &stage_) return std::nullopt;
  return Stop{o.get(), nullptr, o->bounds(&stage_)};
}

std::optional<Rect> StageFocus::ring() const {
  auto c = current();
  if (!c) return std::nullopt;
  return c->box;
}

std::optional<Point> StageFocus::aim() const {
  if (!onStage_ || !current()) return std::nullopt;
  Point p = stage_.pointerPosition();
  return Point{std::clamp(p.x, 0.0, stage_.stageWidth()), std::clamp(p.y, 0.0, stage_.stageHeight())};
}

DisplayObject* StageFocus::carried() const {
  auto c = carried_.lock();
  return c && stage_.dragged() == c.get() ? c.get() : nullptr;
}

void StageFocus::setFocus(DisplayObject* o, const void* native) {
  if (focused() == o && native_ == native) return;
  onStage_ = o == &stage_;
  object_ = o && !onStage_ ? o->weak_from_this() : std::weak_ptr<DisplayObject>();
  native_ = native;
  // Into the playing area: the pointer goes where a click counts for the
  // stage, unless it is there already (an aim taken before stays).
  if (onStage_ && playingArea()) {
    Point p = stage_.pointerPosition();
    bool onIt = p.x >= 0 && p.y >= 0 && p.x <= stage_.stageWidth() && p.y <= stage_.stageHeight();
    if (!onIt || !reachesStageAlone(stage_, p))
      if (auto q = pressPoint(stage_, stage_)) stage_.pointerMove(*q);
  }
  stage_.changed();  // the ring moves
  if (onChange) onChange();
}

void StageFocus::focus(DisplayObject* o) { setFocus(o, nullptr); }
void StageFocus::clear() { setFocus(nullptr, nullptr); }

void StageFocus::move(bool forward) {
  auto stops = order();
  if (stops.empty()) {
    clear();
    return;
  }
  DisplayObject* o = focused();
  auto here = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) {
    return native_ ? s.native == native_ : (o && s.object == o);
  });
  size_t n = stops.size(), i;
  if (here == stops.end())
    i = forward ? 0 : n - 1;
  else
    i = (static_cast<size_t>(here - stops.begin()) + (forward ? 1 : n - 1)) % n;
  setFocus(stops[i].object, stops[i].native);
  if (stops[i].native)
    for (auto& nat : natives_)
      if (nat.key == stops[i].native && nat.stop.enter) nat.stop.enter(forward);
}

bool StageFocus::carrying() {
  if (carried_.expired()) return false;
  if (!carried()) {
    endCarry();
    return false;
  }
  return true;
}

void StageFocus::endCarry() {
  carried_.reset();
  stage_.changed();
  if (onChange) onChange();
}

void StageFocus::step(Point& p, Key k, bool shift) const {
  double by = shift ? kLongStep : kStep;
  p.x += k == Key::Left ? -by : k == Key::Right ? by : 0;
  p.y += k == Key::Up ? -by : k == Key::Down ? by : 0;
  p.x = std::clamp(p.x, 0.0, stage_.stageWidth());
  p.y = std::clamp(p.y, 0.0, stage_.stageHeight());
}

bool StageFocus::key(Key k, bool shift) {
  if (carrying()) {
    switch (k) {
      case Key::Left: case Key::Right: case Key::Up: case Key::Down: {
        step(at_, k, shift);
        stage_.pointerMove(at_);
        return true;
      }
      case Key::Space: case Key::Enter: {
        Point p = at_;
        std::shared_ptr<DisplayObject> held = carried_.lock();
        std::string name = shortName(accessibleNameOf(*held)), place = placeUnder(nodes(), *held, p);
        endCarry();
        stage_.pointerUp(p);
        stage_.announce("put down " + name + (place.empty() ? " nowhere" : " on " + place));
        return true;
      }
      case Key::Escape: {
        Point p = pickedAt_;
        std::string name = shortName(accessibleNameOf(*carried_.lock()));
        endCarry();
        stage_.pointerMove(p);
        stage_.pointerUp(p);
        stage_.announce("put back " + name);
        return true;
      }
      case Key::Tab:
        return true;
    }
  }
  if (auto p = aim()) {
    switch (k) {
      case Key::Left: case Key::Right: case Key::Up: case Key::Down:
        step(*p, k, shift);
        stage_.pointerMove(*p);  // the page sees the pointer move
        return true;
      case Key::Enter: case Key::Space:
        stage_.pointerMove(*p);
        stage_.pointerDown(*p);
        stage_.pointerUp(*p);
        return true;
      default:
        break;
    }
  }
  switch (k) {
    case Key::Tab:
      move(!shift);
      return true;
    case Key::Enter: case Key::Space: {
      if (onStage_) return false;  // the playing area is gone
      if (native_) {
        for (auto& n : natives_)
          if (n.key == native_ && n.stop.enter) n.stop.enter(true);
        return true;
      }
      auto o = object_.lock();
      if (!o || !current()) return false;
      auto p = pressPoint(stage_, *o);
      if (!p) return true;  // covered just now: a pointer could not reach it either
      stage_.pointerMove(*p);
      stage_.pointerDown(*p);
      if (k == Key::Space && o->draggable()) {
        if (DisplayObject* d = stage_.dragged()) {
          // The press may pick up something else (a tube through a strip in its gas).
          if (d != o.get()) setFocus(d, nullptr);
          carried_ = d->weak_from_this();
          pickedAt_ = at_ = *p;
          stage_.changed();
          if (onChange) onChange();
          stage_.announce("picked up " + shortName(accessibleNameOf(*d)));
          return true;
        }
      }
      stage_.pointerUp(*p);
      return true;
    }
    default:
      return false;
  }
}

void StageFocus::setNativeStop(const void* key, NativeStop stop) {
  for (auto& n : natives_)
    if (n.key == key) {
      n.stop = std::move(stop);
      return;
    }
  natives_.push_back({key, std::move(stop)});
}

void StageFocus::removeNativeStop(const void* key) {
  std::erase_if(natives_, [&](const Native& n) { return n.key == key; });
  if (native_ == key) setFocus(nullptr, nullptr);
}

void StageFocus::leaveNative(const void* key, bool forward) {
  native_ = key;
  onStage_ = false;
  object_.reset();
  move(forward);
}

}  // namespace saltlab
