/*
 * Maintains the display tree (parent links, matrices, boxes and listeners) and records the figures
 * that drawings are made of. Parents own children through shared pointers while the link back is a
 * bare pointer, so the code that detaches a child also clears that link. A change of placement,
 * look or children gives the object a new number from a process-wide counter and advances the
 * scene version, which lets a cache tell that it is stale. A Drawing copies the current fill and
 * line into each new figure, so styles must be set before drawing.
 */
#include "platform/display/display.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/display/stage.h"

namespace saltlab {

namespace {
std::atomic<size_t> g_live{0};
}

size_t liveDisplayObjects() { return g_live.load(); }

size_t treeSize(const DisplayObject& root) {
  size_t n = 1;
  if (auto* c = dynamic_cast<const Container*>(&root))
    for (auto& ch : c->children()) n += treeSize(*ch);
  return n;
}

// All three numbers come from the one counter, so a new object cannot show a version that an
// earlier object had.
DisplayObject::DisplayObject() : serial_(nextSerial()), version_(nextSerial()), contentVersion_(nextSerial()) {
  ++g_live;
}
DisplayObject::~DisplayObject() { --g_live; }

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = localMatrix();
  // The own matrix applies first, then each ancestor's: a child at x 10 in a parent at x 100
  // scaled by 2 has its origin at 120.
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = m.then(p->localMatrix());
  return m;
}

namespace {
std::atomic<uint64_t> g_sceneVersion{1};
std::atomic<uint64_t> g_serial{1};
}  // namespace

uint64_t sceneVersion() { return g_sceneVersion.load(std::memory_order_relaxed); }
void noteSceneChange() { g_sceneVersion.fetch_add(1, std::memory_order_relaxed); }
// fetch_add returns the old value, so the first serial is 2. Relaxed order is enough for unique
// numbers, but it does not publish other data between threads.
uint64_t nextSerial() { return g_serial.fetch_add(1, std::memory_order_relaxed) + 1; }

// Ancestors keep their own version; the scene version is what tells that something changed
// somewhere.
void DisplayObject::changed() {
  version_ = nextSerial();
  noteSceneChange();
}

Stage* DisplayObject::stage() const {
  const DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  // Null when the topmost object is not a stage, as in a subtree not yet added to one.
  return dynamic_cast<Stage*>(const_cast<DisplayObject*>(o));
}

DisplayObject* DisplayObject::root() {
  DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void DisplayObject::removeFromParent() {
  if (parent_) parent_->removeChild(this);
}

Point DisplayObject::pointer() const {
  Stage* s = stage();
  Point p = s ? s->pointerPosition() : Point{};
  return globalToLocal(p);
}

// `m` leads from the space of `o` to the target space. Each child's matrix is chained in front of
// it, so a box is mapped once, not boxed again at each level.
static Rect boundsIn(const DisplayObject& o, const Matrix& m) {
  Rect r = m.mapRect(o.contentBounds());
  if (o.contentBounds().empty()) r = {};
  if (auto* c = dynamic_cast<const Container*>(&o)) {
    for (auto& ch : c->children()) r = r.united(boundsIn(*ch, ch->localMatrix().then(m)));
  }
  return r;
}

Rect DisplayObject::bounds(const DisplayObject* space) const {
  Matrix m;  // own space
  // Goes up to the root and back down into `space`, which gives a meaningful result only when both
  // share that root.
  if (space && space != this) m = concatenatedMatrix().then(space->concatenatedMatrix().inverted());
  Rect r = boundsIn(*this, m);
  if (r.empty()) {
    // Nothing drawn: an empty box at the object's origin.
    Point o = m.map({0, 0});
    return {o.x, o.y, 0, 0};
  }
  return r;
}

// Uses boundsIn, not bounds, so an object with nothing drawn is not given a box at its origin.
// Only boxes are compared: turned or hollow pictures may count as overlapping without touching.
bool DisplayObject::overlaps(const DisplayObject& other) const {
  Rect a = boundsIn(*this, concatenatedMatrix());
  Rect b = boundsIn(other, other.concatenatedMatrix());
  return a.intersects(b);
}

bool DisplayObject::hitContent(Point) const { return false; }
void DisplayObject::paintContent(PaintContext&) const {}

void DisplayObject::on(PointerEventType type, const std::string& n, PointerHandler h) {
  // A name already taken for this type, by a listener or a watcher, keeps its first handler and
  // the new one is dropped. To replace it, call off() first.
  if (listens(type, n)) return;
  listeners_.push_back({type, n, std::make_shared<PointerHandler>(std::move(h))});
}

void DisplayObject::watch(PointerEventType type, const std::string& n, PointerHandler h) {
  if (listens(type, n)) return;
  listeners_.push_back({type, n, std::make_shared<PointerHandler>(std::move(h)), true});
}

void DisplayObject::off(PointerEventType type, const std::string& n) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.type == type && l.name == n; });
}

