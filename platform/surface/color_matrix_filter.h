// 4 x 5 colour matrix on unpremultiplied colour: rows red, green, blue,
// alpha; columns the red, green, blue and alpha multipliers and an added
// offset (0..255 scale). Results are held to 0..255.
#pragma once

#include <array>

#include "platform/surface/surface_filter.h"

namespace saltlab {

class ColorMatrixFilter : public SurfaceFilter {
 public:
  explicit ColorMatrixFilter(std::array<double, 20> matrix);
  const std::array<double, 20>& matrix() const { return m_; }

 protected:
  void filterBlock(std::vector<uint32_t>& px, int w, int h, const FilterSpace& space) const override;

 private:
  std::array<double, 20> m_;
};

}  // namespace saltlab
