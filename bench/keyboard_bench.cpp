// What keyboard focus costs: a whole frame of the heat-drop quiz with the ball
// of fire carried by the keyboard (ring drawn, the ball moving) at stage
// scales 1, 3 and 6, and one Tab (the focus order worked out afresh) and one
// reading of everything assistive technology is told, on the same page.
#include <benchmark/benchmark.h>

#include "app/mobileapp.h"
#include "bench/lessons.h"

using namespace saltlab;

namespace {

struct Quiz : benchmarks::Lessons {
  Quiz() {
    tap(*app->effect);
    app->focus().focus(app->fireball.get());
  }
};

void BM_HeatDropKeyboardCarryFrame(benchmark::State& state) {
  Quiz q;
  q.driver.key(Key::Space);
  double scale = static_cast<double>(state.range(0));
  bool right = true;
  int steps = 0;
  for (auto _ : state) {
    q.driver.key(right ? Key::Right : Key::Left);
    if (++steps == 40) steps = 0, right = !right;
    q.driver.frames(1);
    benchmark::DoNotOptimize(q.driver.render(scale));
  }
}
BENCHMARK(BM_HeatDropKeyboardCarryFrame)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// The same frames moved by the pointer, with nothing focused: what the ring adds.
void BM_HeatDropPointerDragFrame(benchmark::State& state) {
  Quiz q;
  q.app->focus().clear();
  double scale = static_cast<double>(state.range(0));
  q.driver.press(219, 107);
  double x = 219;
  int steps = 0;
  bool right = true;
  for (auto _ : state) {
    x += right ? 5 : -5;
    if (++steps == 40) steps = 0, right = !right;
    q.driver.move(x, 107);
    q.driver.frames(1);
    benchmark::DoNotOptimize(q.driver.render(scale));
  }
}
BENCHMARK(BM_HeatDropPointerDragFrame)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_HeatDropTab(benchmark::State& state) {
  Quiz q;
  for (auto _ : state) q.driver.key(Key::Tab);
}
BENCHMARK(BM_HeatDropTab)->Unit(benchmark::kMicrosecond);

void BM_HeatDropAccessibleNodes(benchmark::State& state) {
  Quiz q;
  for (auto _ : state) benchmark::DoNotOptimize(q.app->focus().nodes());
}
BENCHMARK(BM_HeatDropAccessibleNodes)->Unit(benchmark::kMicrosecond);

}  // namespace
