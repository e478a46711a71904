/*
 * Recolours each pixel independently: its channels are unpremultiplied, all four matrix rows read
 * those same values, and the result is premultiplied again.
 */
#include "platform/surface/color_matrix_filter.h"

#include <cmath>

#include "platform/surface/pixel_ops.h"

namespace saltlab {

ColorMatrixFilter::ColorMatrixFilter(std::array<double, 20> matrix) : m_(matrix) {}

void ColorMatrixFilter::filterBlock(std::vector<uint32_t>& block, int, int, const FilterSpace&) const {
  const auto& m = m_;
  for (uint32_t& p : block) {
    uint32_t u = unpremultiply(p);
    double a = u >> 24, r = (u >> 16) & 0xFF, g = (u >> 8) & 0xFF, b = u & 0xFF;
    auto row = [&](int i) {
      double v = m[i] * r + m[i + 1] * g + m[i + 2] * b + m[i + 3] * a + m[i + 4];
      return static_cast<uint32_t>(px::clampByte(static_cast<int>(std::lround(v))));
    };
    // The matrix keeps its alpha row last, but pack takes alpha first, hence row(15) leads.
    p = premultiply(px::pack(row(15), row(0), row(5), row(10)));
  }
}

}  // namespace saltlab
