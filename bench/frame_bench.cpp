// Whole frames as the window makes them: input, one clock tick, the frame's
// steps and what changed drawn into a window-sized image, for the
// heaviest states at stage scales 1, 3 and 6 (the ion page's copper(II)
// panel among them). Also the first frame after a heavy panel opens and the
// cost of a frame in which nothing changed. The shooter is also played by
// keyboard, its playing area ringed.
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

// A stage like the heating laboratory at its busiest: four heated tubes with
// their plumes, the flame, eight litmus strips, the board and the fields.
struct Laboratory {
  Clock clock{24};
  std::shared_ptr<Stage> stage;
  std::vector<ContainerPtr> tubes;
  std::vector<std::shared_ptr<gas>> plumes;
  std::shared_ptr<superfire> flame;
  explicit Laboratory(int warmFrames = 60) {
    ensureToolkit();
    setRandomSeed(5);
    stage = std::make_shared<Stage>(clock);
    auto backdrop = make<Container>();
    backdrop->graphics().lineStyle(5, 0x336699);
    backdrop->graphics().beginFill(0xCCE6FF);
    backdrop->graphics().drawRect(-26.8, 27.95, 650, 360);
    stage->addChild(backdrop);
    auto board = make<Container>();
    board->graphics().lineStyle(2, 0);
    board->graphics().beginFill(0xFFFFFF);
    board->graphics().drawRect(177.65, 64.25, 400, 300);
    stage->addChild(board);
    auto burner = artwork("bunsenburner");
    burner->setPosition(490, 290);
    stage->addChild(burner);
    flame = make<superfire>(clock, 515, 290, 30, 90);
    stage->addChild(flame);
    const uint32_t colours[] = {0xFFFFFF, 0xFF9966, 0xFF6633, 0x66FF33};
    for (int i = 0; i < 4; ++i) {
      auto tube = artwork("testtube");
      tube->setPosition(230 + i * 80, 220);
      stage->addChild(tube);
      auto plume = make<gas>(clock, colours[i]);
      plume->setPosition(-40, -100);
      tube->addChild(plume);
      tubes.push_back(tube);
      plumes.push_back(plume);
    }
    for (int i = 0; i < 8; ++i) {
      auto strip = make<litmus>(i % 2 ? litmus::red : litmus::blue);
      strip->setPosition(200 + i * 45, 330);
      stage->addChild(strip);
    }
    for (int i = 0; i < warmFrames; ++i) clock.advance(clock.frameInterval());  // full plumes
  }
};

void scales(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond); }
// Scale, and whether each frame is redrawn whole.
void frames(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scale", "whole"});
  for (int whole : {0, 1})
    for (int s : {1, 3, 6}) b->Args({s, whole});
  b->Unit(benchmark::kMillisecond);
}

// ---- ordinary frames ----

void BM_FrameWhitePanel(benchmark::State& state) {
  Lessons l;
  l.tap(*l.app->identification);
  l.tap(*l.app->chembuttonone);
  Window w(state.range(0), state.range(1));
  w.present(*l.app);
  w.idle();
  for (auto _ : state) {
    l.driver.frames(1);
    w.present(*l.app);
  }
}
BENCHMARK(BM_FrameWhitePanel)->Apply(frames);

void BM_FrameShotInFlight(benchmark::State& state) {
  Lessons l;
  l.tap(*l.app->swater);
  Window w(state.range(0), state.range(1));
  w.present(*l.app);
  w.idle();
  int step = 0;
  for (auto _ : state) {
    // The pointer sweeps to and fro (the shooter follows it); a new shot
    // leaves as soon as the last one is gone.
    double x = 200 + std::abs(step++ % 60 - 30) * 10;
    l.driver.move(x, 250);
    if (!l.app->fire) l.driver.click(x, 250);
    l.driver.frames(1);
    w.present(*l.app);
  }
}
BENCHMARK(BM_FrameShotInFlight)->Apply(frames);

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

void BM_FramePlumesAndFlame(benchmark::State& state) {
  Laboratory lab;
  Window w(state.range(0), state.range(1));
  w.present(*lab.stage);
  w.idle();
  for (auto _ : state) {
    lab.clock.advance(lab.clock.frameInterval());
    w.present(*lab.stage);
  }
}
BENCHMARK(BM_FramePlumesAndFlame)->Apply(frames);

