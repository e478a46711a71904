// The ion page's heaviest moment: the copper(II) panel with three drops
// falling and three rippling liquids, one whole frame (tick, render,
// present into a stage-sized picture) at stage scales 1, 3 and 6.
#include <benchmark/benchmark.h>

#include <array>
#include <utility>

#include "app/mobileapp.h"
#include "platform/qt/paint_context.h"
#include "platform/random.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

struct CopperPanel {
  Clock clock;
  InertServices services;
  std::shared_ptr<mobileapp> app;
  Driver driver;
  int frame = 0;

  CopperPanel()
      : app((ensureToolkit(), std::make_shared<mobileapp>(clock, services.services(), Addresses::fromBuild()))),
        driver(*app) {
    setRandomSeed(5);
    app->init();
    tap(*app->types);  // a topic opened and closed shows the next button
    tap(*app->types);
    tapCentre(*app->gobutton);
    tapCentre(*app->gobuttontwo);
    if (app->nextbuttonthree) tapCentre(*app->nextbuttonthree);
    else app->onnextbuttonthree();  // the gas page's builder is not in yet
    tap(*app->cup);
  }
  void tap(const DisplayObject& b) {
    Rect r = b.bounds(app.get());
    driver.click(r.x + 4, r.y + 10);
  }
  void tapCentre(const DisplayObject& o) {
    Rect r = o.bounds(app.get());
    driver.click(r.x + r.width / 2, r.y + r.height / 2);
  }
  // Keeps every drop in the air and a finger moving over each liquid in
  // turn, so all three surfaces carry waves.
  void play() {
    const std::array<std::pair<ContainerPtr, std::shared_ptr<ReagentDrop>>, 3> droppers{
        {{app->dropperone, app->dropfallone}, {app->droppertwo, app->dropfalltwo},
         {app->dropperthree, app->dropfallthree}}};
    for (auto& [dropper, fall] : droppers)
      if (!fall->falling()) tapCentre(*dropper);
    const std::array<Point, 3> liquids{{{131, 300}, {211, 300}, {333, 300}}};
    const Point p = liquids[static_cast<size_t>(frame++ / 8 % 3)];
    driver.move(p.x + frame % 5, p.y);
  }
};

void BM_IonCopperPanelFrame(benchmark::State& state) {
  CopperPanel p;
  const double scale = static_cast<double>(state.range(0));
  QImage picture(static_cast<int>(640 * scale), static_cast<int>(400 * scale), QImage::Format_RGB32);
  for (int i = 0; i < 48; ++i) p.play(), p.driver.frames(1);  // the waves running on all three
  renderStageInto(*p.app, picture, scale);
  for (auto _ : state) {
    p.play();
    p.driver.frames(1);
    renderStageInto(*p.app, picture, scale);
    benchmark::ClobberMemory();
  }
  state.counters["px"] = double(picture.width()) * picture.height();
}
BENCHMARK(BM_IonCopperPanelFrame)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// Opening and closing a cation panel: the objects, surfaces and timers it makes.
void BM_IonOpenCloseCopperPanel(benchmark::State& state) {
  CopperPanel p;
  p.tap(*p.app->cup);
  for (auto _ : state) {
    p.tap(*p.app->cup);
    p.tap(*p.app->cup);
  }
}
BENCHMARK(BM_IonOpenCloseCopperPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
