// The practical test's apparatus: the tube and dropper of the solution
// tests, and the heating bench.
#include "app/practical_apparatus.h"

#include <algorithm>
#include <string>

#include "app/confirmation_panels.h"
#include "app/heating_rows.h"
#include "app/ion_panels.h"
#include "app/stage_helpers.h"
#include "assets/artwork.h"
#include "platform/toolkit.h"

namespace saltlab::practical {

namespace {

// app/practical.cpp has constants of the same names and values in its own unnamed namespace; a
// change to the panel's place must be made in both.
constexpr double kPanelX = 210;
constexpr Point kActionAt{kPanelX, 40};
constexpr double kActionStep = 24;
// Inside this namespace kInstructionAt is the place of the solution panels' instruction, not
// mobileapp::kInstructionAt, which lies below the frame.
constexpr Point kInstructionAt{330, 92}, kBenchInstructionAt{kPanelX, 92};
constexpr Point kReagentAt{330, 128}, kObservationAt{330, 165};
constexpr int kObservationColumns = 34;
// Below the bench's tube, left of the burner.
constexpr Point kBenchObservationAt{200, 290};
constexpr int kBenchObservationColumns = 40;
// The tube and its dropper, as the confirmation page stands its left tube.
constexpr Point kBeakerAt{250, 158};
// The tube's parts are placed from kBeakerAt so that they move together; the liquid comes to (252,
// 227).
constexpr Point kLiquidAt{kBeakerAt.x + 2, kBeakerAt.y + 69};
// The precipitate's dots lie about (22.5, 37.5) of it: drawn larger than on
// the earlier pages, centred low in the liquid, so that its colour reads.
constexpr double kPrecipitateScale = 2.2;
// The scaled offset of the dots is taken off the point where they should lie. That gives (217.5,
// 181.5) and keeps their middle at (267, 264) whatever the scale.
constexpr Point kPrecipitateAt{kBeakerAt.x + 17 - kPrecipitateScale * 22.5, kBeakerAt.y + 106 - kPrecipitateScale * 37.5};
constexpr Point kDropperAt{kBeakerAt.x - 14, kBeakerAt.y - 45.7};
constexpr Point kDropStart{kBeakerAt.x + 9, kBeakerAt.y - 13}, kDropRest{kBeakerAt.x + 8, kBeakerAt.y - 13};
// The ring comes to (252, 238), 11 below the top of the liquid, so it lies within the solution and
// not on its surface.
constexpr Point kBubblesAt{kBeakerAt.x - 38, kBeakerAt.y - 58}, kRingAt{kBeakerAt.x + 2, kBeakerAt.y + 80};
constexpr double kRingW = 26, kRingH = 7;
// The limewater's tube, right of the first.
constexpr Point kLimewaterAt{kBeakerAt.x + 42, kBeakerAt.y};
constexpr uint32_t kClearLimewater = 0xE2F1FB, kMilky = 0xFAFAF6;
constexpr double kClearAlpha = 0.7;
constexpr uint32_t kRingColour = 0x6B3410;
constexpr double kDropFall = 5, kDropW = 5, kDropH = 4;
constexpr double kLiquidW = 30, kLiquidH = 50;
constexpr unsigned kParticles = 100;
// The heating bench (the heating page's burner, flame and first tube).
constexpr Point kTubeHome{250, 125}, kBurnerAt{489, 262};
constexpr double kFlameX = 515, kFlameY = 290, kFlameW = 30, kFlameH = 90;
// The places of the solid and of the gas are relative to the tube, since both become its children
// and follow it when it is dragged.
constexpr Point kSolidAt{3, 90};
constexpr Point kCarbonateGas{-40, -100}, kOtherGas{-40, -60};
constexpr double kRedStripY = 186, kBlueStripY = 236, kStripScale = 0.5;
// The timer's repeat count: a full heating is eight ticks, kTimerDelay apart.
constexpr int kHeatingSeconds = 8;
constexpr double kShrinkStep = 2;
constexpr double kTimerDelay = 1000;
// A colourless gas drawn pale grey-blue, as on the confirmation page.
constexpr uint32_t kColourlessGas = 0x9FACBE;
// The reagent a panel's dropper holds, as the earlier pages label it.
std::string reagentLabel(Test t) {
  // Looks the label up in the ion page's rows by slot number; a slot without a reagent, or one not
  // found, gives an empty text.
  auto ionLabel = [](int slot) -> std::string {
    for (const auto& s : ions::ionSlots())
      if (s.slot == slot && s.reagent) return s.reagent;
    return "";
  };
  // Goes from the anion to the confirmation page's panel with the same button, and takes the label
  // of that panel's first dropper.
  auto confirmationLabel = [](Anion a) -> std::string {
    for (const auto& p : confirmation::confirmationPanels())
      if (p.button == anion(a).panel && !p.droppers.empty()) return p.droppers.front().label;
    return "";
  };
  // Drops and excess use the same reagent and so share a label. Heating and dissolving have no
  // dropper and fall to the empty text.
  switch (t) {
    case Test::HydroxideDrops:
    case Test::HydroxideExcess: return ionLabel(1);
    case Test::AmmoniaDrops:
    case Test::AmmoniaExcess: return ionLabel(2);
    case Test::SilverNitrate: return confirmationLabel(Anion::Chloride);
    case Test::BariumNitrate: return confirmationLabel(Anion::Sulphate);
    case Test::BrownRing: return confirmationLabel(Anion::Nitrate);
    case Test::Limewater: return confirmationLabel(Anion::Carbonate);
    case Test::Water: return "contains distilled water";
    default: return "";
  }
}

// A coloured solution: its colour multiplied over the clear liquid, in the
// liquid's own outline (straight sides, a round bottom) inside the tube.
constexpr double kWaterW = 25.9, kWaterStraight = 39;

// The liquid's outline, filled.
void drawWater(Container& c, uint32_t rgb, double alpha) {
  // The circle has radius 12.95 and its centre on the lower edge of the rectangle, so its lower
  // half makes the round bottom and the whole shape is 39 + 12.95 = 51.95 deep.
  c.graphics().clear();
  c.graphics().beginFill(rgb, alpha);
  c.graphics().drawRect(0, 0, kWaterW, kWaterStraight);
  c.graphics().drawCircle(kWaterW / 2, kWaterStraight, kWaterW / 2);
  c.graphics().endFill();
}

// No colour hides the overlay and leaves the clear liquid to be seen. The fill is opaque because
// the overlay's multiply blend, set in makeBeaker, does the tinting.
void colourLiquid(mobileapp& app, std::optional<uint32_t> rgb) {
  auto& c = app.testcolour;
  if (!c) return;
  c->setVisible(rgb.has_value());
  if (rgb) drawWater(*c, *rgb, 1);
}

// The liquid and the precipitate take the look of an observation.
void showLook(mobileapp& app, const Look& look) {
  // Each part is set both ways, shown or hidden, tinted or plain, so nothing of the previous look
  // stays behind. Parts that the open panel does not have are skipped.
  colourLiquid(app, look.liquid);
  if (app.testprecipitate) {
    const bool cloud = look.precipitate.has_value();
    app.testprecipitate->setVisible(cloud);
    const uint32_t c = look.precipitate ? *look.precipitate : 0xFFFFFF;
    // The dots are white; a dark precipitate is tinted, a white one kept.
    if (cloud && c != 0xFFFFFF) app.testprecipitate->setColorTransform(ColorTransform::tint(c));
    else app.testprecipitate->setColorTransform(ColorTransform{});
  }
  if (app.brownring) app.brownring->setVisible(look.ring);
  if (app.testbubbles) app.testbubbles->setVisible(look.bubbles);
  // The second tube exists in the limewater panel alone. Clear limewater is partly transparent at
  // 0.7, and milky limewater is opaque.
  if (app.unknownlimewater) drawWater(*app.unknownlimewater, look.milky ? kMilky : kClearLimewater, look.milky ? 1 : kClearAlpha);
}

// Builds the tube from back to front: a child added later is drawn over the earlier ones. The
// parts that show a result start hidden, and showLook brings them out.
void makeBeaker(mobileapp& app) {
  auto& parts = app.practicalpanelparts;
  // Kept first although still empty, because the objects are released in the order they were kept.
  // A drop still falling when the panel closes is thus let go before the drop and the liquid it
  // works on.
  parts.keep(app.testfall);
  parts.keep(app.testbubbles);
  parts.keep(app.testbeaker) = artwork("beaker");
  app.testbeaker->setPosition(kBeakerAt.x, kBeakerAt.y);
  app.addChild(app.testbeaker);
  // This artwork is not added to the stage itself; it is handed to the Ripple, and the Ripple is
  // what is shown.
  parts.keep(app.testwater) = artwork("tubewater");
  parts.keep(app.testliquid) = make<Ripple>(app.clock(), *app.testwater, kLiquidW, kLiquidH);
  app.testliquid->setPosition(kLiquidAt.x, kLiquidAt.y);
  app.addChild(app.testliquid);
  // Lies exactly over the liquid and takes the colour of a solution, so the rippling artwork
  // underneath stays unchanged.
  parts.keep(app.testcolour) = make<Container>();
  app.testcolour->setPosition(kLiquidAt.x, kLiquidAt.y);
  app.testcolour->setBlendMode(BlendMode::Multiply);
  app.testcolour->setVisible(false);
  app.addChild(app.testcolour);
  // Made white so that a tint can give it another colour and an empty transform can bring the
  // white back.
  parts.keep(app.testprecipitate) = make<whiteppt>(kParticles, 0xFFFFFF);
  app.testprecipitate->setPosition(kPrecipitateAt.x, kPrecipitateAt.y);
  app.testprecipitate->setScale(kPrecipitateScale);
  app.testprecipitate->setVisible(false);
  app.addChild(app.testprecipitate);
  // Where the acid run under the solution meets it, across the tube.
  parts.keep(app.brownring) = make<Container>();
  // The container stays at the origin, so the ring is drawn in the stage's coordinates.
  app.brownring->graphics().beginFill(kRingColour, 1);
  app.brownring->graphics().drawEllipse(kRingAt.x, kRingAt.y, kRingW, kRingH);
  app.brownring->graphics().endFill();
  app.brownring->setAccessibleName("brown ring");
  app.brownring->setVisible(false);
  app.addChild(app.brownring);
  app.testbubbles = make<gas>(app.clock(), kColourlessGas);
  app.testbubbles->setResponsive(false);
  app.testbubbles->setPosition(kBubblesAt.x, kBubblesAt.y);
  app.testbubbles->setVisible(false);
  app.addChild(app.testbubbles);
  parts.keep(app.testdropper) = artwork("dropper");
  app.testdropper->setPosition(kDropperAt.x, kDropperAt.y);
  app.addChild(app.testdropper);
  parts.keep(app.testdrop) = make<rect>(kDropW, kDropH, 0xFFFFFF);
  app.testdrop->setPosition(kDropStart.x, kDropStart.y);
  app.addChild(app.testdrop);
}

// A click names the reagent at once, but the result waits for the drop to land. A click while a
// drop is falling does nothing.
void startTest(mobileapp& app, const TestPanel& p, const Action& a) {
  // One drop at a time: each lands with its own result.
  if (app.testfall && app.testfall->falling()) return;
  writeText(app.reporttext, wrap(reagentLabel(a.test), kObservationColumns), kReagentAt);
  const Test t = a.test;
  app.testfall = std::make_shared<ReagentDrop>(app.clock(), "movetestdrop", app.testdrop, app.testliquid,
                                               DropPath{.step = {0, kDropFall}, .rest = kDropRest}, [&app, t] {
                                                 // Runs on landing: first the tube changes, then the
                                                 // finding is written, spoken and added to the table.
                                                 // The test is captured by value.
                                                 showLook(app, observe(app.unknown, t).look);
                                                 record(app, t, kObservationAt, kObservationColumns);
                                               });
  (void)p;
  app.testfall->fall();
}

// Used to hold the reagents back until an insoluble salt has been dissolved.
void showActions(mobileapp& app, bool on) {
  for (auto& b : app.testactions)
    if (b) b->setVisible(on);
}

// The solid in the beaker before any test: in water it dissolves or it does not.
Look startingLook(const mobileapp& app, const TestPanel& p) {
  // There are three cases: a panel that works on the solid shows it white in the tube; a salt that
  // dissolves, or has been dissolved already, shows the colour of its solution; any other shows as
  // a white solid until the pupil dissolves it.
  Look look;
  const Observation water = observe(app.unknown, Test::Water);
  if (!p.needsSolution) {
    look.precipitate = 0xFFFFFF;  // the solid itself
    return look;
  }
  if (dissolvesInWater(app.unknown) || app.unknowndissolved) look.liquid = water.look.liquid;
  else look.precipitate = 0xFFFFFF;
  return look;
}

}  // namespace

// `p` and its actions are held by reference in the click handlers, so they must outlive the panel,
// as the rows of the static table do.
void openSolutionPanel(mobileapp& app, const TestPanel& p) {
  makeBeaker(app);
  // The limewater has to be in place before showLook runs below, since that call gives it its
  // first drawing.
  if (p.actions.front().test == Test::Limewater) {
    auto& parts = app.practicalpanelparts;
    parts.keep(app.unknownlimewatertube) = artwork("beaker");
    app.unknownlimewatertube->setPosition(kLimewaterAt.x, kLimewaterAt.y);
    app.unknownlimewatertube->setAccessibleName("test tube of limewater");
    app.addChild(app.unknownlimewatertube);
    parts.keep(app.unknownlimewater) = make<Container>();
    // Sits in its tube just as the liquid sits in the first: 292 + 252 - 250 = 294 across, at the
    // same height.
    app.unknownlimewater->setPosition(kLimewaterAt.x + kLiquidAt.x - kBeakerAt.x, kLiquidAt.y);
    app.addChild(app.unknownlimewater);
  }
  showLook(app, startingLook(app, p));
  auto& parts = app.practicalpanelparts;
  writeText(app.sendtext, p.instruction, kInstructionAt);
  double y = kActionAt.y;
  // Kept by reference until the close: no growing once kept.
  app.testactions.reserve(p.actions.size());
  for (const auto& a : p.actions) {
    auto& slot = app.testactions.emplace_back();
    parts.keep(slot) = app.addButton(a.caption, kActionAt.x, y, "ontestaction", [&app, &p, &a] {
      startTest(app, p, a);
    });
    slot->setHandCursor(true);
    y += kActionStep;
  }
  // Asked each time a panel opens. Once dissolved, the salt stays so for all the solution panels
  // until a new unknown is drawn.
  if (p.needsSolution && !dissolvesInWater(app.unknown) && !app.unknowndissolved) {
    // A solid that water leaves: say so, and dissolve it first as a school would.
    showActions(app, false);
    writeText(app.confirm, wrap(saltName(app) + " does not dissolve in water", kObservationColumns),
              kObservationAt);
    const char* caption = solventFor(app.unknown) == Solvent::HotWater ? "dissolve it in hot water first"
                                                                        : "dissolve it in dilute nitric acid first";
    // Takes the place of the first action button, which is hidden at this point.
    parts.keep(app.dissolvebutton) = app.addButton(caption, kActionAt.x, kActionAt.y, "ondissolve", [&app, &p] {
      app.unknowndissolved = true;
      // Dissolving is a test like the others: it gets its own row in the table and can serve as
      // evidence in the conclusion.
      record(app, Test::Dissolving, kObservationAt, kObservationColumns);
      showLook(app, observe(app.unknown, Test::Dissolving).look);
      // Hidden rather than released, because this code runs from the button's own click; the close
      // releases it.
      app.dissolvebutton->setVisible(false);
      showActions(app, true);
    });
    app.dissolvebutton->setHandCursor(true);
  }
  // Runs after the releases, which still refer to the elements of testactions. The text fields are
  // shared with other pages, so they are emptied and not removed.
  parts.then([&app] {
    app.testactions.clear();
    writeText(app.reporttext, "");
    writeText(app.sendtext, "");
    writeText(app.confirm, "");
    if (app.confirm) app.confirm->setBackground(false);
  });
}

namespace {

// ---- heating ----

void heatingTick(mobileapp& app) {
  // Run at each tick of the heating. The whole look is worked out again from the unknown, so no
  // state is carried between ticks apart from what the objects themselves show.
  const Observation o = observe(app.unknown, Test::Heating);
  if (!app.sampletube || !app.samplesolid) return;
  if (o.look.plume && app.samplegas) {
    // The carbonates' gas is placed 40 higher over the tube than the other gases.
    const Point at = app.unknown.anion == Anion::Carbonate ? kCarbonateGas : kOtherGas;
    app.samplegas->setPosition(at.x, at.y);
    app.sampletube->addChild(app.samplegas);  // topmost, every tick
  }
  if (o.look.residueHot) app.samplesolid->setColorTransform(ColorTransform::tint(*o.look.residueHot));
  // Applied at every tick, so a solid that leaves nothing shrinks step by step: eight steps of 2
  // make 16 each way in a full heating.
  if (o.look.residueGone) growBy(*app.samplesolid, -kShrinkStep, -kShrinkStep);
  // Damp litmus held in the gas.
  if (app.samplegas && app.samplegas->parent()) {
    // The strip must be in the gas when a tick comes. It is tinted if the result differs from its
    // own colour, and it stays turned when it is taken out again.
    if (app.redstrip && app.redstrip->overlaps(*app.samplegas) && o.look.redLitmus != litmus::red)
      app.redstrip->setColorTransform(ColorTransform::tint(o.look.redLitmus));
    if (app.bluestrip && app.bluestrip->overlaps(*app.samplegas) && o.look.blueLitmus != litmus::blue)
      app.bluestrip->setColorTransform(ColorTransform::tint(o.look.blueLitmus));
  }
}

// The gas goes before the result is recorded. If the tube is already off the flame, the residue
// takes its cold colour at once; if not, tubeReleased gives it when the tube is taken away.
void heatingDone(mobileapp& app) {
  if (app.sampletimer) app.sampletimer->stop();
  if (app.samplegas) {
    app.samplegas->remove();
    app.samplegas->removeFromParent();
  }
  const Observation o = observe(app.unknown, Test::Heating);
  if (app.samplesolid && app.sampletube && app.sampleflame && o.look.residueCold &&
      !app.sampletube->overlaps(*app.sampleflame))
    app.samplesolid->setColorTransform(ColorTransform::tint(*o.look.residueCold));
  record(app, Test::Heating, kBenchObservationAt, kBenchObservationColumns);
}

// Letting go of the tube means two things. Before the eight ticks are over, a tube on the flame
// starts the timer, and dragging it off does not stop the count. Afterwards the place of the tube
// chooses between the residue's hot and cold colours.
void tubeReleased(mobileapp& app) {
  if (!app.sampletube || !app.sampleflame || !app.sampletimer) return;
  const bool onFlame = app.sampletube->overlaps(*app.sampleflame);
  if (app.sampletimer->currentCount() < app.sampletimer->repeatCount()) {
    if (onFlame) app.sampletimer->start();
    return;
  }
  const Observation o = observe(app.unknown, Test::Heating);
  const auto tint = onFlame ? o.look.residueHot : o.look.residueCold;
  if (tint && app.samplesolid) app.samplesolid->setColorTransform(ColorTransform::tint(*tint));
}

// What the unknown looks like in the tube: the heating page's picture of
// the salt where it heats one, else a white powder, tinted for a coloured ion.
void makeSolid(mobileapp& app) {
  // Points into the heating page's own rows, which must outlive this function; it stays null when
  // that page has no salt of this name.
  const heating::TubeRow* row = nullptr;
  const std::string name = nameOf(app.unknown);
  for (const auto* g : heating::groups())
    for (const auto& t : g->tubes)
      if (name == t.salt.name) row = &t;
  app.samplesolid = artwork(row ? row->salt.artwork : "znco");
  app.samplesolid->setPosition(kSolidAt.x, kSolidAt.y);
  app.samplesolid->setScale(row ? row->salt.scale : 0.4);
  if (row && row->salt.multiply) app.samplesolid->setBlendMode(BlendMode::Multiply);
  if (row && row->salt.shade) app.samplesolid->setColorTransform(*row->salt.shade);
  else if (!row) {
    // For a salt the heating page does not have, the powder borrows the colour of its cation's
    // solution; a cation without one leaves it as drawn.
    if (auto c = cation(app.unknown.cation).solution) app.samplesolid->setColorTransform(ColorTransform::tint(*c));
  }
}

// Makes a strip at the left edge at half size and lets the pupil drag it. The caller keeps the
// strip returned, so that it goes when the panel closes.
std::shared_ptr<litmus> makeStrip(mobileapp& app, uint32_t colour, double y, const char* press,
                                  const char* release, const char* name) {
  auto s = make<litmus>(colour, 30);
  s->setPosition(0, y);
  s->setScale(kStripScale);
  s->setAccessibleName(name);
  app.addChild(s);
  dragAndDrop(*s, {.press = press, .release = release});
  return s;
}

}  // namespace

// Sets the bench up and leaves it at rest: nothing is heated until the pupil lets go of the tube
// on the flame.
void openHeatingPanel(mobileapp& app, const TestPanel& p) {
  auto& parts = app.practicalpanelparts;
  // Both fields are kept before they are filled. The timer goes on the list that is stopped first,
  // so no tick meets a half-released bench, and the gas is released before the tube that may be
  // its parent.
  parts.keep(app.sampletimer);
  parts.keep(app.samplegas);
  parts.keep(app.samplestand) = artwork("bunsen");
  app.samplestand->setPosition(kBurnerAt.x, kBurnerAt.y);
  app.samplestand->setAccessibleName("Bunsen burner");
  app.addChild(app.samplestand);
  parts.keep(app.sampleflame) = make<superfire>(app.clock(), kFlameX, kFlameY, kFlameW, kFlameH);
  app.addChild(app.sampleflame);
  parts.keep(app.sampletube) = artwork("beaker");
  app.sampletube->setPosition(kTubeHome.x, kTubeHome.y);
  app.sampletube->setAccessibleName("test tube of " + saltName(app));
  app.addChild(app.sampletube);
  parts.keep(app.samplesolid);
  makeSolid(app);
  app.sampletube->addChild(app.samplesolid);
  parts.keep(app.redstrip) = makeStrip(app, litmus::red, kRedStripY, "onredstripdrag", "onredstripdrop",
                                       "damp red litmus paper");
  parts.keep(app.bluestrip) = makeStrip(app, litmus::blue, kBlueStripY, "onbluestripdrag", "onbluestripdrop",
                                        "damp blue litmus paper");
  const Observation o = observe(app.unknown, Test::Heating);
  // Made here but not yet shown: heatingTick attaches it to the tube, and does so only for a salt
  // that gives a plume.
  app.samplegas = make<gas>(app.clock(), o.look.plume ? *o.look.plume : kColourlessGas);
  // The release of the drag is the one point where the timer is started, through tubeReleased.
  dragAndDrop(*app.sampletube, {.press = "dragsampletube", .release = "dropsampletube"}, {},
              [&app](const PointerEvent&) { tubeReleased(app); });
  app.sampletimer = std::make_unique<Timer>(app.clock(), kTimerDelay, kHeatingSeconds);
  app.sampletimer->onTick("onsampletimer", [&app] { heatingTick(app); });
  app.sampletimer->onComplete("onsampletimerend", [&app] { heatingDone(app); });
  writeText(app.sendtext, p.instruction, kBenchInstructionAt);
  // The bench writes no reagent label, so unlike the solution panels it leaves reporttext alone.
  parts.then([&app] {
    writeText(app.sendtext, "");
    writeText(app.confirm, "");
    if (app.confirm) app.confirm->setBackground(false);
  });
}

}  // namespace saltlab::practical