// The classroom joined: both views take a new picture every frame, as when
// the own camera's and the other side's arrive together.
void BM_FrameClassroomPictures(benchmark::State& state) {
  Lessons l;
  l.tap(*l.app->types);
  l.tap(*l.app->types);
  // The next buttons of the introduction, heating, gas, ion and confirmation pages.
  for (Point next : {Point{30, 360}, Point{290, 342}, Point{303, 346}, Point{401, 342}, Point{258, 339}})
    l.driver.click(next.x, next.y);
  l.tap(*l.app->join);
  l.services.media.connections.at(0)->report(MediaStatus::ConnectSucceeded);
  for (auto* s : l.services.media.streams) s->report(MediaStatus::StreamConnected);
  l.services.media.feed();
  SurfacePtr local[2] = {l.app->localview->frame(), l.app->localview->frame()->clone()};
  SurfacePtr remote[2] = {l.app->remoteview->frame(), l.app->remoteview->frame()->clone()};
  Window w(state.range(0), state.range(1));
  w.present(*l.app);
  w.idle();
  int n = 0;
  for (auto _ : state) {
    ++n;
    l.app->localview->setFrame(local[n % 2]);
    l.app->remoteview->setFrame(remote[n % 2]);
    l.driver.frames(1);
    w.present(*l.app);
  }
}
BENCHMARK(BM_FrameClassroomPictures)->Apply(frames);

// The ion page, through the next buttons of the pages before it.
void toIonPage(Lessons& l) {
  l.tap(*l.app->types);
  l.tap(*l.app->types);
  l.driver.click(30, 360);   // the introduction's: the heating page
  l.driver.click(290, 342);  // the heating page's: the gas page
  l.driver.click(305, 346);  // the gas page's: the ion page
}

// The copper(II) panel with a drop always falling from each of its three
// droppers and a finger moving over each liquid in turn, so that all three
// surfaces carry waves.
void BM_FrameIonCopperPanel(benchmark::State& state) {
  Lessons l;
  toIonPage(l);
  l.tap(*l.app->cup);
  auto& a = *l.app;
  const std::pair<ContainerPtr*, std::shared_ptr<ReagentDrop>*> droppers[] = {
      {&a.dropperone, &a.dropfallone}, {&a.droppertwo, &a.dropfalltwo}, {&a.dropperthree, &a.dropfallthree}};
  const Point liquids[] = {{131, 300}, {211, 300}, {333, 300}};
  int step = 0;
  auto play = [&] {
    for (auto& [dropper, fall] : droppers)
      if (!(*fall)->falling()) {
        Rect r = (*dropper)->bounds(&a);
        l.driver.click(r.x + r.width / 2, r.y + r.height / 2);
      }
    const Point p = liquids[step / 8 % 3];
    l.driver.move(p.x + step % 5, p.y);
    ++step;
    l.driver.frames(1);
  };
  for (int i = 0; i < 48; ++i) play();  // waves running on all three
  Window w(state.range(0), state.range(1));
  w.present(a);
  w.idle();
  for (auto _ : state) {
    play();
    w.present(a);
  }
}
BENCHMARK(BM_FrameIonCopperPanel)->Apply(frames);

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
// makes the next frame; the close runs outside the timing.
void firstFrame(benchmark::State& state, const std::function<void(Lessons&)>& before,
                const std::function<void(Lessons&)>& toggle) {
  Lessons l;
  before(l);
  Window w(state.range(0));
  w.present(*l.app);
  w.idle();
  for (auto _ : state) {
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

// Four plumes and the flame made, stepped and drawn for the first time.
void BM_FirstFramePlumesAndFlame(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<Laboratory> lab;
    Window w(state.range(0));
    state.SetIterationTime(timed([&] {
      lab = std::make_unique<Laboratory>(0);
      lab->clock.advance(lab->clock.frameInterval());
      w.present(*lab->stage);
    }));
  }
}
BENCHMARK(BM_FirstFramePlumesAndFlame)->Apply(manualScales);

}  // namespace
