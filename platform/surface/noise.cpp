// The per-pixel loops gain much from vectorising; clang has no such pragma
// (it vectorises at -O2 already).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "platform/surface/noise.h"

#include <array>
#include <cmath>
#include <map>

#include "platform/surface/pixel_ops.h"

namespace saltlab {

namespace {

// A lattice of pseudo-random gradients: a permutation for hashing cell
// corners and one gradient per hash value.
struct Lattice {
  std::array<uint8_t, 256> perm;
  std::array<float, 256> gx, gy;
  int hash(int ix, int iy) const { return perm[(perm[ix & 255] + iy) & 255]; }
};

uint64_t splitmix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Gradients of length sqrt(2), so that the noise spans about -1..1.
const Lattice& latticeFor(int seed, int channel) {
  thread_local std::map<uint64_t, Lattice> cache;
  uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 2) | static_cast<uint64_t>(channel);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() > 64) cache.clear();
  Lattice l;
  uint64_t state = key * 0x2545F4914F6CDD1Dull + 0x1234567ull;
  for (int i = 0; i < 256; ++i) l.perm[i] = static_cast<uint8_t>(i);
  for (int i = 255; i > 0; --i) std::swap(l.perm[i], l.perm[splitmix(state) % (i + 1)]);
  for (int i = 0; i < 256; ++i) {
    double angle = (splitmix(state) >> 11) * (1.0 / 9007199254740992.0) * 2 * M_PI;
    l.gx[i] = static_cast<float>(std::cos(angle) * M_SQRT2);
    l.gy[i] = static_cast<float>(std::sin(angle) * M_SQRT2);
  }
  return cache.emplace(key, l).first->second;
}

inline float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

inline int wrapCell(int i, int period) {
  if (period <= 0) return i;
  int r = i % period;
  return r < 0 ? r + period : r;
}

// Where each column (or row) falls in one octave's lattice.
struct AxisSamples {
  std::vector<int> cell, next;
  std::vector<float> t, s;
  void build(int n, double freq, double offset, int period) {
    cell.resize(n); next.resize(n); t.resize(n); s.resize(n);
    for (int i = 0; i < n; ++i) {
      double v = (i - offset) * freq;
      double f = std::floor(v);
      int c = static_cast<int>(f);
      cell[i] = wrapCell(c, period);
      next[i] = wrapCell(c + 1, period);
      t[i] = static_cast<float>(v - f);
      s[i] = fade(t[i]);
    }
  }
};

struct Octave {
  AxisSamples xs, ys;
  float weight;
};

// Adds weight * noise (or its magnitude) of one octave to a row.
void addRow(const Lattice& l, const Octave& o, int y, int x0, int x1, bool magnitude, float* acc) {
  const int iy = o.ys.cell[y], iy1 = o.ys.next[y];
  const float ty = o.ys.t[y], sy = o.ys.s[y], ry = 1 - sy;
  int last = -1;
  float A0 = 0, A1 = 0, B0 = 0, B1 = 0;
  for (int x = x0; x < x1; ++x) {
    int ix = o.xs.cell[x];
    if (ix != last) {
      last = ix;
      int ix1 = o.xs.next[x];
      int h00 = l.hash(ix, iy), h01 = l.hash(ix, iy1), h10 = l.hash(ix1, iy), h11 = l.hash(ix1, iy1);
      // Along a row inside one cell the noise is a blend of two lines in x.
      A1 = ry * l.gx[h00] + sy * l.gx[h01];
      A0 = ry * l.gy[h00] * ty + sy * l.gy[h01] * (ty - 1);
      B1 = ry * l.gx[h10] + sy * l.gx[h11];
      B0 = ry * l.gy[h10] * ty + sy * l.gy[h11] * (ty - 1);
    }
    float tx = o.xs.t[x];
    float a = A0 + A1 * tx;
    float b = B0 + B1 * (tx - 1);
    float n = a + o.xs.s[x] * (b - a);
    acc[x] += o.weight * (magnitude ? std::fabs(n) : n);
  }
}

}  // namespace

void perlinNoise(BitmapSurface& target, const NoiseOptions& opt) { perlinNoise(target, opt, target.rect()); }

