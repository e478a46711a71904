// A full open-close of one of the introduction's topics (no frame; the
// white solution's frames are bench/heavy_bench.cpp's).
#include <benchmark/benchmark.h>

#include "bench/lessons.h"

using namespace saltlab;

namespace {

using Page = benchmarks::Lessons;

void BM_IntroOpenCloseColourPanel(benchmark::State& state) {
  Page p;
  p.tap(*p.app->identification);
  for (auto _ : state) {
    p.tap(*p.app->chembuttonfour);
    p.tap(*p.app->chembuttonfour);
  }
}
BENCHMARK(BM_IntroOpenCloseColourPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
