// Whole frames as the window makes and presents them (bench/frame_window.h)
// for the lighter moving states (the shooter played by keyboard, a quiz
// drag) and a still page; the heavy states are bench/heavy_bench.cpp's.
// Also the first frame after a heavy panel opens, with every kept picture
// let go first (as in a fresh process, where none is made yet).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/mobileapp.h"
#include "bench/frame_window.h"
#include "bench/heavy_states.h"
#include "bench/lessons.h"
#include "assets/artwork.h"
#include "effects/gas.h"
#include "effects/superfire.h"
#include "platform/render/paint_context.h"
#include "platform/render/frame.h"
#include "platform/random.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/toolkit.h"
#include "widgets/litmus.h"

using namespace saltlab;

namespace {

using Window = benchmarks::FrameWindow;

using benchmarks::Lessons;
using benchmarks::heavy::Laboratory;
using benchmarks::heavy::toIonPage;

void scales(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond); }
// Scale, and whether each frame is redrawn whole.
void frames(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scale", "whole"});
  for (int whole : {0, 1})
    for (int s : {1, 3, 6}) b->Args({s, whole});
  b->Unit(benchmark::kMillisecond);
}

// ---- ordinary frames ----

// The same game by keyboard: the playing area ringed, the arrows sweeping
// the aim (the pins and the shooter follow), Enter firing.
void BM_FrameShotInFlightByKeyboard(benchmark::State& state) {
  Lessons l;
  l.tap(*l.app->swater);
  l.app->focus().focus(l.app.get());
  Window w(state.range(0), state.range(1));
  w.present(*l.app);
  w.idle();
  int step = 0;
  for (auto _ : state) {
    l.driver.key(step++ % 60 < 30 ? Key::Right : Key::Left);
    if (!l.app->fire) l.driver.key(Key::Enter);
    l.driver.frames(1);
    w.present(*l.app);
  }
}
BENCHMARK(BM_FrameShotInFlightByKeyboard)->Apply(frames);

void BM_FrameQuizDrag(benchmark::State& state) {
  Lessons l;
  l.tap(*l.app->effect);
  Rect b = l.app->fireball->bounds(l.app.get());
  double x = b.x + b.width / 2, y = b.y + b.height / 2;
  l.driver.press(x, y);
  Window w(state.range(0), state.range(1));
  w.present(*l.app);
  w.idle();
  int step = 0;
  for (auto _ : state) {
    double t = std::abs(step++ % 40 - 20);
    l.driver.move(x + t * 4, y + t * 3);
    l.driver.frames(1);
    w.present(*l.app);
  }
}
BENCHMARK(BM_FrameQuizDrag)->Apply(frames);

// Nothing changes: what a frame of a still page costs.
void BM_FrameStaticPage(benchmark::State& state) {
  Lessons l;
  Window w(state.range(0), state.range(1));
  w.present(*l.app);
  w.idle();
  for (auto _ : state) {
    l.driver.frames(1);
    w.present(*l.app);
  }
}
BENCHMARK(BM_FrameStaticPage)->Apply(frames);

// ---- the first frame after a panel opens ----

// Times one step (manual time), so set-up and tidying stay outside.
template <class F>
double timed(F&& step) {
  auto t0 = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration opens the panel (the click and everything it builds) and
// makes the next frame, every picture made afresh as in a fresh process
// that has shown the page; the close runs outside the timing.
void firstFrame(benchmark::State& state, const std::function<void(Lessons&)>& before,
                const std::function<void(Lessons&)>& toggle) {
  Lessons l;
  before(l);
  Window w(state.range(0));
  w.present(*l.app);
  w.idle();
  for (auto _ : state) {
    w.freshPictures(*l.app);
    state.SetIterationTime(timed([&] {
      toggle(l);
      l.driver.frames(1);
      w.present(*l.app);
    }));
    toggle(l);
    l.driver.frames(1);
    w.present(*l.app);
    w.idle();
  }
}

void manualScales(benchmark::internal::Benchmark* b) { scales(b); b->UseManualTime(); }

void BM_FirstFrameWhitePanel(benchmark::State& state) {
  firstFrame(
      state, [](Lessons& l) { l.tap(*l.app->identification); },
      [](Lessons& l) { l.tap(*l.app->chembuttonone); });
}
BENCHMARK(BM_FirstFrameWhitePanel)->Apply(manualScales);

void BM_FirstFrameShooter(benchmark::State& state) {
  firstFrame(state, [](Lessons&) {}, [](Lessons& l) { l.tap(*l.app->swater); });
}
BENCHMARK(BM_FirstFrameShooter)->Apply(manualScales);

void BM_FirstFrameQuiz(benchmark::State& state) {
  firstFrame(state, [](Lessons&) {}, [](Lessons& l) { l.tap(*l.app->effect); });
}
BENCHMARK(BM_FirstFrameQuiz)->Apply(manualScales);

// Opening the copper(II) panel: three beakers, droppers, drops, surfaces and
// precipitates, three equation cards and a timer.
void BM_FirstFrameIonCopperPanel(benchmark::State& state) {
  firstFrame(state, [](Lessons& l) { toIonPage(l); }, [](Lessons& l) { l.tap(*l.app->cup); });
}
BENCHMARK(BM_FirstFrameIonCopperPanel)->Apply(manualScales);

// A shot that hits a ball: the frame that shows its solubility rule.
void BM_FirstFrameSolubilityRule(benchmark::State& state) {
  Lessons l;
  l.tap(*l.app->swater);
  Window w(state.range(0));
  w.present(*l.app);
  w.idle();
  int ball = 0;
  const double xs[] = {249, 314, 376, 440, 504.5};
  for (auto _ : state) {
    double x = xs[ball++ % 5] + 20;
    l.driver.move(x, 250);
    l.driver.frames(1);
    w.present(*l.app);
    w.freshPictures(*l.app);
    l.driver.click(x, 250);
    double t = 0;
    while (l.app->fire) {
      std::string before = l.app->cin->text();
      double f = timed([&] {
        l.driver.frames(1);
        w.present(*l.app);
      });
      w.idle();
      if (l.app->cin->text() != before && !l.app->cin->text().empty()) t = f;
    }
    state.SetIterationTime(t);
  }
}
BENCHMARK(BM_FirstFrameSolubilityRule)->Apply(manualScales);

// Four plumes and the flame made, stepped and drawn for the first time,
// every picture made afresh.
void BM_FirstFramePlumesAndFlame(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<Laboratory> lab;
    Window w(state.range(0));
    forgetPictures();
    state.SetIterationTime(timed([&] {
      lab = std::make_unique<Laboratory>(0);
      lab->clock.advance(lab->clock.frameInterval());
      w.present(lab->stage());
    }));
  }
}
BENCHMARK(BM_FirstFramePlumesAndFlame)->Apply(manualScales);

}  // namespace
