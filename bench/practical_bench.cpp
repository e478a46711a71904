// Whole frames of the practical test at stage scales 1, 3 and 6: the
// carbonate's gas bubbling off while the acid drop falls again and again
// (its heaviest panel, the tube heating, is bench/heavy_bench.cpp's); and the
// first frame of a filled observation table, every picture made afresh as
// in a fresh process that has shown the page.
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
    throughPages(6);
    app->unknown = unknown;
  }
  void land() {
    for (int i = 0; i < 400 && app->testfall->falling(); ++i) driver.frames(1);
  }
};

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
    w.freshPictures(a);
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
