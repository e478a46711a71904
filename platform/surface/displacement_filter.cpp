// The per-pixel loops gain much from vectorising; clang has no such pragma
// (it vectorises at -O2 already).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "platform/surface/displacement_filter.h"
#include "platform/vectorised.h"

#include <cmath>
#include <cstring>

namespace saltlab {

namespace {

int shiftOf(Channel c) {
  switch (c) {
    case Channel::Red: return 16;
    case Channel::Green: return 8;
    case Channel::Blue: return 0;
    default: return 24;
  }
}

// Whole-pixel shifts of a block row from its two map rows interpolated
// across (a, b) and its weight between them (fy).
SALTLAB_CLONED void shiftsOfRow(const double* a, const double* b, double fy,
                                                                   double k, int* out, int n) {
  for (int x = 0; x < n; ++x) out[x] = static_cast<int>(std::floor((a[x] * (1 - fy) + b[x] * fy - 128) * k + 0.5));
}

int wrapInto(int v, int lo, int hi) {
  int n = hi - lo;
  int r = (v - lo) % n;
  return lo + (r < 0 ? r + n : r);
}

}  // namespace

DisplacementFilter::DisplacementFilter(SurfacePtr map, Point mapOrigin, Channel xChannel, Channel yChannel,
                                       double scaleX, double scaleY, DisplacementMode mode, uint32_t colour,
                                       double alpha)
    : map_(std::move(map)),
      origin_(mapOrigin),
      xChannel_(xChannel),
      yChannel_(yChannel),
      scaleX_(scaleX),
      scaleY_(scaleY),
      mode_(mode),
      colour_(colour),
      alpha_(alpha) {}

namespace {

// The pixels a block is read from while it is written (kept between calls:
// frame steps filter the same sizes every time).
std::vector<uint32_t>& sourceScratch() {
  thread_local std::vector<uint32_t> src;
  return src;
}

}  // namespace

void DisplacementFilter::filterBlock(std::vector<uint32_t>& block, int w, int h, const FilterSpace& space) const {
  std::vector<uint32_t>& src = sourceScratch();
  src.assign(block.begin(), block.end());
  displace(src.data(), block.data(), w, h, space);
  trimScratch(src);
}

// Block pixel (x, y) covers the point origin + (x + 0.5) / scale of the
// space the map origin is given in. `out` holds the same pixels as `src`;
// those that move are written.
void DisplacementFilter::displace(const uint32_t* src, uint32_t* out0, int w, int h, const FilterSpace& space) const {
  if (!map_ || map_->disposed() || map_->width() == 0 || map_->height() == 0 || w <= 0 || h <= 0) return;
  const BitmapSurface& map = *map_;
  const double s = space.scale;
  // Map pixel of each column and row (-1: outside the map).
  std::vector<int> mx(w), my(h);
  auto mapIndex = [](double u, int size) {
    int m = static_cast<int>(std::floor(u));
    return (m >= 0 && m < size) ? m : -1;
  };
  for (int x = 0; x < w; ++x) mx[x] = mapIndex(space.origin.x + (x + 0.5) / s - origin_.x, map.width());
  for (int y = 0; y < h; ++y) my[y] = mapIndex(space.origin.y + (y + 0.5) / s - origin_.y, map.height());
  // The area that positions wrap or clamp to: the map's extent in the block.
  auto edge = [s](double v) { return static_cast<int>(std::lround(v * s)); };
  int ax0 = std::clamp(edge(origin_.x - space.origin.x), 0, w);
  int ax1 = std::clamp(edge(origin_.x + map.width() - space.origin.x), 0, w);
  int ay0 = std::clamp(edge(origin_.y - space.origin.y), 0, h);
  int ay1 = std::clamp(edge(origin_.y + map.height() - space.origin.y), 0, h);
  if (ax1 <= ax0 || ay1 <= ay0) return;

  int dxTable[256], dyTable[256];
  for (int c = 0; c < 256; ++c) {
    dxTable[c] = static_cast<int>(std::floor((c - 128) * scaleX_ * s / 256.0 + 0.5));
    dyTable[c] = static_cast<int>(std::floor((c - 128) * scaleY_ * s / 256.0 + 0.5));
  }
  const int xs = shiftOf(xChannel_), ys = shiftOf(yChannel_);
  const uint32_t substitute =
      premultiply((static_cast<uint32_t>(std::clamp(alpha_, 0.0, 1.0) * 255 + 0.5) << 24) | (colour_ & 0xFFFFFF));

  auto channel = [](uint32_t mp, int sh) {
    if ((mp >> 24) != 255) mp = unpremultiply(mp);
    return static_cast<int>((mp >> sh) & 0xFF);
  };
  auto place = [&](int x, int y, int sx, int sy, uint32_t* out) {
    if (sx < ax0 || sx >= ax1 || sy < ay0 || sy >= ay1) {
      switch (mode_) {
        case DisplacementMode::Wrap:
          sx = wrapInto(sx, ax0, ax1);
          sy = wrapInto(sy, ay0, ay1);
          break;
        case DisplacementMode::Clamp:
          sx = std::clamp(sx, ax0, ax1 - 1);
          sy = std::clamp(sy, ay0, ay1 - 1);
          break;
        case DisplacementMode::Ignore:
          sx = x;
          sy = y;
          break;
        case DisplacementMode::Colour:
          out[x] = substitute;
          return;
      }
    }
    out[x] = src[static_cast<size_t>(sy) * w + sx];
  };

  if (s == 1) {
    // One pixel per map pixel: the map is read as it is.
    for (int y = 0; y < h; ++y) {
      if (my[y] < 0) continue;
      const uint32_t* mrow = map.row(my[y]);
      uint32_t* out = out0 + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        if (mx[x] < 0) continue;
        uint32_t mp = mrow[mx[x]];
        place(x, y, x + dxTable[channel(mp, xs)], y + dyTable[channel(mp, ys)], out);
      }
    }
    return;
  }
  // Finer than the map: the map is interpolated between its pixels, so that
  // the picture bends smoothly instead of moving in blocks.
  struct Tap {
    int i0, i1;
    double f;
  };
  auto taps = [&](int n, double origin, double mapOrigin, int size) {
    std::vector<Tap> t(n);
    for (int i = 0; i < n; ++i) {
      double u = std::clamp(origin + (i + 0.5) / s - mapOrigin - 0.5, 0.0, double(size - 1));
      int i0 = static_cast<int>(u);
      t[i] = {i0, std::min(i0 + 1, size - 1), u - i0};
    }
    return t;
  };
  const auto tx = taps(w, space.origin.x, origin_.x, map.width());
  const auto ty = taps(h, space.origin.y, origin_.y, map.height());
  const double kx = scaleX_ * s / 256.0, ky = scaleY_ * s / 256.0;
  // Each map row interpolated across at every block column, once: block
  // rows between the same two map rows share them. (The sums are the same
  // as interpolating pixel by pixel, in the same order.)
  const int mh = map.height();
  const bool sameChannel = xs == ys;
  thread_local std::vector<double> hx, hy;
  thread_local std::vector<char> done;
  hx.resize(static_cast<size_t>(mh) * w);
  hy.resize(sameChannel ? 0 : hx.size());
  done.assign(mh, 0);
  auto across = [&](int row) {
    if (done[row]) return;
    done[row] = 1;
    const uint32_t* r = map.row(row);
    double* ox = hx.data() + static_cast<size_t>(row) * w;
    double* oy = sameChannel ? nullptr : hy.data() + static_cast<size_t>(row) * w;
    for (int x = 0; x < w; ++x) {
      const Tap& t = tx[x];
      ox[x] = channel(r[t.i0], xs) * (1 - t.f) + channel(r[t.i1], xs) * t.f;
      if (oy) oy[x] = channel(r[t.i0], ys) * (1 - t.f) + channel(r[t.i1], ys) * t.f;
    }
  };
  thread_local std::vector<int> shiftX, shiftY;
  shiftX.resize(w);
  shiftY.resize(w);
  for (int y = 0; y < h; ++y) {
    if (my[y] < 0) continue;
    const int i0 = ty[y].i0, i1 = ty[y].i1;
    across(i0);
    across(i1);
    const double fy = ty[y].f;
    const double* x0 = hx.data() + static_cast<size_t>(i0) * w;
    const double* x1 = hx.data() + static_cast<size_t>(i1) * w;
    shiftsOfRow(x0, x1, fy, kx, shiftX.data(), w);
    const int* down = shiftY.data();
    if (sameChannel && ky == kx) {
      down = shiftX.data();  // one channel at one strength: the same shifts
    } else if (sameChannel) {
      shiftsOfRow(x0, x1, fy, ky, shiftY.data(), w);
    } else {
      shiftsOfRow(hy.data() + static_cast<size_t>(i0) * w, hy.data() + static_cast<size_t>(i1) * w, fy, ky,
                  shiftY.data(), w);
    }
    uint32_t* out = out0 + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x)
      if (mx[x] >= 0) place(x, y, x + shiftX[x], y + down[x], out);
  }
}

