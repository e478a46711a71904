// Whole frames of the confirmation page's busiest panels at stage scales 1,
// 3 and 6: the chloride test with the burner heating the right tube while a
// drop falls and both liquids ripple under the pointer, and the carbonate
// test giving off its gas. Also the first frame after a panel opens.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/mobileapp.h"
#include "bench/frame_window.h"
#include "bench/lessons.h"

using namespace saltlab;

namespace {

using Window = benchmarks::FrameWindow;

// Scale, and whether each frame is redrawn whole.
void frames(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scale", "whole"})->ArgsProduct({{1, 3, 6}, {0, 1}})->Unit(benchmark::kMillisecond);
}

// Times one step (manual time), so set-up and tidying stay outside.
template <class F>
double timed(F&& step) {
  auto t0 = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct ConfirmationPage : benchmarks::Lessons {
  ConfirmationPage() {
    tap(*app->types);
    tap(*app->types);
    tapCentre(*app->gobutton);
    tapCentre(*app->gobuttontwo);
    tapCentre(*app->nextbuttonthree);
    tapCentre(*app->nextbuttonfour);
  }
};

void BM_FrameChlorideHeating(benchmark::State& state) {
  ConfirmationPage c;
  auto& a = *c.app;
  c.tap(*a.chlorideionone);
  c.tapCentre(*a.droppertestone);
  c.tapCentre(*a.droppertesttwo);
  c.driver.frames(100);
  // The burner under the right tube: its precipitate dissolving.
  Rect b = a.fireburner->bounds(c.app.get());
  c.driver.drag(b.x + b.width / 2, b.bottom() - 6, b.x + b.width / 2 - 240, b.bottom() - 6);
  Window w(state.range(0), state.range(1));
  w.present(a);
  w.idle();
  int step = 0;
  for (auto _ : state) {
    // The acid drop falling again and again, the pointer sweeping over both liquids.
    if (!(step % 120)) c.tapCentre(*a.dropperthree);
    c.driver.move(150 + std::abs(step++ % 40 - 20) * 6, 255);
    c.driver.frames(1);
    w.present(a);
  }
}
BENCHMARK(BM_FrameChlorideHeating)->Apply(frames);

void BM_FrameCarbonateGas(benchmark::State& state) {
  ConfirmationPage c;
  auto& a = *c.app;
  c.tap(*a.carbonateionone);
  c.tapCentre(*a.droppertestone);
  c.driver.frames(120);  // landed, the plume risen
  Window w(state.range(0), state.range(1));
  w.present(a);
  w.idle();
  for (auto _ : state) {
    // Every frame as one of the eight seconds the gas comes off.
    a.coppergas->setVisible(true);
    c.driver.frames(1);
    w.present(a);
  }
}
BENCHMARK(BM_FrameCarbonateGas)->Apply(frames);

void BM_FirstFrameChloridePanel(benchmark::State& state) {
  ConfirmationPage c;
  Window w(state.range(0));
  w.present(*c.app);
  w.idle();
  for (auto _ : state) {
    state.SetIterationTime(timed([&] {
      c.tap(*c.app->chlorideionone);
      c.driver.frames(1);
      w.present(*c.app);
    }));
    c.tap(*c.app->chlorideionone);
    c.driver.frames(1);
    w.present(*c.app);
  }
}
BENCHMARK(BM_FirstFrameChloridePanel)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
