// Whole frames of the practical test at stage scales 1, 3 and 6: its
// heaviest panel, the tube heating on the flame with its gas rising and
// both litmus strips held in it, and the carbonate's gas bubbling off while
// the acid drop falls again and again; and the first frame of a filled
// observation table.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/mobileapp.h"
#include "bench/frame_window.h"
#include "bench/lessons.h"

using namespace saltlab;
using namespace saltlab::practical;

namespace {

using Window = benchmarks::FrameWindow;

void frames(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scale", "whole"})->ArgsProduct({{1, 3, 6}, {0, 1}})->Unit(benchmark::kMillisecond);
}

template <class F>
double timed(F&& step) {
  auto t0 = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct PracticalPage : benchmarks::Lessons {
  explicit PracticalPage(Salt unknown) {
    tap(*app->types);
    tap(*app->types);
    tapCentre(*app->gobutton);
    tapCentre(*app->gobuttontwo);
    tapCentre(*app->nextbuttonthree);
    tapCentre(*app->nextbuttonfour);
    tapCentre(*app->nextvideobutton);
    tapCentre(*app->nextpracticalbutton);
    app->unknown = unknown;
  }
  void land() {
    for (int i = 0; i < 400 && app->testfall->falling(); ++i) driver.frames(1);
  }
};

// Copper(II) nitrate: brown fumes, both strips in them.
void BM_FramePracticalHeating(benchmark::State& state) {
  PracticalPage p({Cation::Copper, Anion::Nitrate});
  auto& a = *p.app;
  p.tap(*a.heattest);
  Rect f = a.sampleflame->bounds(p.app.get());
  p.carry(*a.sampletube, {f.x + f.width / 2, f.y - 20});
  p.driver.advance(1000);
  Rect g = a.samplegas->bounds(p.app.get());
  p.carry(*a.redstrip, {g.x + 60, g.y + 60});
  p.carry(*a.bluestrip, {g.x + 60, g.y + 100});
  p.driver.advance(1000);
  Window w(state.range(0), state.range(1));
  w.present(a);
  w.idle();
  int step = 0;
  for (auto _ : state) {
    // Held mid-heating: the next second's tick never comes, the gas rises on.
    a.sampletimer->stop();
    a.sampletimer->start();
    p.driver.move(300 + std::abs(step++ % 40 - 20) * 8, 200);
    p.driver.frames(1);
    w.present(a);
  }
  if (a.samplegas->parent() != a.sampletube.get()) state.SkipWithError("the tube stopped heating");
}
BENCHMARK(BM_FramePracticalHeating)->Apply(frames);

// Calcium carbonate and dilute acid: the gas comes off, the drop falls again.
void BM_FramePracticalLimewater(benchmark::State& state) {
  PracticalPage p({Cation::Calcium, Anion::Carbonate});
  auto& a = *p.app;
  p.tap(*a.limewatertest);
  p.tap(*a.testactions[0]);
  p.land();
  p.driver.frames(60);  // the gas risen
  Window w(state.range(0), state.range(1));
  w.present(a);
  w.idle();
  for (auto _ : state) {
    if (!a.testfall->falling()) a.testfall->fall();
    p.driver.frames(1);
    w.present(a);
  }
  if (!a.testbubbles->visible()) state.SkipWithError("no gas comes off");
}
BENCHMARK(BM_FramePracticalLimewater)->Apply(frames);

// Every test made, then the table opened: its first frame draws the table.
void BM_FirstFramePracticalTable(benchmark::State& state) {
  PracticalPage p({Cation::Lead, Anion::Nitrate});
  auto& a = *p.app;
  for (Test t : kTests) a.observations.push_back({t, observe(a.unknown, t).text});
  Window w(state.range(0));
  w.present(a);
  w.idle();
  for (auto _ : state) {
    state.SetIterationTime(timed([&] {
      p.tap(*a.observationtable);
      p.driver.frames(1);
      w.present(a);
    }));
    p.tap(*a.observationtable);
    p.driver.frames(1);
    w.present(a);
  }
}
BENCHMARK(BM_FirstFramePracticalTable)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