void DisplacementFilter::applySurface(const BitmapSurface& source, const IntRect& rect, BitmapSurface& target,
                                      int dx, int dy) const {
  IntRect r = rect.intersected(source.rect());
  if (r.empty()) return;
  thread_local std::vector<uint32_t> block;
  copyBlockInto(source, r, block);
  // The map is placed at the filtered rectangle's top left.
  filterBlock(block, r.width, r.height, FilterSpace{1, {double(r.x - rect.x), double(r.y - rect.y)}});
  storeBlock(block, r.width, r.height, target, dx + (r.x - rect.x), dy + (r.y - rect.y));
  trimScratch(block);
}

void DisplacementFilter::applyToLayer(BitmapSurface& layer, const FilterSpace& space) const {
  // Read from a copy and written in place: one copy of the layer, not a copy
  // out, a copy to read from and a copy back.
  if (layer.width() == 0 || layer.height() == 0) return;
  std::vector<uint32_t>& src = sourceScratch();
  copyBlockInto(layer, layer.rect(), src);
  displace(src.data(), layer.data(), layer.width(), layer.height(), space);
  layer.touch();
  trimScratch(src);
}

double DisplacementFilter::padding() const { return std::max(std::abs(scaleX_), std::abs(scaleY_)) / 2; }

Rect DisplacementFilter::reach(const Rect& drawn) const {
  if (!map_ || drawn.empty()) return drawn;
  Rect onMap = Rect{origin_.x, origin_.y, double(map_->width()), double(map_->height())}.intersected(
      drawn.adjusted(padding()));
  return drawn.united(onMap);
}

}  // namespace saltlab

namespace saltlab {

uint64_t DisplacementFilter::fingerprint() const {
  uint64_t h = Filter::fingerprint() * 1099511628211ull;
  return h ^ (map_ ? map_->version() : 0);
}

}  // namespace saltlab
