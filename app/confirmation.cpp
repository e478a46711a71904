// The confirmation page: four confirmatory tests for anions, each a panel of
// tubes, droppers whose drops fall into them, and in two of them a burner to
// drag under a tube. One mechanism reads the rows of
// app/confirmation_panels.cpp: it builds a panel's pieces in stacking order,
// lets a clicked dropper's drop fall, runs a landing's steps, and releases
// everything when the panel closes.
#include <algorithm>
#include <type_traits>

#include "app/confirmation_panels.h"
#include "app/mobileapp.h"
#include "app/stage_helpers.h"
#include "assets/artwork.h"
#include "platform/toolkit.h"

namespace saltlab {

using namespace confirmation;

namespace {

constexpr double kButtonX = 120, kFirstButtonY = 40, kButtonStep = 24;
constexpr Point kNextAt{218, 319};
constexpr double kDropW = 5, kDropH = 4;
constexpr uint32_t kWhite = 0xFFFFFF;
// A colourless gas, drawn a pale grey-blue: white would not show at all on
// the page's light pink.
constexpr uint32_t kColourlessGas = 0x9FACBE;
constexpr double kLiquidW = 30, kLiquidH = 50;
constexpr unsigned kParticles = 100;
constexpr double kFlameW = 30, kFlameH = 90;
constexpr Point kBurnerBack{10, 0};  // where the burner goes when it meets the left tube
constexpr double kTimerDelay = 1000;
constexpr double kFrameTop = 35;  // the inner edge of the page's frame: the gas rises no higher
constexpr const char* kTestPageLine = "Click a test to open it";
// While heated the right precipitate fades and shrinks by this much a tick.
constexpr double kDissolve = 0.2;
// A restored precipitate is this many units wide and high.
constexpr double kRestoredSize = 8;
// Limewater clouds this much more each second the gas bubbles through it.
constexpr double kCloudStep = 0.12, kCloudiest = 0.85;

DisplayObject* objectOf(mobileapp& app, const Field& f) {
  return std::visit([&app](auto field) -> DisplayObject* { return field ? (app.*field).get() : nullptr; }, f);
}

// What a piece of each kind is when it is made.
ContainerPtr makeContainer(mobileapp&, const Piece& p) {
  if (p.picture) return artwork(p.picture);
  auto c = make<Container>();
  if (p.draw) p.draw(c->graphics());
  return c;
}
std::shared_ptr<rect> makeDrop(mobileapp&, const Piece&) { return make<rect>(kDropW, kDropH, kWhite); }
// A liquid keeps to its glass (the piece draws the glass's inside in the
// liquid's own space) and is stirred only by the pointer, so it comes to rest.
std::shared_ptr<Ripple> makeLiquid(mobileapp& app, const Piece& p) {
  auto liquid = make<Ripple>(app.clock(), *app.watertile, kLiquidW, kLiquidH);
  liquid->setRain(false);
  if (p.draw) {
    auto inside = make<Container>();
    p.draw(inside->graphics());
    liquid->keepWithin(*inside);
  }
  return liquid;
}
std::shared_ptr<whiteppt> makePrecipitate(mobileapp&, const Piece&) { return make<whiteppt>(kParticles, kWhite); }
std::shared_ptr<superfire> makeFlame(mobileapp& app, const Piece& p) {
  return make<superfire>(app.clock(), p.at.x, p.at.y, kFlameW, kFlameH);
}
std::shared_ptr<gas> makePlume(mobileapp& app, const Piece&) {
  auto plume = make<gas>(app.clock(), kColourlessGas);
  // Its picture fills a 160 x 180 box; the pointer goes through it to the
  // buttons and droppers beneath.
  plume->setResponsive(false);
  plume->setCeiling(kFrameTop);
  return plume;
}

void makePiece(mobileapp& app, const Piece& p) {
  std::visit(
      [&app, &p](auto field) {
        auto& slot = app.confirmpanelparts.keep(app.*field);
        using T = typename std::remove_reference_t<decltype(slot)>::element_type;
        if constexpr (std::is_same_v<T, rect>) slot = makeDrop(app, p);
        else if constexpr (std::is_same_v<T, Ripple>) slot = makeLiquid(app, p);
        else if constexpr (std::is_same_v<T, whiteppt>) slot = makePrecipitate(app, p);
        else if constexpr (std::is_same_v<T, superfire>) slot = makeFlame(app, p);
        else if constexpr (std::is_same_v<T, gas>) slot = makePlume(app, p);
        else slot = makeContainer(app, p);
        DisplayObject& o = *slot;
        o.setPosition(p.at.x, p.at.y);
        o.setScaleX(p.scaleX);
        o.setScaleY(p.scaleY);
        o.setRotation(p.rotation);
        o.setBlendMode(p.blend);
        o.setVisible(!p.hidden);
        if (p.name) o.setAccessibleName(p.name);
        Container& parent = p.in ? *(app.*p.in) : static_cast<Container&>(app);
        parent.addChild(slot);
      },
      p.field);
}

// Makes `o` show `w` by `h` units (through its scale).
void sizeTo(DisplayObject& o, double w, double h) {
  const Rect own = o.bounds();
  if (own.width > 0) o.setScaleX(w / own.width);
  if (own.height > 0) o.setScaleY(h / own.height);
}

void runSteps(mobileapp& app, const Panel& p, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.act) {
      case Act::Show:
      case Act::Hide:
        if (auto* o = objectOf(app, s.object)) o->setVisible(s.act == Act::Show);
        break;
      case Act::Observe: writeText(app.sendtext, s.text, p.observationAt); break;
      case Act::MoveGroup:
        if (app.groupmove) app.groupmove->start();
        break;
      case Act::StartTimer:
        if (app.dragtimer) app.dragtimer->start();
        break;
    }
  }
}