bool DisplayObject::listens(PointerEventType type, const std::string& n) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const Listener& l) { return l.type == type && l.name == n; });
}

bool DisplayObject::listensAny(PointerEventType type) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const Listener& l) { return l.type == type && !l.watcher; });
}

// Handlers may add or remove listeners, so the matching ones are copied before the first call.
// Each is then looked up again by pointer: one removed meanwhile is skipped, even if its name was
// registered anew, and one added meanwhile waits for the next event.
void DisplayObject::deliver(PointerEvent& e) {
  std::vector<std::shared_ptr<PointerHandler>> fns;
  for (auto& l : listeners_)
    if (l.type == e.type) fns.push_back(l.fn);
  if (fns.empty()) return;
  auto self = weak_from_this().lock();  // a handler may drop the last other owner
  for (auto& fn : fns) {
    bool still = std::any_of(listeners_.begin(), listeners_.end(),
                             [&](const Listener& l) { return l.fn == fn; });
    if (!still) continue;
    e.currentTarget = this;
    (*fn)(e);
  }
}

// ---- Container ----

Container::~Container() {
  // Children owned elsewhere outlive the container and must not keep a pointer to it.
  for (auto& c : children_) c->parent_ = nullptr;
}

void Container::addChild(ObjectPtr child) {
  if (!child) return;
  // A child already here leaves the list before it is put back, so with three children the top
  // place is index 2, not 3.
  addChildAt(child, child->parent_ == this ? children_.size() - 1 : children_.size());
}

void Container::addChildAt(ObjectPtr child, size_t index) {
  if (!child || child.get() == this) return;
  if (auto* c = dynamic_cast<Container*>(child.get()); c && c->contains(this)) return;  // no cycles
  // When the former parent is this container, `index` counts places in the list without the child:
  // moving A to 1 in A, B, C gives B, A, C. Removal must precede the clamp below, as it may
  // shorten this list.
  if (child->parent_) child->parent_->removeChild(child.get());
  index = std::min(index, children_.size());
  // Must come before the insertion, which moves `child` away and leaves it null.
  child->parent_ = this;
  children_.insert(children_.begin() + static_cast<long>(index), std::move(child));
  changed();
}

void Container::removeChild(DisplayObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const ObjectPtr& c) { return c.get() == child; });
  if (it == children_.end()) return;
  ObjectPtr keep = *it;  // outlive the erase
  keep->parent_ = nullptr;
  children_.erase(it);
  changed();
}

void Container::removeChildren() {
  // Moved out so that children released when the method ends go only after this container is empty
  // and marked as changed.
  auto old = std::move(children_);
  children_.clear();
  for (auto& c : old) c->parent_ = nullptr;
  changed();
}

bool Container::contains(const DisplayObject* o) const {
  for (const DisplayObject* p = o; p; p = p->parent()) if (p == this) return true;
  return false;
}

std::optional<size_t> Container::indexOf(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return i;
  return std::nullopt;
}

// ---- Drawing ----

Matrix gradientBox(double width, double height, double rotation, double tx, double ty) {
  // The gradient square is 1638.4 units wide, centred on the origin. It is
  // turned first and then stretched to the box, so that a gradient turned by
  // a quarter turn runs across the box's height.
  Matrix m = Matrix::rotation(rotation).then(Matrix::scaling(width / 1638.4, height / 1638.4));
  // Unturned, a box 100 wide at tx 20 takes the square's edges -819.2 and 819.2 to 20 and 120.
  return m.then(Matrix::translation(tx + width / 2, ty + height / 2));
}

void Drawing::clear() {
  figures_.clear();
  solid_.reset();
  gradient_.reset();
  line_ = {};
  pathOpen_ = false;
  // Counts on instead of starting again, so a redrawn picture does not repeat an earlier version.
  ++version_;
}

void Drawing::beginFill(uint32_t rgb, double alpha) {
  solid_ = rgb & 0xFFFFFF;
  solidAlpha_ = alpha;
  gradient_.reset();
  // A figure's style is fixed when it is created, so a change of style ends the open path. A
  // lineTo or curveTo that follows without a moveTo starts a new figure from (0, 0), not from the
  // last pen position.
  pathOpen_ = false;
}

