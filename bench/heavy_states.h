// The heaviest states of each page, set up as a pupil reaches them and
// played a frame at a time as a pupil holds them: the benchmarks time their
// frames (bench/heavy_bench.cpp) and a test checks that every played frame
// is the state named (tests/heavy_states_test.cpp), so neither can drift.
#pragma once

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/gas_tests.h"
#include "app/mobileapp.h"
#include "assets/artwork.h"
#include "bench/lessons.h"
#include "effects/gas.h"
#include "effects/superfire.h"
#include "platform/random.h"
#include "platform/toolkit.h"
#include "widgets/litmus.h"

namespace saltlab::benchmarks {

// A state held: its stage, one frame's input and clock tick, and whether it
// is still in its heaviest phase (a heating ends after ten seconds: the
// benchmark then sets the state up again outside its timing).
struct HeavyState {
  virtual ~HeavyState() = default;
  virtual const Stage& stage() const = 0;
  virtual void frame() = 0;
  virtual bool inPhase() const { return true; }
  // What must be drawn anew in every frame of the phase (the plumes, the
  // rippling liquid, the falling drops), and what else must hold.
  virtual std::vector<const DisplayObject*> moving() const = 0;
  virtual bool holds() const { return true; }
};

struct HeavyStateRow {
  const char* name;
  std::function<std::unique_ptr<HeavyState>()> make;
};

namespace heavy {

// Whether `t` runs with more than its last tick to come: the next frame is
// still inside what it times.
inline bool beforeLastTick(const std::unique_ptr<Timer>& t) {
  return t && t->running() && t->currentCount() < t->repeatCount() - 1;
}

struct OnLessons : HeavyState, Lessons {
  const Stage& stage() const override { return *app; }
};

// A stage like the heating laboratory at its busiest: four heated tubes with
// their plumes, the flame, eight litmus strips, the board and the fields.
struct Laboratory : HeavyState {
  Clock clock{24};
  std::shared_ptr<Stage> stage_;
  std::vector<std::shared_ptr<gas>> plumes;
  std::shared_ptr<superfire> flame;
  explicit Laboratory(int warmFrames = 60) {
    ensureToolkit();
    setRandomSeed(5);
    stage_ = std::make_shared<Stage>(clock);
    auto backdrop = make<Container>();
    backdrop->graphics().lineStyle(5, 0x336699);
    backdrop->graphics().beginFill(0xCCE6FF);
    backdrop->graphics().drawRect(-26.8, 27.95, 650, 360);
    stage_->addChild(backdrop);
    auto board = make<Container>();
    board->graphics().lineStyle(2, 0);
    board->graphics().beginFill(0xFFFFFF);
    board->graphics().drawRect(177.65, 64.25, 400, 300);
    stage_->addChild(board);
    auto burner = artwork("bunsenburner");
    burner->setPosition(490, 290);
    stage_->addChild(burner);
    flame = make<superfire>(clock, 515, 290, 30, 90);
    stage_->addChild(flame);
    const uint32_t colours[] = {0xFFFFFF, 0xFF9966, 0xFF6633, 0x66FF33};
    for (int i = 0; i < 4; ++i) {
      auto tube = artwork("testtube");
      tube->setPosition(230 + i * 80, 220);
      stage_->addChild(tube);
      auto plume = make<gas>(clock, colours[i]);
      plume->setPosition(-40, -100);
      tube->addChild(plume);
      plumes.push_back(plume);
    }
    for (int i = 0; i < 8; ++i) {
      auto strip = make<litmus>(i % 2 ? litmus::red : litmus::blue);
      strip->setPosition(200 + i * 45, 330);
      stage_->addChild(strip);
    }
    for (int i = 0; i < warmFrames; ++i) clock.advance(clock.frameInterval());  // full plumes
  }
  const Stage& stage() const override { return *stage_; }
  void frame() override { clock.advance(clock.frameInterval()); }
  std::vector<const DisplayObject*> moving() const override {
    std::vector<const DisplayObject*> out{flame.get()};
    for (auto& p : plumes) out.push_back(p.get());
    return out;
  }
  bool holds() const override {
    for (auto& p : plumes)
      if (!p->running()) return false;
    return flame->running();
  }
};

// The introduction's white solution open, the finger on its liquid moving a
// little every frame (its waves, and the glow over them).
struct WhitePanel : OnLessons {
  int step = 0;
  WhitePanel() {
    tap(*app->identification);
    tap(*app->chembuttonone);
    for (int i = 0; i < 24; ++i) frame();
  }
  void frame() override {
    Rect r = app->htwoo->bounds(app.get());
    driver.move(r.x + r.width / 2 + std::abs(step++ % 20 - 10) * 2, r.y + r.height * 0.6);
    driver.frames(1);
  }
  std::vector<const DisplayObject*> moving() const override { return {app->htwoo.get()}; }
  bool holds() const override { return app->htwoo->visible() && app->htwoo->running(); }
};

// The shooter with a shot always in flight, the pointer sweeping to and fro
// (the shooter follows it).
struct ShotInFlight : OnLessons {
  int step = 0;
  ShotInFlight() { tap(*app->swater); }
  void frame() override {
    double x = 200 + std::abs(step++ % 60 - 30) * 10;
    driver.move(x, 250);
    if (!app->fire) driver.click(x, 250);
    driver.frames(1);
  }
  std::vector<const DisplayObject*> moving() const override { return {}; }
};

// The heating page's sulphates, all four tubes on the flame side by side,
// each tube's strips carried into its gas: four plumes, the flame, eight
// strips. The heating lasts ten seconds (ten ticks of each tube's timer);
// the phase is while every timer has more than its last tick to come, so
// that the next frame still heats.
struct SulphatesAllHeating : OnLessons {
  SulphatesAllHeating() {
    auto& a = *app;
    a.ongobutton();
    tapCentre(*a.sulphatef);
    struct Tube {
      DisplayObject* tube;
      litmus *red, *blue;
    };
    double x = 472, y = 50;
    for (Tube t : {Tube{a.testone.get(), a.redpaperthree.get(), a.bluepaperthree.get()},
                   Tube{a.testtwo.get(), a.redpaper1.get(), a.bluepaper1.get()},
                   Tube{a.testthree.get(), a.redpaper2.get(), a.bluepaper2.get()},
                   Tube{a.testfour.get(), a.redpaper3.get(), a.bluepaper3.get()}}) {
      // By its glass, so that its origin lands at (x, 140).
      Point from{t.tube->x() + 15, t.tube->y() + 60};
      driver.drag(from.x, from.y, from.x + x - t.tube->x(), from.y + 140 - t.tube->y());
      for (litmus* strip : {t.red, t.blue}) {
        Rect r = strip->bounds(&a);
        driver.drag(r.x + 25, r.y + 12, x + 20, y);
        y += 14;
      }
      x += 16;
    }
    driver.advance(3000);  // every plume up
  }
  void frame() override { driver.frames(1); }
  bool inPhase() const override {
    auto& a = *app;
    for (auto* t : {&a.coppersulphatetimer, &a.zincsulphatetimer, &a.ironiisulphatetimer, &a.ammoniumsulphatetimer})
      if (!beforeLastTick(*t)) return false;
    return true;
  }
  std::vector<const DisplayObject*> moving() const override {
    auto& a = *app;
    return {a.candlefired.get(), a.coppergas.get(), a.zincsulphategas.get(), a.ironiisulphategas.get(),
            a.ammoniumsulphategas.get()};
  }
};

// The gas page's chlorine panel with its tests done (the shaken water, the
// rising plume, both strips in the gas, the nose, the eye, every text shown).
struct ChlorinePanel : OnLessons {
  ChlorinePanel() {
    auto& a = *app;
    a.ongobutton();
    a.ongobuttontwo();
    toggleGasPanel(a, gasTests()[3]);
    carry(*a.redlitmuspapergas, {250, 180});
    carry(*a.bluelitmuspapergas, {320, 230});
    tapCentre(*a.eyecolor);
    tapCentre(*a.eyetestgas);
    tapCentre(*a.smelltest);
    Rect nose = a.nosep->bounds(&a);
    driver.drag(nose.right() - 15, nose.y + 20, 285, 130);
    tapCentre(*a.confirmatorytest);
    driver.frames(48);  // the plume has risen to the top of its box
  }
  void frame() override { driver.frames(1); }
  std::vector<const DisplayObject*> moving() const override { return {app->generalgas.get()}; }
  bool holds() const override { return app->generalgas->visible() && app->generalgas->running(); }
};

// The ion page, through the next buttons of the pages before it.
inline void toIonPage(Lessons& l) {
  l.tap(*l.app->types);
  l.tap(*l.app->types);
  l.driver.click(30, 360);   // the introduction's: the heating page
  l.driver.click(290, 342);  // the heating page's: the gas page
  l.driver.click(305, 346);  // the gas page's: the ion page
}

// The ion page's copper(II) panel with a drop always falling from each of
// its three droppers and a finger moving over each liquid in turn, so that
// all three surfaces carry waves.
struct IonCopperPanel : OnLessons {
  int step = 0;
  IonCopperPanel() {
    toIonPage(*this);
    tap(*app->cup);
    for (int i = 0; i < 48; ++i) frame();  // waves running on all three
  }
  void frame() override {
    auto& a = *app;
    const std::pair<ContainerPtr*, std::shared_ptr<ReagentDrop>*> droppers[] = {
        {&a.dropperone, &a.dropfallone}, {&a.droppertwo, &a.dropfalltwo}, {&a.dropperthree, &a.dropfallthree}};
    const Point liquids[] = {{131, 300}, {211, 300}, {333, 300}};
    for (auto& [dropper, fall] : droppers)
      if (!(*fall)->falling()) {
        Rect r = (*dropper)->bounds(&a);
        driver.click(r.x + r.width / 2, r.y + r.height / 2);
      }
    const Point p = liquids[step / 8 % 3];
    driver.move(p.x + step % 5, p.y);
    ++step;
    driver.frames(1);
  }
  std::vector<const DisplayObject*> moving() const override {
    auto& a = *app;
    return {a.waterdropping.get(), a.waterdroppingtwo.get(), a.waterdroppingthree.get()};
  }
  bool holds() const override {
    auto& a = *app;
    return a.dropfallone->falling() || a.dropfalltwo->falling() || a.dropfallthree->falling();
  }
};

// The confirmation page, through the next buttons of the pages before it.
struct OnConfirmation : OnLessons {
  OnConfirmation() {
    throughPages(4);
  }
};

// The chloride test with the burner heating the right tube (its precipitate
// dissolving) while the acid drop falls again and again and the pointer
// sweeps over both liquids.
struct ChlorideHeating : OnConfirmation {
  int step = 0;
  ChlorideHeating() {
    auto& a = *app;
    tap(*a.chlorideionone);
    tapCentre(*a.droppertestone);
    tapCentre(*a.droppertesttwo);
    driver.frames(100);
    Rect b = a.fireburner->bounds(app.get());
    driver.drag(b.x + b.width / 2, b.bottom() - 6, b.x + b.width / 2 - 240, b.bottom() - 6);
  }
  void frame() override {
    if (!(step % 120)) tapCentre(*app->dropperthree);
    driver.move(150 + std::abs(step++ % 40 - 20) * 6, 255);
    driver.frames(1);
  }
  std::vector<const DisplayObject*> moving() const override {
    auto& a = *app;
    return {a.sp.get(), a.chloridewater.get()};
  }
  bool holds() const override { return app->sp->visible() && app->sp->running(); }
};

// The carbonate test giving off its gas (for as long as its timer runs).
struct CarbonateGas : OnConfirmation {
  CarbonateGas() {
    tap(*app->carbonateionone);
    tapCentre(*app->droppertestone);
    driver.frames(120);  // landed, the plume risen
  }
  void frame() override { driver.frames(1); }
  bool inPhase() const override { return beforeLastTick(app->dragtimer); }
  std::vector<const DisplayObject*> moving() const override { return {app->coppergas.get()}; }
};

// The classroom joined: both views take a new picture every frame, as when
// the own camera's and the other side's arrive together.
struct ClassroomPictures : OnLessons {
  SurfacePtr local[2], remote[2];
  int n = 0;
  ClassroomPictures() {
    throughPages(5);
    tap(*app->join);
    services.media.connections.at(0)->report(MediaStatus::ConnectSucceeded);
    for (auto* s : services.media.streams) s->report(MediaStatus::StreamConnected);
    services.media.feed();
    local[0] = app->localview->frame();
    local[1] = local[0]->clone();
    remote[0] = app->remoteview->frame();
    remote[1] = remote[0]->clone();
  }
  void frame() override {
    ++n;
    app->localview->setFrame(local[n % 2]);
    app->remoteview->setFrame(remote[n % 2]);
    driver.frames(1);
  }
  std::vector<const DisplayObject*> moving() const override { return {app->localview.get(), app->remoteview.get()}; }
};

// The practical test's heaviest panel: copper(II) nitrate heating on the
// flame, its brown fumes rising with both strips held in them, the pointer
// moving over the bench. Held mid-heating: the timer is started afresh each
// frame, so the next second's tick never comes.
struct PracticalHeating : OnLessons {
  int step = 0;
  PracticalHeating() {
    using namespace practical;
    throughPages(6);
    auto& a = *app;
    a.unknown = {Cation::Copper, Anion::Nitrate};
    tap(*a.heattest);
    Rect f = a.sampleflame->bounds(&a);
    carry(*a.sampletube, {f.x + f.width / 2, f.y - 20});
    driver.advance(1000);
    Rect g = a.samplegas->bounds(&a);
    carry(*a.redstrip, {g.x + 60, g.y + 60});
    carry(*a.bluestrip, {g.x + 60, g.y + 100});
    driver.advance(1000);
  }
  void frame() override {
    app->sampletimer->stop();
    app->sampletimer->start();
    driver.move(300 + std::abs(step++ % 40 - 20) * 8, 200);
    driver.frames(1);
  }
  std::vector<const DisplayObject*> moving() const override { return {app->samplegas.get(), app->sampleflame.get()}; }
  bool holds() const override { return app->samplegas->parent() == app->sampletube.get(); }
};

template <class T>
HeavyStateRow row(const char* name) {
  return {name, [] { return std::unique_ptr<HeavyState>(std::make_unique<T>()); }};
}

}  // namespace heavy

// Every page's heaviest state and the other heavy ones, by name.
inline const std::vector<HeavyStateRow>& heavyStates() {
  static const std::vector<HeavyStateRow> rows = {
      heavy::row<heavy::WhitePanel>("WhitePanel"),
      heavy::row<heavy::ShotInFlight>("ShotInFlight"),
      heavy::row<heavy::SulphatesAllHeating>("SulphatesAllHeating"),
      heavy::row<heavy::Laboratory>("PlumesAndFlame"),
      heavy::row<heavy::ChlorinePanel>("ChlorinePanel"),
      heavy::row<heavy::IonCopperPanel>("IonCopperPanel"),
      heavy::row<heavy::ChlorideHeating>("ChlorideHeating"),
      heavy::row<heavy::CarbonateGas>("CarbonateGas"),
      heavy::row<heavy::ClassroomPictures>("ClassroomPictures"),
      heavy::row<heavy::PracticalHeating>("PracticalHeating"),
  };
  return rows;
}

// Brings `s` back into its phase where it has left it (made afresh).
inline bool restartIfDone(std::unique_ptr<HeavyState>& s, const HeavyStateRow& row) {
  if (s && s->inPhase()) return false;
  s.reset();
  s = row.make();
  return true;
}

}  // namespace saltlab::benchmarks
