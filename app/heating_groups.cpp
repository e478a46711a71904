// The heating experiment: one mechanism for every tube of every sample
// group, read from the rows of app/heating_rows.cpp.
//
// A tube is fresh (its first press/release pair live), heating (its timer
// runs; each tick attaches its plume and tests its strips), then heated (the
// plume destroyed, the after-heating pair in place of the first) until its
// group closes. Closing releases everything the group made: timers first, so
// that nothing of a heating under way is delivered afterwards.
#include <algorithm>

#include "app/heating_rows.h"
#include "assets/artwork.h"
#include "widgets/colour_names.h"

namespace saltlab {

namespace heating {

namespace {

constexpr Point kBurnerAt{489, 262};
constexpr Point kFlameAt{515, 290};
constexpr double kFlameW = 30, kFlameH = 90;
constexpr double kStripOffset = 30, kStripScale = 0.5;
constexpr double kTimerDelay = 1000;
constexpr double kFrameTop = 35;  // the inner edge of the page's frame: the gas rises no higher
constexpr Point kTubeMiddleOnFlame{510, 170};

std::shared_ptr<litmus>& stripOf(mobileapp& a, const StripPair& p, Paper paper) { return a.*p[paper].field; }

// Calls `f` with the field that holds the piece.
template <class F>
decltype(auto) withPiece(mobileapp& a, const GroupRow& g, const Piece& p, F&& f) {
  switch (p.kind) {
    case Piece::Kind::burner: return f(a.candle);
    case Piece::Kind::flame: return f(a.candlefired);
    case Piece::Kind::tube: return f(a.*g.tubes.at(p.index).tube.field);
    case Piece::Kind::salt: return f(a.*g.tubes.at(p.index).salt.field);
    case Piece::Kind::plume: return f(a.*g.tubes.at(p.index).plume.field);
    case Piece::Kind::equation: return f(a.*g.equations.at(p.index).field);
    case Piece::Kind::strip: break;
  }
  return f(stripOf(a, g.strips.at(p.index), p.paper));
}

ObjectPtr pieceOf(mobileapp& a, const GroupRow& g, const Piece& p) {
  return withPiece(a, g, p, [](auto& field) { return ObjectPtr(field); });
}

void keepForRelease(mobileapp& a, const GroupRow& g, const Piece& p) {
  withPiece(a, g, p, [&a](auto& field) { a.groupparts.keep(field); });
}

bool onFlame(mobileapp& a, const DisplayObject& o) { return a.candlefired && o.overlaps(*a.candlefired); }

// The salt takes colour `rgb`; a change that a pupil sees is announced.
void turnSolid(mobileapp& a, DisplayObject& salt, uint32_t rgb) {
  if (salt.colorTransform() == ColorTransform::tint(rgb)) return;
  salt.tint(rgb);
  a.announce("the solid turned " + std::string(colourName(rgb)));
}

// Where the keyboard can take a strip: into the gas of each tube whose
// plume is rising.
DropPlaces plumesOf(mobileapp& a, const GroupRow& g) {
  return [&a, &g] {
    std::vector<DropPlace> out;
    for (const auto& t : g.tubes) addPlace(out, a.*t.plume.field, std::string("in the gas of ") + t.salt.name);
    return out;
  };
}

void letPickUp(mobileapp& a, const GroupRow& g, litmus& strip, const StripRow& row) {
  dragAndDrop(strip, row.pair, {}, {}, plumesOf(a, g));
  strip.setHandCursor(true);
}

// The shown width and height each lose `step` tube units, never below zero;
// the heap keeps its bottom centre, so it stays on the bottom of the tube.
void shrink(DisplayObject& salt, double step) {
  Rect own = salt.bounds(&salt);
  if (own.width <= 0 || own.height <= 0) return;
  double w = own.width * salt.scaleX(), h = own.height * salt.scaleY();
  Point base{salt.x() + (own.x + own.width / 2) * salt.scaleX(), salt.y() + (own.y + own.height) * salt.scaleY()};
  double sx = std::max(0.0, w - step) / own.width, sy = std::max(0.0, h - step) / own.height;
  salt.setScaleX(sx);
  salt.setScaleY(sy);
  salt.setPosition(base.x - (own.x + own.width / 2) * sx, base.y - (own.y + own.height) * sy);
}

// Where the keyboard takes a tube: onto the flame, its bottom in the
// flame's tip (a tube's middle there).
DropPlaces onTheFlame(mobileapp& a) {
  return [&a] {
    std::vector<DropPlace> out;
    if (a.candlefired) out.push_back({.name = "over the flame", .object = a.candlefired, .at = kTubeMiddleOnFlame});
    return out;
  };
}

// ---- a tube's actions ----

void describe(mobileapp& a, const GroupRow& g, const TubeRow& t) {
  writeText(a.reporttext, t.click.text, t.click.at);
  for (size_t i = 0; i < g.equations.size(); ++i) {
    auto& eq = a.*g.equations[i].field;
    if (!eq) continue;
    bool mine = static_cast<int>(i) == t.click.equation;
    if (mine && t.click.equationScaleX) eq->setScaleX(*t.click.equationScaleX);
    eq->setVisible(mine);
  }
}

void putOnFlame(mobileapp& a, const GroupRow& g, const TubeRow& t) {
  auto& tube = a.*t.tube.field;
  if (!tube || !onFlame(a, *tube)) return;
  if (auto& timer = a.*t.timer.field) timer->start();  // a running timer goes on as it was
  if (t.drop.text) writeText(a.sendtext, t.drop.text, t.drop.at);
  if (t.click.equation >= 0) {
    if (auto& eq = a.*g.equations.at(t.click.equation).field) {
      if (t.drop.equationScaleX) eq->setScaleX(*t.drop.equationScaleX);
      if (t.drop.showEquation) eq->setVisible(true);
    }
  }
  if (t.drop.strips < 0) return;
  for (size_t i = 0; i < g.strips.size(); ++i) {
    bool mine = static_cast<int>(i) == t.drop.strips;
    for (Paper paper : {Paper::Red, Paper::Blue}) {
      auto& strip = stripOf(a, g.strips[i], paper);
      if (!strip) continue;
      strip->setVisible(mine);
      if (mine) letPickUp(a, g, *strip, g.strips[i][paper]);
    }
  }
}

void tick(mobileapp& a, const GroupRow& g, const TubeRow& t) {
  auto& tube = a.*t.tube.field;
  auto& salt = a.*t.salt.field;
  auto& plume = a.*t.plume.field;
  if (!tube) return;
  if (plume) {
    tube->addChild(plume);  // on top of the tube's other children, every tick
    plume->setPosition(t.plume.offset.x, t.plume.offset.y);
  }
  if (salt && t.tick.tint) turnSolid(a, *salt, *t.tick.tint);
  if (salt && t.tick.shrink > 0) shrink(*salt, t.tick.shrink);
  if (plume && t.drop.strips >= 0) {
    const StripPair& pair = g.strips.at(t.drop.strips);
    const int second = a.*t.timer.field ? (a.*t.timer.field)->currentCount() : 0;
    for (const auto& test : t.tick.tests) {
      if (second < test.fromTick || second > test.toTick) continue;
      auto& strip = stripOf(a, pair, test.paper);
      if (!strip || !strip->overlaps(*plume)) continue;
      if (test.field) writeText(a.*test.field, test.text, test.at);
      if (test.tint) strip->turn(*test.tint);
    }
  }
  if (t.tick.hook) t.tick.hook(a, g, t);
}

void afterHeatingRelease(mobileapp& a, const TubeRow& t) {
  auto& tube = a.*t.tube.field;
  auto& salt = a.*t.salt.field;
  if (!tube || !salt) return;
  auto tint = onFlame(a, *tube) ? t.after.onFlameTint : t.after.offFlameTint;
  if (tint) turnSolid(a, *salt, *tint);
}

void complete(mobileapp& a, const GroupRow& g, const TubeRow& t) {
  if (auto& timer = a.*t.timer.field) timer->stop();
  release(a.*t.plume.field);
  auto& salt = a.*t.salt.field;
  if (salt && t.completion.tint) turnSolid(a, *salt, *t.completion.tint);
  if (auto& tube = a.*t.tube.field) {
    undrag(*tube, t.drop.pair);
    dragAndDrop(
        *tube, t.after.pair,
        [&a, &t](const PointerEvent&) {
          if (auto& s = a.*t.salt.field; s && t.after.pressTint) turnSolid(a, *s, *t.after.pressTint);
        },
        [&a, &t](const PointerEvent&) { afterHeatingRelease(a, t); }, onTheFlame(a));
  }
  if (t.completion.hook) t.completion.hook(a, g, t);
}

// ---- a group ----

void makeTube(mobileapp& a, const GroupRow& g, const TubeRow& t) {
  auto& tube = a.*t.tube.field;
  tube = artwork("beaker");
  tube->setPosition(t.tube.home.x, t.tube.home.y);
  tube->setAccessibleName(std::string(t.salt.name) + " tube");
  tube->setHandCursor(true);

  auto& salt = a.*t.salt.field;
  salt = artwork(t.salt.artwork);
  salt->setPosition(t.salt.at.x, t.salt.at.y);
  salt->setScale(t.salt.scale);
  // Every salt is drawn as it is: multiplied onto the pink bench, a white
  // solid would read lilac and a white residue vanish.
  if (t.salt.shade) salt->setColorTransform(*t.salt.shade);
  tube->addChild(salt);

  tube->on(PointerEventType::Click, t.click.listener, [&a, &g, &t](const PointerEvent&) { describe(a, g, t); });
  dragAndDrop(*tube, t.drop.pair, {}, [&a, &g, &t](const PointerEvent&) { putOnFlame(a, g, t); }, onTheFlame(a));

  a.*t.plume.field = make<gas>(a.clock(), t.plume.colour);  // animates from now, off the tree until a tick
  // The pointer goes through the gas: a strip lying in it is picked up,
  // not the tube behind it.
  (a.*t.plume.field)->setResponsive(false);
  (a.*t.plume.field)->setCeiling(kFrameTop);
}

void makeTimer(mobileapp& a, const GroupRow& g, const TubeRow& t) {
  auto& timer = a.*t.timer.field;
  timer = std::make_unique<Timer>(a.clock(), kTimerDelay, t.timer.repeats);
  timer->setWaitsForPupil(true);  // held while a strip is carried by keyboard
  timer->onTick(t.timer.tick, [&a, &g, &t] { tick(a, g, t); });
  timer->onComplete(t.timer.complete, [&a, &g, &t] { complete(a, g, t); });
  a.groupparts.keep(timer);
}

void openGroup(mobileapp& a, const GroupRow& g) {
  a.candle = artwork("bunsen");
  a.candle->setPosition(kBurnerAt.x, kBurnerAt.y);
  a.candlefired = make<superfire>(a.clock(), kFlameAt.x, kFlameAt.y, kFlameW, kFlameH);

  for (const auto& e : g.equations) {
    auto& eq = a.*e.field;
    eq = artwork(e.artwork);
    eq->setPosition(e.at.x, e.at.y);
    eq->setScaleX(e.scaleX);
    eq->setVisible(false);
  }
  for (const auto& pair : g.strips)
    for (Paper paper : {Paper::Red, Paper::Blue}) {
      auto& strip = stripOf(a, pair, paper);
      strip = make<litmus>(paper == Paper::Red ? litmus::red : litmus::blue, kStripOffset);
      strip->setPosition(0, pair[paper].y);
      strip->setScale(kStripScale);
      if (g.stripsDraggableAtOpen) letPickUp(a, g, *strip, pair[paper]);
    }
  for (const auto& t : g.tubes) makeTube(a, g, t);

  for (const auto& p : g.stacking) a.addChild(pieceOf(a, g, p));
  a.raiseTopEdge();  // a rising plume passes behind the title and the meeting button
  for (const auto& t : g.tubes) makeTimer(a, g, t);
  for (const auto& p : g.release) keepForRelease(a, g, p);
  a.groupparts.then([&a] {
    a.reporttext->setText("");
    a.sendtext->setText("");
    a.confirm->setText("");
  });
}

}  // namespace

void holdGroupButton(mobileapp& a, const GroupRow& g, const TubeRow&) {
  if (auto& b = a.*g.button) b->off(PointerEventType::Click, g.listener);
}

void freeGroupButton(mobileapp& a, const GroupRow& g, const TubeRow&) {
  if (auto& b = a.*g.button)
    b->on(PointerEventType::Click, g.listener, [&a, &g](const PointerEvent&) { toggleGroup(a, g); });
}

void stripsStopPickingUp(mobileapp& a, const GroupRow& g, const TubeRow& t) {
  if (t.drop.strips < 0) return;
  const StripPair& pair = g.strips.at(t.drop.strips);
  for (Paper paper : {Paper::Red, Paper::Blue})
    if (auto& strip = stripOf(a, pair, paper)) {
      strip->off(PointerEventType::Press, pair[paper].pair.press);
      strip->setDraggable(false);
      strip->setHandCursor(false);
    }
}

void toggleGroup(mobileapp& a, const GroupRow& g) {
  a.toggleTopicPanel(
      a.showing, a.groupButtons(), (a.*g.button).get(), a.gobuttontwo.get(), [&a, &g] { openGroup(a, g); },
      [&a] { a.groupparts.releaseAll(); });
  a.instruct(a.heatingparts, a.showing ? kPageLine : kGroupLine);
}

}  // namespace heating

void mobileapp::oncarbonatef() { heating::toggleGroup(*this, heating::carbonates()); }
void mobileapp::onitratef() { heating::toggleGroup(*this, heating::nitrates()); }
void mobileapp::onsulphatef() { heating::toggleGroup(*this, heating::sulphates()); }
void mobileapp::onchloridef() { heating::toggleGroup(*this, heating::chlorides()); }

}  // namespace saltlab
