// The heating page: the steps of a frame of the sulphate group with all four
// tubes heating (its frames are bench/heavy_bench.cpp's), what opening and
// closing a group costs, and the first frame of the sulphate group.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/mobileapp.h"
#include "bench/frame_window.h"
#include "bench/heavy_states.h"
#include "bench/lessons.h"

using namespace saltlab;
using Window = saltlab::benchmarks::FrameWindow;

namespace {

struct Page : benchmarks::Lessons {
  Page() { app->ongobutton(); }
  // Drags a tube by its glass so that its origin lands at `to`.
  void moveTube(const DisplayObject& tube, Point to) {
    Point from{tube.x() + 15, tube.y() + 60};
    driver.drag(from.x, from.y, from.x + to.x - tube.x(), from.y + to.y - tube.y());
  }
};

// The frame's steps alone (four plumes and the flame), no picture.
void BM_HeatingSulphatesAllHeatingSteps(benchmark::State& state) {
  std::unique_ptr<benchmarks::HeavyState> s;
  const auto& row = *std::find_if(benchmarks::heavyStates().begin(), benchmarks::heavyStates().end(),
                                  [](auto& r) { return std::string(r.name) == "SulphatesAllHeating"; });
  benchmarks::restartIfDone(s, row);
  for (auto _ : state) {
    if (!s->inPhase()) {
      state.PauseTiming();
      benchmarks::restartIfDone(s, row);
      state.ResumeTiming();
    }
    s->frame();
  }
}
BENCHMARK(BM_HeatingSulphatesAllHeatingSteps)->Unit(benchmark::kMicrosecond);

// A click that opens a group and the click that closes it again (no frame).
void BM_HeatingOpenCloseGroup(benchmark::State& state) {
  Page p;
  auto& a = *p.app;
  videobutton* buttons[] = {a.carbonatef.get(), a.nitratef.get(), a.sulphatef.get(), a.chloridef.get()};
  videobutton& b = *buttons[state.range(0)];
  for (auto _ : state) {
    p.tapCentre(b);
    p.tapCentre(b);
  }
}
BENCHMARK(BM_HeatingOpenCloseGroup)->ArgName("group")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The click that opens the sulphate group and the frame that first shows
// it, every picture made afresh as in a fresh process that has shown the
// page; the close runs outside the timing.
void BM_HeatingFirstFrameSulphates(benchmark::State& state) {
  Page p;
  Window w(state.range(0));
  w.present(*p.app);
  w.idle();
  auto toggle = [&] { p.tapCentre(*p.app->sulphatef); };
  for (auto _ : state) {
    w.freshPictures(*p.app);
    auto t0 = std::chrono::steady_clock::now();
    toggle();
    p.driver.frames(1);
    w.present(*p.app);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    toggle();
    p.driver.frames(1);
    w.present(*p.app);
  }
}
BENCHMARK(BM_HeatingFirstFrameSulphates)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
