// The per-pixel loops gain much from vectorising; clang has no such pragma
// (it vectorises at -O2 already).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "platform/surface/convolution_filter.h"

#include <cmath>

#include "platform/surface/pixel_ops.h"

namespace saltlab {

// A zero divisor becomes 1, so filterBlock can divide without a check. The substitute's alpha is
// rounded to a byte: 0.5 gives 128.
ConvolutionFilter::ConvolutionFilter(std::array<double, 9> matrix, double divisor, double bias, bool preserveAlpha,
                                     bool clamp, uint32_t colour, double alpha)
    : m_(matrix),
      divisor_(divisor == 0 ? 1 : divisor),
      bias_(bias),
      preserveAlpha_(preserveAlpha),
      clamp_(clamp),
      substitute_((static_cast<uint32_t>(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5) << 24) | (colour & 0xFFFFFF)) {}

void ConvolutionFilter::filterBlock(std::vector<uint32_t>& block, int w, int h, const FilterSpace&) const {
  if (w <= 0 || h <= 0) return;
  // Unpremultiplied copy with a one-pixel border of edge or substitute pixels.
  const int bw = w + 2, bh = h + 2;
  // The copy keeps the old neighbours readable while block is overwritten, and its border spares
  // the 3 x 3 loop any bounds checks.
  std::vector<uint32_t> u(static_cast<size_t>(bw) * bh);
  for (int y = 0; y < bh; ++y) {
    for (int x = 0; x < bw; ++x) {
      int sx = x - 1, sy = y - 1;
      bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
      uint32_t v;
      if (inside) v = unpremultiply(block[static_cast<size_t>(sy) * w + sx]);
      else if (clamp_) v = unpremultiply(block[static_cast<size_t>(std::clamp(sy, 0, h - 1)) * w + std::clamp(sx, 0, w - 1)]);
      else v = substitute_;
      u[static_cast<size_t>(y) * bw + x] = v;
    }
  }
  double k[9];
  for (int i = 0; i < 9; ++i) k[i] = m_[i] / divisor_;
  // Channels go from blue at shift 0 up to alpha at shift 24, so stopping at three leaves out
  // alpha.
  const int channels = preserveAlpha_ ? 3 : 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The border moves block pixel (x, y) to (x + 1, y + 1) in u, so r0 is the neighbourhood's
      // top left and n[4] the pixel itself.
      const uint32_t* r0 = &u[static_cast<size_t>(y) * bw + x];
      const uint32_t* n[9] = {r0, r0 + 1, r0 + 2, r0 + bw, r0 + bw + 1, r0 + bw + 2, r0 + 2 * bw, r0 + 2 * bw + 1,
                              r0 + 2 * bw + 2};
      uint32_t self = *n[4];
      uint32_t out = preserveAlpha_ ? (self & 0xFF000000u) : 0;
      for (int c = 0; c < channels; ++c) {
        int sh = c * 8;
        double sum = 0;
        for (int i = 0; i < 9; ++i) sum += k[i] * ((*n[i] >> sh) & 0xFF);
        // The tiny addition keeps a sum such as 89.9999999999, meant to be 90, from being floored
        // to 89. Clamping comes before the shift so that no channel runs into the next.
        out |= static_cast<uint32_t>(px::clampByte(static_cast<int>(std::floor(sum + bias_ + 1e-9)))) << sh;
      }
      block[static_cast<size_t>(y) * w + x] = premultiply(out);
    }
  }
}

}  // namespace saltlab
