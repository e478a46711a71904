// Creating every artwork symbol and rendering it for the first time at the
// device scale (3 pixels per unit), and rendering it again from the cache.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "assets/artwork.h"
#include "platform/render/render.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

constexpr double kScale = 3;

BitmapSurface surfaceFor(const ContainerPtr& a) {
  Rect r = a->bounds(a.get());
  return BitmapSurface(static_cast<int>(std::ceil(r.width * kScale)) + 1,
                       static_cast<int>(std::ceil(r.height * kScale)) + 1, true, 0);
}

void draw(BitmapSurface& s, const ContainerPtr& a) {
  Rect r = a->bounds(a.get());
  drawInto(s, *a, Matrix::translation(-r.x, -r.y).then(Matrix::scaling(kScale, kScale)));
}

void BM_ArtworkCreateAll(benchmark::State& state) {
  ensureToolkit();
  auto names = artworkNames();
  for (auto _ : state) {
    std::vector<ContainerPtr> all;
    for (auto& n : names) all.push_back(artwork(n));
    benchmark::DoNotOptimize(all.data());
  }
  state.counters["symbols"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ArtworkCreateAll)->Unit(benchmark::kMillisecond);

// Every iteration starts from nothing: the pictures are parsed and rastered anew.
void BM_ArtworkCreateAndFirstRenderAllScale3(benchmark::State& state) {
  ensureToolkit();
  auto names = artworkNames();
  for (auto _ : state) {
    for (auto& n : names) {
      auto a = artwork(n);
      BitmapSurface s = surfaceFor(a);
      draw(s, a);
      benchmark::DoNotOptimize(s.getPixel32(0, 0));
    }
  }
  state.counters["symbols"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ArtworkCreateAndFirstRenderAllScale3)->Unit(benchmark::kMillisecond);

// The same instances drawn again: what a frame costs once they are cached.
void BM_ArtworkRenderAgainScale3(benchmark::State& state) {
  ensureToolkit();
  std::vector<ContainerPtr> all;
  std::vector<BitmapSurface> surfaces;
  for (auto& n : artworkNames()) {
    all.push_back(artwork(n));
    surfaces.push_back(surfaceFor(all.back()));
    draw(surfaces.back(), all.back());
  }
  for (auto _ : state)
    for (size_t i = 0; i < all.size(); ++i) draw(surfaces[i], all[i]);
}
BENCHMARK(BM_ArtworkRenderAgainScale3)->Unit(benchmark::kMillisecond);

}  // namespace
