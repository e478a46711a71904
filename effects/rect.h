// A reagent drop: a small rectangle of liquid with a radial gradient,
// brightened by a convolution and a colour matrix. The pages move it.
#pragma once

#include <memory>

#include "effects/effect.h"
#include "platform/surface/color_matrix_filter.h"
#include "platform/surface/convolution_filter.h"
#include "platform/display/display.h"

namespace saltlab {

class rect : public Container, public Effect {
 public:
  rect(double width, double height, uint32_t colour);

  // Lets go of the drop's filters; the drop is not shown again afterwards.
  void destroyrect();
  void destroyEffect() override { destroyrect(); }

  ContainerPtr waterball;
  std::shared_ptr<ConvolutionFilter> conv;
  std::shared_ptr<ColorMatrixFilter> waterlook;
};

}  // namespace saltlab
