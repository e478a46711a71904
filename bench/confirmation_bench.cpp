// The first frame after the confirmation page's chloride panel opens, every
// picture made afresh as in a fresh process that has shown the page (the
// panels' held frames are bench/heavy_bench.cpp's).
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

// Times one step (manual time), so set-up and tidying stay outside.
template <class F>
double timed(F&& step) {
  auto t0 = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct ConfirmationPage : benchmarks::Lessons {
  ConfirmationPage() {
    throughPages(4);
  }
};

void BM_FirstFrameChloridePanel(benchmark::State& state) {
  ConfirmationPage c;
  Window w(state.range(0));
  w.present(*c.app);
  w.idle();
  for (auto _ : state) {
    w.freshPictures(*c.app);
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
