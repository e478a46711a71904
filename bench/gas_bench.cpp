// The steps of a frame of the gas page's chlorine panel with its tests done
// (its frames are bench/heavy_bench.cpp's).
#include <benchmark/benchmark.h>

#include "app/gas_tests.h"
#include "app/mobileapp.h"
#include "bench/heavy_states.h"

using namespace saltlab;

namespace {

// The frame step alone (water, plume, nothing drawn).
void BM_GasChlorinePanelTick(benchmark::State& state) {
  benchmarks::heavy::ChlorinePanel p;
  for (auto _ : state) p.driver.frames(1);
}
BENCHMARK(BM_GasChlorinePanelTick)->Unit(benchmark::kMicrosecond);

}  // namespace
