#include "platform/display/focus.h"

#include <algorithm>

#include "platform/display/reading_order.h"
#include "platform/display/stage.h"
#include "platform/surface/surface.h"
#include "platform/text/text.h"

namespace saltlab {

namespace {

constexpr double kStep = 5, kLongStep = 25;

Rect stageArea(const Stage& stage) { return {0, 0, stage.stageWidth(), stage.stageHeight()}; }

// Controls, where a press can reach them (a control is one stop with all
// that is inside it, a push button's own press look included), with the
// named pictures and the texts that no control or named picture around them
// speaks for.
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

template <class T>
void putOpenedAfterOpener(std::vector<T>& items, const std::shared_ptr<DisplayObject>& opener,
                          const std::vector<std::weak_ptr<DisplayObject>>& opened) {
  if (!opener || std::none_of(items.begin(), items.end(), [&](const T& i) { return i.object == opener.get(); })) return;
  std::vector<T> moved, rest;
  for (auto& i : items) {
    bool mine = i.object && std::any_of(opened.begin(), opened.end(), [&](auto& w) { return w.lock().get() == i.object; });
    (mine ? moved : rest).push_back(std::move(i));
  }
  auto after = std::find_if(rest.begin(), rest.end(), [&](const T& i) { return i.object == opener.get(); });
  rest.insert(after + 1, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
  items = std::move(rest);
}

std::vector<StageFocus::Stop> StageFocus::order() const {
  std::vector<AccessibleNode> all;
  collectNodes(stage_, stage_, false, all);
  std::vector<Stop> stops;
  for (auto& n : all)
    if (n.role == AccessibleRole::Button || n.role == AccessibleRole::Draggable) stops.push_back({n.object, nullptr, n.box});
  for (auto& n : natives_) stops.push_back({nullptr, n.key, n.stop.area});
  stops = inReadingOrder(std::move(stops));
  // What a keyboard press opened comes right after the control that opened
  // it, while both are there.
  putOpenedAfterOpener(stops, opener_.lock(), opened_);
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
  // The texts and pictures where they are read; the controls, in their
  // places among them, in the order Tab takes them.
  std::vector<AccessibleNode> controls;
  for (auto& n : out)
    if (n.role != AccessibleRole::Text && n.role != AccessibleRole::Picture) controls.push_back(n);
  std::vector<Stop> stops = order();
  std::vector<AccessibleNode> inTabOrder;
  for (auto& s : stops)
    for (auto& c : controls)
      if ((s.object && c.object == s.object) || (s.native && c.native == s.native)) inTabOrder.push_back(c);
  size_t next = 0;
  for (auto& n : out)
    if (n.role != AccessibleRole::Text && n.role != AccessibleRole::Picture && next < inTabOrder.size())
      n = inTabOrder[next++];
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
  if (!o || !shownAndResponsive(*o) || o->root() != &stage_ || !isControl(*o)) return std::nullopt;
  return Stop{o.get(), nullptr, o->bounds(&stage_)};
}

std::optional<Rect> StageFocus::ring() const {
  auto c = current();
  if (!c) return std::nullopt;
  return c->box;
}

std::vector<DropPlace> StageFocus::places() const {
  const DropPlaces* from = carried() ? &stage_.dragPlaces() : aim() ? &stage_.aimPlaces() : nullptr;
  if (!from || !*from) return {};
  std::vector<DropPlace> out = (*from)();
  std::erase_if(out, [&](const DropPlace& p) {
    auto o = p.object.lock();
    // A place need not take presses (a rising gas lets them through), only show.
    bool shown = o && o->root() == &stage_;
    for (const DisplayObject* q = o.get(); shown && q; q = q->parent()) shown = q->visible();
    return !shown || o->bounds(&stage_).empty();
  });
  return out;
}

std::optional<size_t> StageFocus::over(const std::vector<DropPlace>& places) const {
  // A carried object by its box, an aim by its point; the place N went to
  // last while it is still over it, else the place most of it lies over,
  // the first of equals.
  Rect what;
  if (DisplayObject* c = carried()) {
    what = c->bounds(&stage_);
  } else if (auto p = aim()) {
    what = {p->x, p->y, 0, 0};
  } else {
    return std::nullopt;
  }
  std::optional<size_t> best;
  double most = -1;
  for (size_t i = 0; i < places.size(); ++i) {
    Rect box = places[i].object.lock()->bounds(&stage_);
    if (places[i].column) box = {box.x, -Stage::kPointerReach, box.width, 2 * Stage::kPointerReach};
    double w = std::min(what.right(), box.right()) - std::max(what.x, box.x);
    double h = std::min(what.bottom(), box.bottom()) - std::max(what.y, box.y);
    if (w < 0 || h < 0 || (what.width > 0 && w == 0) || (what.height > 0 && h == 0)) continue;
    double area = std::max(w, 1e-9) * std::max(h, 1e-9);
    if (jumped_ && *jumped_ == i) return i;
    if (area > most) {
      most = area;
      best = i;
    }
  }
  return best;
}

std::optional<std::string> StageFocus::label() const {
  if (!where_ || where_->empty() || (!carried() && !aim())) return std::nullopt;
  return where_;
}

void StageFocus::tellWhere(bool announce) {
  auto places = this->places();
  auto i = over(places);
  std::string now = i ? places[*i].name : std::string();
  if (where_ && *where_ == now) return;
  bool before = where_.has_value();
  where_ = now;
  stage_.changed();  // the label
  if (announce && (before || !now.empty())) stage_.announce(now.empty() ? "over nothing" : now);
}

void StageFocus::jump(bool forward, Point& p) {
  auto places = this->places();
  if (places.empty()) return;
  size_t n = places.size();
  auto here = over(places);
  if (!here && jumped_ && *jumped_ < n) here = jumped_;
  size_t i = here ? (*here + (forward ? 1 : n - 1)) % n : (forward ? 0 : n - 1);
  jumped_ = i;
  Rect to = places[i].object.lock()->bounds(&stage_);
  Point middle = places[i].at.value_or(Point{to.x + to.width / 2, to.y + to.height / 2});
  Rect from = carried() ? carried()->bounds(&stage_) : Rect{p.x, p.y, 0, 0};
  p.x += middle.x - (from.x + from.width / 2);
  if (!places[i].column) p.y += middle.y - (from.y + from.height / 2);
  p.x = std::clamp(p.x, 0.0, stage_.stageWidth());
  p.y = std::clamp(p.y, 0.0, stage_.stageHeight());
}

void StageFocus::holdTimers() {
  bool hold = carried() != nullptr;
  if (hold == holding_) return;
  holding_ = hold;
  stage_.clock().holdWaitingTimers(hold);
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
  if (onStage_ && o != &stage_) where_.reset();  // the aim's place is told afresh next time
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
  where_.reset();
  jumped_.reset();
  holdTimers();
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
      case Key::Left: case Key::Right: case Key::Up: case Key::Down: case Key::Next: {
        if (k == Key::Next)
          jump(!shift, at_);
        else
          step(at_, k, shift);
        stage_.pointerMove(at_);
        if (carrying()) tellWhere(true);
        return true;
      }
      case Key::Space: case Key::Enter: {
        Point p = at_;
        std::shared_ptr<DisplayObject> held = carried_.lock();
        std::string name = shortName(accessibleNameOf(*held)), place = placeUnder(nodes(), *held, p);
        // Over nothing that is named, the drop place it is over says where.
        std::string where = where_ ? *where_ : std::string();
        endCarry();
        stage_.pointerUp(p);
        stage_.announce("put down " + name +
                        (!place.empty() ? " on " + place : !where.empty() ? " " + where : std::string(" nowhere")));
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
      case Key::Left: case Key::Right: case Key::Up: case Key::Down: case Key::Next:
        if (k == Key::Next)
          jump(!shift, *p);
        else
          step(*p, k, shift);
        stage_.pointerMove(*p);  // the page sees the pointer move
        if (aim()) tellWhere(true);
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
      auto before = order();
      stage_.pointerMove(*p);
      stage_.pointerDown(*p);
      if (k == Key::Space && o->draggable()) {
        if (DisplayObject* d = stage_.dragged()) {
          // The press may pick up something else (a tube through a strip in its gas).
          if (d != o.get()) setFocus(d, nullptr);
          carried_ = d->weak_from_this();
          pickedAt_ = at_ = *p;
          holdTimers();
          tellWhere(false);
          stage_.changed();
          if (onChange) onChange();
          stage_.announce("picked up " + shortName(accessibleNameOf(*d)));
          return true;
        }
      }
      stage_.pointerUp(*p);
      followActivation(o, before);
      return true;
    }
    default:
      return false;
  }
}

void StageFocus::followActivation(const std::shared_ptr<DisplayObject>& o, const std::vector<Stop>& before) {
  if (focused() != o.get() || native_) return;  // the page put focus elsewhere itself
  if (o.use_count() <= 1 || o->root() != &stage_ || !shownAndResponsive(*o) || !isControl(*o)) {
    // It went with its page (a next button), or is a control no more: the
    // page as it stands now starts at its first control, or at the control
    // that took its place (a button made again, named as it was).
    opener_.reset();
    opened_.clear();
    const std::string name = o->root() == &stage_ || o.use_count() > 1 ? accessibleNameOf(*o) : std::string();
    auto stops = order();
    auto same = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) {
      return s.object && s.object != o.get() && !name.empty() && accessibleNameOf(*s.object) == name;
    });
    if (stops.empty())
      clear();
    else if (same != stops.end())
      setFocus(same->object, nullptr);
    else
      setFocus(stops.front().object, stops.front().native);
    return;
  }
  // A second press on what opened something closes it: the plain order
  // again (what shows again then is no new panel).
  if (opener_.lock() == o) {
    opener_.reset();
    opened_.clear();
    stage_.changed();
    return;
  }
  // What it opened is what Tab reaches next.
  std::vector<std::weak_ptr<DisplayObject>> fresh;
  for (auto& s : order()) {
    if (!s.object || s.object == &stage_) continue;
    bool old = std::any_of(before.begin(), before.end(), [&](const Stop& b) { return b.object == s.object; });
    if (!old) fresh.push_back(s.object->weak_from_this());
  }
  if (!fresh.empty()) {
    opener_ = o;
    opened_ = std::move(fresh);
    stage_.changed();
  }
}

void StageFocus::nativeTookFocus(const void* key) {
  if (native_ == key) return;
  for (auto& n : natives_)
    if (n.key == key) setFocus(nullptr, key);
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
