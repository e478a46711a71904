// One frame step of each effect, and the bitmap operations they are made of
// per megapixel.
#include <benchmark/benchmark.h>

#include "effects/gas.h"
#include "effects/rect.h"
#include "effects/ripple.h"
#include "effects/superfire.h"
#include "platform/surface/blur_filter.h"
#include "platform/surface/displacement_filter.h"
#include "platform/surface/noise.h"
#include "platform/random.h"
#include "platform/render/render.h"
#include "platform/display/stage.h"

using namespace saltlab;

// The seed is fixed before the effect is built, so runs draw the same random sequence and their
// times can be compared. The 60 untimed steps come first because a plume still filling would make
// the early iterations unlike the later ones.
static void BM_GasStep(benchmark::State& state) {
  setRandomSeed(1);
  Clock clock;
  gas g(clock, 0xFFFFFF);
  for (int i = 0; i < 60; ++i) g.newton();  // a full plume
  for (auto _ : state) g.newton();
}
BENCHMARK(BM_GasStep)->Unit(benchmark::kMicrosecond);

static void BM_FlameStep(benchmark::State& state) {
  setRandomSeed(1);
  Clock clock;
  superfire f(clock, 0, 0, 30, 90);
  for (auto _ : state) f.loop();
}
BENCHMARK(BM_FlameStep)->Unit(benchmark::kMicrosecond);

// The two range arguments go straight to the ripple's constructor, so each Args pair times a
// different setting over the same 60 by 60 picture.
static void BM_RippleStep(benchmark::State& state) {
  setRandomSeed(1);
  Clock clock;
  Stage stage(clock);
  Container pic;
  pic.graphics().beginFill(0x66AAFF);
  pic.graphics().drawRect(0, 0, 60, 60);
  auto r = make<Ripple>(clock, pic, double(state.range(0)), double(state.range(1)));
  r->setPosition(100, 100);
  stage.addChild(r);
  // The ripple must already be placed and on the stage: with its origin at (100, 100), this point
  // falls 10 units inside it on both axes.
  stage.pointerMove({110, 110});  // a finger on it: waves all the time
  for (auto _ : state) {
    // The clock never advances here, so both handlers are called by hand, once each per iteration.
    r->onTimerTriggered();
    r->myRippler->handleEnterFrame();
  }
}
BENCHMARK(BM_RippleStep)->Args({55, 30})->Args({30, 50})->Unit(benchmark::kMicrosecond);

// The drop has no frame step; what it costs per frame is being drawn.
static void BM_DropDraw(benchmark::State& state) {
  rect d(4, 6, 0xFFFFFF);
  BitmapSurface s(16, 16, true, 0);
  // The surface is not cleared between iterations, so each draw lands on the pixels left by the
  // last.
  for (auto _ : state) s.draw(d, Matrix::translation(4, 4));
}
BENCHMARK(BM_DropDraw)->Unit(benchmark::kMicrosecond);

static void BM_HeavyPageEffects(benchmark::State& state) {
  setRandomSeed(1);
  Clock clock;
  std::vector<std::unique_ptr<gas>> plumes;
  for (int i = 0; i < 4; ++i) plumes.push_back(std::make_unique<gas>(clock, 0xFFFFFF));
  superfire f(clock);
  // Unlike the single-effect benchmarks, these effects are stepped through the clock they share,
  // so its dispatch is timed too.
  for (int i = 0; i < 60; ++i) clock.advance(clock.frameInterval());
  for (auto _ : state) clock.advance(clock.frameInterval());
}
BENCHMARK(BM_HeavyPageEffects)->Unit(benchmark::kMicrosecond);

static void BM_NoisePerMegapixel(benchmark::State& state) {
  // 1000 by 1000 is one million pixels, so the time of one iteration reads directly as the cost
  // per megapixel.
  BitmapSurface s(1000, 1000, true, 0);
  NoiseOptions o;
  o.baseX = 30;
  o.baseY = 60;
  o.octaves = int(state.range(0));
  o.fractal = false;
  o.greyscale = true;
  for (auto _ : state) perlinNoise(s, o);
}
BENCHMARK(BM_NoisePerMegapixel)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

static void BM_BlurPerMegapixel(benchmark::State& state) {
  BitmapSurface s(1000, 1000, true, 0);
  NoiseOptions o;
  o.channels = 15;
  perlinNoise(s, o);
  BlurFilter f(2, 5, 1);
  // Source and destination are the same surface, so each pass blurs the previous pass's result.
  for (auto _ : state) s.applyFilter(s, s.rect(), 0, 0, f);
}
BENCHMARK(BM_BlurPerMegapixel)->Unit(benchmark::kMillisecond);

static void BM_DisplacementPerMegapixel(benchmark::State& state) {
  BitmapSurface s(1000, 1000, true, 0);
  auto map = std::make_shared<BitmapSurface>(1000, 1000, true, 0);
  NoiseOptions o;
  o.channels = 15;
  perlinNoise(s, o);
  // The filter below names red for both components, so the map needs noise in that channel alone;
  // the other options carry over.
  o.channels = NoiseRed;
  perlinNoise(*map, o);
  DisplacementFilter f(map, {0, 0}, Channel::Red, Channel::Red, 0, 10, DisplacementMode::Clamp);
  for (auto _ : state) s.applyFilter(s, s.rect(), 0, 0, f);
}
BENCHMARK(BM_DisplacementPerMegapixel)->Unit(benchmark::kMillisecond);
