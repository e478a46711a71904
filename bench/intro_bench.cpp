// The introduction's heaviest moments: a frame with the white solution open
// (its glow filter runs on every render) and a full open-close of a topic.
#include <benchmark/benchmark.h>

#include "app/mobileapp.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/random.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

struct Page {
  Clock clock;
  InertServices services;
  std::shared_ptr<mobileapp> app;
  Driver driver;
  Page()
      : app((ensureToolkit(), std::make_shared<mobileapp>(clock, services.services(), Addresses::fromBuild()))),
        driver(*app) {
    setRandomSeed(5);
    app->init();
  }
  void tap(const DisplayObject& b) {
    Rect r = b.bounds(app.get());
    driver.click(r.x + 4, r.y + 10);
  }
};

void BM_IntroWhitePanelFrame(benchmark::State& state) {
  Page p;
  p.tap(*p.app->identification);
  p.tap(*p.app->chembuttonone);
  for (auto _ : state) {
    p.driver.frames(1);
    benchmark::DoNotOptimize(p.driver.render());
  }
}
BENCHMARK(BM_IntroWhitePanelFrame)->Unit(benchmark::kMillisecond);

void BM_IntroOpenCloseColourPanel(benchmark::State& state) {
  Page p;
  p.tap(*p.app->identification);
  for (auto _ : state) {
    p.tap(*p.app->chembuttonfour);
    p.tap(*p.app->chembuttonfour);
  }
}
BENCHMARK(BM_IntroOpenCloseColourPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