void clickDropper(mobileapp& app, const Panel& p, const Dropper& d) {
  if (auto& fall = app.*d.fall) {
    if (d.tilt != 0)
      if (auto& drop = app.*d.drop) drop->setRotation(d.tilt);
    fall->fall();
  }
  writeText(app.*d.labelField, d.label, p.labelAt);
}

// The chloride panel's right precipitate dissolving while the burner heats it.
void dissolveStep(mobileapp& app, const Burner& b) {
  whiteppt* ppt = (app.*b.dissolving).get();
  if (!ppt) return;
  const double a = ppt->alpha() - kDissolve;
  ppt->setAlpha(a < 1e-9 ? 0 : a);
  growBy(*ppt, -kDissolve, -kDissolve);
  // Nothing more can change until a release restores it.
  const Rect shown = ppt->bounds(ppt->parent());
  if (ppt->alpha() == 0 && shown.empty() && app.makeleadchlorideappear) app.makeleadchlorideappear->stop();
}

void putBurnerBackIfOnLeftTube(mobileapp& app) {
  auto& burner = app.fireholder;
  auto& left = app.*kLeftGroup;
  if (burner && left && burner->overlaps(*left)) burner->setPosition(kBurnerBack.x, kBurnerBack.y);
}

void burnerPressed(mobileapp& app, const Burner& b) {
  if (!b.snapsOnPress) return;
  auto& burner = app.fireholder;
  auto& left = app.*kLeftGroup;
  if (!burner || !left || !burner->overlaps(*left)) return;
  burner->setPosition(kBurnerBack.x, kBurnerBack.y);
  // Held once over the left tube, the burner is put down for good: the drag
  // under way ends at the next release, and presses no longer pick it up.
  burner->off(PointerEventType::Press, b.press);
  burner->setDraggable(false);
}

void burnerReleased(mobileapp& app, const Burner& b, const Panel& p) {
  auto& burner = app.fireholder;
  auto& right = app.*kRightGroup;
  if (!burner || !right) return;
  // The chloride burner heats (or stops heating) before it is put back
  // beside its start; the sulphate burner is put back first.
  const bool overRight = burner->overlaps(*right);
  if (b.dissolving) {
    if (overRight) {
      if (app.makeleadchlorideappear) app.makeleadchlorideappear->start();
      writeText(app.sendtext, b.heated, p.observationAt);
    } else {
      if (app.makeleadchlorideappear) app.makeleadchlorideappear->stop();
      if (auto& ppt = app.*b.dissolving) {
        ppt->setAlpha(1);
        sizeTo(*ppt, kRestoredSize, kRestoredSize);
      }
    }
    putBurnerBackIfOnLeftTube(app);
  } else {
    putBurnerBackIfOnLeftTube(app);
    if (burner->overlaps(*right)) writeText(app.sendtext, b.heated, p.observationAt);
  }
}

