// 3 x 3 convolution: each channel becomes the weighted sum of the pixel's
// neighbourhood (row by row, top left first) divided by `divisor`, plus
// `bias`, rounded down and held to 0..255. Works on unpremultiplied colour;
// with `preserveAlpha` each pixel keeps its alpha. Beyond the edges the edge
// pixels repeat (`clamp`), or the substitute colour is read.
#pragma once

#include <array>

#include "platform/surface/surface_filter.h"

namespace saltlab {

class ConvolutionFilter : public SurfaceFilter {
 public:
  ConvolutionFilter(std::array<double, 9> matrix, double divisor = 1, double bias = 0, bool preserveAlpha = true,
                    bool clamp = true, uint32_t colour = 0, double alpha = 0);
  const std::array<double, 9>& matrix() const { return m_; }
  double divisor() const { return divisor_; }
  double padding() const override { return 0; }

 protected:
  void filterBlock(std::vector<uint32_t>& px, int w, int h, const FilterSpace& space) const override;

 private:
  std::array<double, 9> m_;
  double divisor_, bias_;
  bool preserveAlpha_, clamp_;
  uint32_t substitute_;  // unpremultiplied ARGB
};

}  // namespace saltlab