void Drawing::beginGradientFill(const GradientFill& g) {
  gradient_ = g;
  solid_.reset();
  pathOpen_ = false;
}

void Drawing::endFill() {
  solid_.reset();
  gradient_.reset();
  pathOpen_ = false;
}

void Drawing::lineStyle(double thickness, uint32_t rgb, double alpha) {
  line_ = {thickness, rgb & 0xFFFFFF, alpha};
  pathOpen_ = false;
}

// The returned reference holds only until another figure is added, since the vector may move its
// contents; callers fill it in at once.
Drawing::Figure& Drawing::newFigure(Figure::Kind k) {
  Figure f;
  f.kind = k;
  f.solid = solid_;
  f.solidAlpha = solidAlpha_;
  f.gradient = gradient_;
  f.line = line_;
  figures_.push_back(std::move(f));
  ++version_;
  return figures_.back();
}

void Drawing::drawRect(double x, double y, double w, double h) {
  auto& f = newFigure(Figure::Rectangle);
  f.x = x; f.y = y; f.w = w; f.h = h;
  // Path segments go to the last figure, which is now this rectangle, so the next segment must
  // open a new one.
  pathOpen_ = false;
}

void Drawing::drawRoundRect(double x, double y, double w, double h, double radius) {
  auto& f = newFigure(Figure::RoundRect);
  f.x = x; f.y = y; f.w = w; f.h = h; f.radius = radius;
  pathOpen_ = false;
}

void Drawing::drawCircle(double cx, double cy, double r) { drawEllipse(cx - r, cy - r, 2 * r, 2 * r); }

void Drawing::drawEllipse(double x, double y, double w, double h) {
  auto& f = newFigure(Figure::Ellipse);
  f.x = x; f.y = y; f.w = w; f.h = h;
  pathOpen_ = false;
}

void Drawing::moveTo(double x, double y) {
  // A further moveTo in an open path stays in the same figure, so several outlines can share one
  // fill.
  if (!pathOpen_) {
    newFigure(Figure::Path);
    pathOpen_ = true;
  }
  figures_.back().path.push_back({Segment::Move, 0, 0, x, y});
  ++version_;
}

void Drawing::lineTo(double x, double y) {
  if (!pathOpen_) moveTo(0, 0);
  figures_.back().path.push_back({Segment::Line, 0, 0, x, y});
  ++version_;
}

void Drawing::curveTo(double cx, double cy, double x, double y) {
  if (!pathOpen_) moveTo(0, 0);
  figures_.back().path.push_back({Segment::Curve, cx, cy, x, y});
  ++version_;
}

Rect figureBox(const Drawing::Figure& f) {
  if (f.kind != Drawing::Figure::Path) {
    // Negative sizes are turned round: x 10 with w -4 gives a box from 6, 4 wide.
    double x = std::min(f.x, f.x + f.w), y = std::min(f.y, f.y + f.h);
    return {x, y, std::abs(f.w), std::abs(f.h)};
  }
  if (f.path.empty()) return {};
  double l = f.path[0].x, t = f.path[0].y, r = l, b = t;
  for (auto& s : f.path) {
    l = std::min(l, s.x); r = std::max(r, s.x); t = std::min(t, s.y); b = std::max(b, s.y);
    // A quadratic curve stays within the hull of its end points and control point, so the box
    // contains it but may be larger: from (0, 0) by (50, 100) to (100, 0) the curve reaches y 50,
    // the box 100.
    if (s.kind == Drawing::Segment::Curve) {
      l = std::min(l, s.cx); r = std::max(r, s.cx); t = std::min(t, s.cy); b = std::max(b, s.cy);
    }
  }
  return {l, t, r - l, b - t};
}

Rect Drawing::bounds() const {
  Rect all;
  bool any = false;
  for (auto& f : figures_) {
    Rect r = figureBox(f);
    // Half the stroke lies outside the outline on each side; a hairline counts as 1 thick and adds
    // 0.5.
    if (f.line.thickness >= 0) r = r.adjusted(std::max(f.line.thickness, 1.0) / 2);
    if (!f.filled() && f.line.thickness < 0) continue;
    // A zero-height figure (the flame's base strip is 1 high) still counts.
    if (r.width <= 0 && r.height <= 0) continue;
    // A sliver of size keeps a flat figure's box from counting as empty.
    if (r.width <= 0) r.width = 1e-9;
    if (r.height <= 0) r.height = 1e-9;
    all = any ? all.united(r) : r;
    any = true;
  }
  return any ? all : Rect{};
}

}  // namespace saltlab
