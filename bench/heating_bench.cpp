// The heating page at its heaviest: the sulphate group with all four tubes
// heating (four plumes, the flame, eight strips), one whole frame (the
// clock's tick, the render into the kept frame and the present) at stage
// scales 1, 3 and 6; and what opening and closing a group costs.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/mobileapp.h"
#include "bench/frame_window.h"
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

// The four sulphates on the flame side by side, each tube's strips carried
// into its gas as its drop shows them, heated for three seconds so that
// every plume is up.
void heatAllSulphates(Page& p) {
  auto& a = *p.app;
  p.tapCentre(*a.sulphatef);
  struct Tube {
    DisplayObject* tube;
    litmus *red, *blue;
  };
  double x = 472, y = 50;
  for (Tube t : {Tube{a.testone.get(), a.redpaperthree.get(), a.bluepaperthree.get()},
                 Tube{a.testtwo.get(), a.redpaper1.get(), a.bluepaper1.get()},
                 Tube{a.testthree.get(), a.redpaper2.get(), a.bluepaper2.get()},
                 Tube{a.testfour.get(), a.redpaper3.get(), a.bluepaper3.get()}}) {
    p.moveTube(*t.tube, {x, 140});
    for (litmus* strip : {t.red, t.blue}) {
      Rect r = strip->bounds(&a);
      p.driver.drag(r.x + 25, r.y + 12, x + 20, y);
      y += 14;
    }
    x += 16;
  }
  p.driver.advance(3000);
}

void BM_HeatingSulphatesAllHeatingFrame(benchmark::State& state) {
  Page p;
  heatAllSulphates(p);
  Window w(state.range(0), state.range(1));
  w.present(*p.app);
  w.idle();
  for (auto _ : state) {
    p.driver.frames(1);
    w.present(*p.app);
  }
}
BENCHMARK(BM_HeatingSulphatesAllHeatingFrame)
    ->ArgNames({"scale", "whole"})
    ->ArgsProduct({{1, 3, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The frame's steps alone (four plumes and the flame), no picture.
void BM_HeatingSulphatesAllHeatingSteps(benchmark::State& state) {
  Page p;
  heatAllSulphates(p);
  for (auto _ : state) p.driver.frames(1);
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
// it; the close runs outside the timing.
void BM_HeatingFirstFrameSulphates(benchmark::State& state) {
  Page p;
  Window w(state.range(0));
  w.present(*p.app);
  w.idle();
  auto toggle = [&] { p.tapCentre(*p.app->sulphatef); };
  for (auto _ : state) {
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
