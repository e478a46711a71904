// The per-pixel loops gain much from vectorising; clang has no such pragma
// (it vectorises at -O2 already).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "platform/surface/blur_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace saltlab {

namespace {

// Window of a box `width` wide: `r` whole taps on each side of the centre
// and the outermost taps (r + 1) at weight `edge`, both in 1/65536 of the
// whole after division by the width. Rounded down, so that the weights never
// add up to more than 1: every channel stays within 0..255 and at most its
// alpha.
struct Box {
  int r = 0;
  uint32_t full = 65536, edge = 0;
  bool identity() const { return r == 0 && edge == 0; }
};

Box boxFor(double width) {
  Box b;
  if (!(width > 1)) return b;
  width = std::min(width, 255.0);
  b.r = static_cast<int>(std::floor((width - 1) / 2));
  double frac = (width - 1 - 2 * b.r) / 2;
  b.full = static_cast<uint32_t>(65536 / width);
  b.edge = static_cast<uint32_t>(frac * 65536 / width);
  return b;
}

// The pixels are worked on as bytes: every channel alike, four to a pixel.
inline uint8_t weigh(uint32_t whole, uint32_t edges, const Box& b) {
  return static_cast<uint8_t>((whole * b.full + edges * b.edge + 32768) >> 16);
}

// A narrow box over one padded row, its width fixed so that the loop
// vectorises; `S` bytes from one pixel to the next.
template <int R, int S>
void narrowRow(const uint8_t* in, uint8_t* row, int n, const Box& b) {
  constexpr int pad = (R + 1) * S;
  for (int i = 0; i < n; ++i) {
    uint32_t whole = in[i];
    for (int k = 1; k <= R; ++k) whole += uint32_t(in[i - S * k]) + in[i + S * k];
    row[i] = weigh(whole, uint32_t(in[i - pad]) + in[i + pad], b);
  }
}

template <int S>
void narrowRow(int r, const uint8_t* in, uint8_t* row, int n, const Box& b) {
  switch (r) {
    case 0: narrowRow<0, S>(in, row, n, b); break;
    case 1: narrowRow<1, S>(in, row, n, b); break;
    case 2: narrowRow<2, S>(in, row, n, b); break;
    default: narrowRow<3, S>(in, row, n, b); break;
  }
}

// Across each row, through a zero-padded copy of it; `step` bytes a pixel.
void passRows(uint8_t* px, int w, int h, int step, const Box& b) {
  const int pad = (b.r + 1) * step, n = w * step;
  std::vector<uint8_t> line(n + 2 * pad, 0);
  std::vector<uint32_t> prefix;
  uint8_t* in = line.data() + pad;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = px + static_cast<size_t>(y) * n;
    std::copy(row, row + n, in);
    if (b.r <= 3) {
      if (step == 4) narrowRow<4>(b.r, in, row, n, b);
      else narrowRow<1>(b.r, in, row, n, b);
    } else {
      // Wide boxes: sums of runs from running totals.
      prefix.assign(n + 2 * pad + step, 0);
      uint32_t* P = prefix.data() + step;  // P[j] = sum of line[j - step k], k >= 0
      for (int j = 0; j < n + 2 * pad; ++j) P[j] = line[j] + P[j - step];
      for (int i = 0; i < n; ++i) {
        int j = i + pad;
        uint32_t whole = P[j + step * b.r] - P[j - step * b.r - step];
        row[i] = weigh(whole, line[j - pad] + line[j + pad], b);
      }
    }
  }
}

// Down each column, row by row with running column sums.
void passColumns(uint8_t* px, int w, int h, int step, const Box& b) {
  const int n = w * step;
  std::vector<uint32_t> sum(n, 0);
  thread_local std::vector<uint8_t> out;
  out.resize(static_cast<size_t>(n) * h);
  auto rowp = [&](int y) -> const uint8_t* { return (y >= 0 && y < h) ? px + static_cast<size_t>(y) * n : nullptr; };
  for (int y = -b.r; y <= b.r; ++y)
    if (const uint8_t* r = rowp(y))
      for (int i = 0; i < n; ++i) sum[i] += r[i];
  std::vector<uint8_t> zero(n, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* up = rowp(y - b.r - 1);
    const uint8_t* down = rowp(y + b.r + 1);
    const uint8_t* leaving = rowp(y - b.r);
    if (!up) up = zero.data();
    if (!down) down = zero.data();
    if (!leaving) leaving = zero.data();
    uint8_t* o = out.data() + static_cast<size_t>(y) * n;
    uint32_t* s = sum.data();
    for (int i = 0; i < n; ++i) {
      o[i] = weigh(s[i], uint32_t(up[i]) + down[i], b);
      s[i] += uint32_t(down[i]) - leaving[i];
    }
  }
  std::copy(out.begin(), out.begin() + static_cast<size_t>(n) * h, px);
  trimScratch(out);
}

}  // namespace

void boxBlur(std::vector<uint32_t>& px, int w, int h, double blurX, double blurY, int quality) {
  if (w <= 0 || h <= 0) return;
  Box bx = boxFor(blurX), by = boxFor(blurY);
  quality = std::clamp(quality, 0, 15);
  auto* bytes = reinterpret_cast<uint8_t*>(px.data());
  for (int q = 0; q < quality; ++q) {
    if (!bx.identity()) passRows(bytes, w, h, 4, bx);
    if (!by.identity()) passColumns(bytes, w, h, 4, by);
  }
}

void boxBlurPlane(std::vector<uint8_t>& plane, int w, int h, double blurX, double blurY, int quality) {
  if (w <= 0 || h <= 0) return;
  Box bx = boxFor(blurX), by = boxFor(blurY);
  quality = std::clamp(quality, 0, 15);
  for (int q = 0; q < quality; ++q) {
    if (!bx.identity()) passRows(plane.data(), w, h, 1, bx);
    if (!by.identity()) passColumns(plane.data(), w, h, 1, by);
  }
}

BlurFilter::BlurFilter(double blurX, double blurY, int quality) : bx_(blurX), by_(blurY), quality_(quality) {}

double BlurFilter::padding() const { return std::ceil(std::max(bx_, by_) / 2 + 1) * std::max(1, quality_); }

void BlurFilter::filterBlock(std::vector<uint32_t>& px, int w, int h, const FilterSpace& space) const {
  boxBlur(px, w, h, bx_ * space.scale, by_ * space.scale, quality_);
}

}  // namespace saltlab