void openPanel(mobileapp& app, const Panel& p) {
  auto& parts = app.confirmpanelparts;
  // Released in this order: the motions and the timer first, then the
  // picture the liquids are drawn from, then the pieces bottom up.
  for (const auto& d : p.droppers) parts.keep(app.*d.fall);
  parts.keep(app.groupmove);
  parts.keep(app.makeleadchlorideappear);
  parts.keep(app.dragtimer);
  parts.keep(app.watertile) = artwork("tubewater");
  for (const auto& piece : p.pieces) makePiece(app, piece);

  for (const auto& d : p.droppers) {
    auto& dropper = app.*d.dropper;
    dropper->setHandCursor(true);
    dropper->on(PointerEventType::Click, d.click, [&app, &p, &d](const PointerEvent&) { clickDropper(app, p, d); });
    app.*d.fall = std::make_shared<ReagentDrop>(app.clock(), d.motion, app.*d.drop, app.*d.liquid,
                                                DropPath{.step = d.step, .rest = d.rest},
                                                [&app, &p, &d] { runSteps(app, p, d.landing); });
  }
  if (p.groupMove) {
    const GroupMove& m = *p.groupMove;
    app.groupmove = std::make_unique<FrameHandler>(app.clock(), [&app, &m, &p] {
      if (auto& g = app.*m.group) {
        g->setPosition(m.to.x, m.to.y);
        g->setRotation(m.rotation);
      }
      app.groupmove->stop();
      runSteps(app, p, m.then);
    });
  }
  if (p.burner) {
    const Burner& b = *p.burner;
    if (b.dissolving) app.makeleadchlorideappear = std::make_unique<FrameHandler>(app.clock(), [&app, &b] {
      dissolveStep(app, b);
    });
    dragAndDrop(
        *app.fireholder, {.press = b.press, .release = b.release},
        [&app, &b](const PointerEvent&) { burnerPressed(app, b); },
        [&app, &b, &p](const PointerEvent&) { burnerReleased(app, b, p); },
        [&app] {
          std::vector<DropPlace> out;
          addPlace(out, app.*kLeftGroup, "under the left tube");
          addPlace(out, app.*kRightGroup, "under the right tube");
          return out;
        });
  }
  if (p.gasTimer) {
    const GasTimer& g = *p.gasTimer;
    app.dragtimer = std::make_unique<Timer>(app.clock(), kTimerDelay, g.repeats);
    app.dragtimer->onTick(g.tick, [&app, &g] {
      if (auto& plume = app.*g.plume) plume->setVisible(true);
      if (auto& picture = app.*g.picture) picture->setVisible(true);
      if (g.bubbles)
        if (auto& b = app.*g.bubbles) b->setVisible(true);
      if (g.cloud)
        if (auto& c = app.*g.cloud) {
          if (!c->visible()) c->setAlpha(0);  // clear until the first bubbles
          c->setVisible(true);
          c->setAlpha(std::min(kCloudiest, c->alpha() + kCloudStep));
        }
    });
    app.dragtimer->onComplete(g.complete, [&app, &g, &p] {
      app.dragtimer->stop();
      if (auto& plume = app.*g.plume) plume->setVisible(false);
      if (g.bubbles)
        if (auto& b = app.*g.bubbles) b->setVisible(false);
      if (g.clouded) writeText(app.sendtext, g.clouded, p.observationAt);
    });
  }
  parts.then([&app] {
    writeText(app.reporttext, "");
    writeText(app.sendtext, "");
    writeText(app.confirm, "");
  });
}

void toggleTestPanel(mobileapp& app, const Panel& p) {
  app.toggleTopicPanel(
      app.showing, buttonsOf(app, confirmationPanels()), (app.*p.button).get(), app.nextvideobutton.get(),
      [&app, &p] { openPanel(app, p); }, [&app] { app.confirmpanelparts.releaseAll(); });
  app.instruct(app.confirmparts, app.showing ? kTestPageLine : p.instruction);
}

}  // namespace

void mobileapp::onnextbuttonfour() {
  ionparts.releaseAll();
  release(blackboard);
  reclaimMemory();

  setTitle("comfirmation tests of some anions");

  double y = kFirstButtonY;
  for (const auto& p : confirmationPanels()) {
    auto& button = confirmparts.keep(this->*p.button);
    button = addButton(p.caption, kButtonX, y, p.handler, [this, &p] { toggleTestPanel(*this, p); });
    button->setHandCursor(true);
    y += kButtonStep;
  }
  confirmparts.keep(nextvideobutton) = makeNextButton(kNextAt.x, kNextAt.y, [this] { onnextvideobutton(); });
  instruct(confirmparts, kTestPageLine);
}

}  // namespace saltlab
