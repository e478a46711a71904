// The gas page's heaviest moment: the chlorine panel with its tests done (the
// shaken water, the rising plume, both strips in the gas, the nose, the eye
// and every text shown).
#include <benchmark/benchmark.h>

#include "app/gas_tests.h"
#include "app/mobileapp.h"
#include "bench/frame_window.h"
#include "bench/lessons.h"

using namespace saltlab;

namespace {

struct ChlorinePanel : benchmarks::Lessons {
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
};

// Whole frames as the window makes them (one clock tick, the render into the
// kept frame, the present), at stage scales 1, 3 and 6, only what changed or
// everything redrawn.
void BM_FrameChlorinePanel(benchmark::State& state) {
  ChlorinePanel p;
  benchmarks::FrameWindow w(state.range(0), state.range(1));
  w.present(*p.app);
  w.idle();
  for (auto _ : state) {
    p.driver.frames(1);
    w.present(*p.app);
  }
}
BENCHMARK(BM_FrameChlorinePanel)->ArgNames({"scale", "whole"})->ArgsProduct({{1, 3, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The frame step alone (water, plume, nothing drawn).
void BM_GasChlorinePanelTick(benchmark::State& state) {
  ChlorinePanel p;
  for (auto _ : state) p.driver.frames(1);
}
BENCHMARK(BM_GasChlorinePanelTick)->Unit(benchmark::kMicrosecond);

}  // namespace