void perlinNoise(BitmapSurface& target, const NoiseOptions& opt, const IntRect& area) {
  const int w = target.width(), h = target.height();
  if (w == 0 || h == 0 || target.disposed()) return;
  // Every pixel's value depends on its position alone: the columns and rows
  // of `area` are worked out as a whole fill works them out.
  const IntRect a = area.intersected(target.rect());
  if (a.empty()) return;
  const int x0 = a.x, x1 = a.right();
  const int octaves = std::clamp(opt.octaves, 0, 16);
  double fx = opt.baseX > 0 ? 1 / opt.baseX : 0, fy = opt.baseY > 0 ? 1 / opt.baseY : 0;
  int periodX = 0, periodY = 0;
  if (opt.stitch) {
    // Whole cells across the surface, so that the lattice wraps with it.
    if (fx > 0) { periodX = std::max(1, static_cast<int>(std::lround(w * fx))); fx = double(periodX) / w; }
    if (fy > 0) { periodY = std::max(1, static_cast<int>(std::lround(h * fy))); fy = double(periodY) / h; }
  }
  std::vector<Octave> oct(octaves);
  float weight = 1;
  for (int i = 0; i < octaves; ++i) {
    Point off = i < static_cast<int>(opt.offsets.size()) ? opt.offsets[i] : Point{};
    int scale = 1 << i;
    oct[i].xs.build(w, fx * scale, off.x, periodX * scale);
    oct[i].ys.build(h, fy * scale, off.y, periodY * scale);
    oct[i].weight = weight;
    weight *= 0.5f;
  }
  // Turbulence is scaled by the octaves' total weight, so that however many
  // octaves it has it keeps centring near mid grey.
  float totalWeight = 0;
  for (auto& o : oct) totalWeight += o.weight;
  const float turbulenceGain = totalWeight > 0 ? 510.0f / totalWeight : 0;

  // Which lattice feeds each of red, green, blue, alpha (-1: none).
  int source[4] = {-1, -1, -1, -1};
  const uint32_t rgbMask = opt.channels & 7u;
  if (opt.greyscale) {
    if (rgbMask) source[0] = source[1] = source[2] = 0;
  } else {
    for (int c = 0; c < 3; ++c)
      if (opt.channels & (1u << c)) source[c] = c;
  }
  const bool alphaNoise = (opt.channels & NoiseAlpha) && target.transparent();
  if (alphaNoise) source[3] = 3;

  const bool magnitude = !opt.fractal;
  std::vector<float> acc[4];
  const Lattice* lat[4] = {};
  for (int c = 0; c < 4; ++c) {
    int src = source[c];
    if (src < 0 || (src != c)) continue;  // greyscale green and blue reuse red's noise
    acc[c].assign(w, 0);
    lat[c] = &latticeFor(opt.seed, c);
  }
  const uint32_t base = alphaNoise ? 0 : 0xFF000000u;
  const int shifts[4] = {16, 8, 0, 24};
  for (int y = a.y; y < a.bottom(); ++y) {
    for (int c = 0; c < 4; ++c) {
      if (!lat[c]) continue;
      std::fill(acc[c].begin(), acc[c].end(), 0.0f);
      for (auto& o : oct) addRow(*lat[c], o, y, x0, x1, magnitude, acc[c].data());
      // To bytes: turbulence at twice the magnitude (see above).
      float* v = acc[c].data();
      if (magnitude)
        for (int x = x0; x < x1; ++x) v[x] = std::min(v[x] * turbulenceGain, 255.0f);
      else
        for (int x = x0; x < x1; ++x) v[x] = std::clamp((v[x] + 1.0f) * 127.5f, 0.0f, 255.0f);
    }
    uint32_t* out = target.row(y);
    std::fill(out + x0, out + x1, base);
    for (int c = 0; c < 4; ++c) {
      if (source[c] < 0) continue;
      const float* v = acc[source[c]].data();
      const int sh = shifts[c];
      for (int x = x0; x < x1; ++x) out[x] |= static_cast<uint32_t>(v[x]) << sh;
    }
    if (alphaNoise)
      for (int x = x0; x < x1; ++x) out[x] = premultiply(out[x]);
  }
  target.touch();
}

}  // namespace saltlab
