// The introduction's heaviest moments: a frame with the white solution open
// (its glow filter runs on every render) and a full open-close of a topic.
#include <benchmark/benchmark.h>

#include "bench/lessons.h"

using namespace saltlab;

namespace {

using Page = benchmarks::Lessons;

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
