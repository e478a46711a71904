#include "platform/blur_filter.h"

#include <cmath>

namespace saltlab {

namespace {

// A pixel split into two 64-bit words with a 32-bit lane per channel, so
// that sums and weights of a window are worked out two channels at a time.
inline uint64_t loRB(uint32_t p) { return (p & 0xFFu) | (static_cast<uint64_t>((p >> 16) & 0xFFu) << 32); }
inline uint64_t loAG(uint32_t p) { return ((p >> 8) & 0xFFu) | (static_cast<uint64_t>(p >> 24) << 32); }
inline uint32_t join(uint64_t rb, uint64_t ag) {
  constexpr uint64_t lane = 0xFFFFFFFFull;
  uint32_t b = static_cast<uint32_t>((rb & lane) >> 16), r = static_cast<uint32_t>((rb >> 32) >> 16);
  uint32_t g = static_cast<uint32_t>((ag & lane) >> 16), a = static_cast<uint32_t>((ag >> 32) >> 16);
  b = std::min(b, 255u); r = std::min(r, 255u); g = std::min(g, 255u); a = std::min(a, 255u);
  r = std::min(r, a); g = std::min(g, a); b = std::min(b, a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Window of a box `width` wide: `r` whole taps on each side of the centre
// and the outermost taps (r + 1) at weight `edge`, both in 1/65536 of the
// whole after division by the width.
struct Box {
  int r = 0;
  uint64_t full = 65536, edge = 0;
  bool identity() const { return r == 0 && edge == 0; }
};

Box boxFor(double width) {
  Box b;
  if (!(width > 1)) return b;
  width = std::min(width, 255.0);
  b.r = static_cast<int>(std::floor((width - 1) / 2));
  double frac = (width - 1 - 2 * b.r) / 2;
  b.full = static_cast<uint64_t>(std::lround(65536 / width));
  b.edge = static_cast<uint64_t>(std::lround(frac * 65536 / width));
  return b;
}

// One pass along a line of n pixels read and written with `stride`.
void passLine(const uint32_t* in, uint32_t* out, int n, int stride, const Box& b, uint64_t* rb, uint64_t* ag) {
  for (int i = 0; i < n; ++i) {
    uint32_t p = in[static_cast<size_t>(i) * stride];
    rb[i] = loRB(p);
    ag[i] = loAG(p);
  }
  auto at = [&](const uint64_t* v, int i) -> uint64_t { return (i >= 0 && i < n) ? v[i] : 0; };
  uint64_t sRB = 0, sAG = 0;
  for (int i = -b.r; i <= b.r; ++i) {
    sRB += at(rb, i);
    sAG += at(ag, i);
  }
  for (int i = 0; i < n; ++i) {
    uint64_t eRB = at(rb, i - b.r - 1) + at(rb, i + b.r + 1);
    uint64_t eAG = at(ag, i - b.r - 1) + at(ag, i + b.r + 1);
    out[static_cast<size_t>(i) * stride] =
        join(sRB * b.full + eRB * b.edge + 0x0000800000008000ull, sAG * b.full + eAG * b.edge + 0x0000800000008000ull);
    sRB += at(rb, i + b.r + 1) - at(rb, i - b.r);
    sAG += at(ag, i + b.r + 1) - at(ag, i - b.r);
  }
}

// Vertical pass row by row with running column sums.
void passColumns(std::vector<uint32_t>& px, int w, int h, const Box& b) {
  std::vector<uint64_t> sRB(w, 0), sAG(w, 0);
  std::vector<uint32_t> out(px.size());
  auto rowp = [&](int y) -> const uint32_t* { return (y >= 0 && y < h) ? px.data() + static_cast<size_t>(y) * w : nullptr; };
  for (int y = -b.r; y <= b.r; ++y)
    if (auto* r = rowp(y))
      for (int x = 0; x < w; ++x) { sRB[x] += loRB(r[x]); sAG[x] += loAG(r[x]); }
  for (int y = 0; y < h; ++y) {
    const uint32_t* up = rowp(y - b.r - 1);
    const uint32_t* down = rowp(y + b.r + 1);
    const uint32_t* leaving = rowp(y - b.r);
    uint32_t* o = out.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      uint64_t eRB = 0, eAG = 0;
      if (b.edge) {
        if (up) { eRB += loRB(up[x]); eAG += loAG(up[x]); }
        if (down) { eRB += loRB(down[x]); eAG += loAG(down[x]); }
      }
      o[x] = join(sRB[x] * b.full + eRB * b.edge + 0x0000800000008000ull,
                  sAG[x] * b.full + eAG * b.edge + 0x0000800000008000ull);
      if (down) { sRB[x] += loRB(down[x]); sAG[x] += loAG(down[x]); }
      if (leaving) { sRB[x] -= loRB(leaving[x]); sAG[x] -= loAG(leaving[x]); }
    }
  }
  px.swap(out);
}

}  // namespace

void boxBlur(std::vector<uint32_t>& px, int w, int h, double blurX, double blurY, int quality) {
  if (w <= 0 || h <= 0) return;
  Box bx = boxFor(blurX), by = boxFor(blurY);
  quality = std::clamp(quality, 0, 15);
  std::vector<uint64_t> rb(std::max(w, h)), ag(std::max(w, h));
  for (int q = 0; q < quality; ++q) {
    if (!bx.identity())
      for (int y = 0; y < h; ++y) {
        uint32_t* row = px.data() + static_cast<size_t>(y) * w;
        passLine(row, row, w, 1, bx, rb.data(), ag.data());
      }
    if (!by.identity()) passColumns(px, w, h, by);
  }
}

BlurFilter::BlurFilter(double blurX, double blurY, int quality) : bx_(blurX), by_(blurY), quality_(quality) {}

double BlurFilter::padding() const { return std::ceil(std::max(bx_, by_) / 2 + 1) * std::max(1, quality_); }

void BlurFilter::filterBlock(std::vector<uint32_t>& px, int w, int h, const FilterSpace& space) const {
  boxBlur(px, w, h, bx_ * space.scale, by_ * space.scale, quality_);
}

}  // namespace saltlab
