// Drop shadow: the object's alpha, moved by `distance` at `angle` degrees
// (clockwise from the x axis), blurred, strengthened and painted in `colour`
// at `alpha` behind the object. An inner shadow is the shadow of the
// object's surroundings cast inside it. `knockout` leaves the object's own
// area out (outer) or shows the inner shadow alone; `hideObject` shows the
// shadow without the object.
#pragma once

#include "platform/surface/surface_filter.h"

namespace saltlab {

struct DropShadow {
  double distance = 4;
  double angle = 45;
  uint32_t colour = 0;
  double alpha = 1;
  double blurX = 4, blurY = 4;
  double strength = 1;
  int quality = 1;
  bool inner = false, knockout = false, hideObject = false;
};

class DropShadowFilter : public SurfaceFilter {
 public:
  explicit DropShadowFilter(DropShadow params = {});
  const DropShadow& params() const { return p_; }
  double padding() const override;

 protected:
  void filterBlock(std::vector<uint32_t>& px, int w, int h, const FilterSpace& space) const override;

 private:
  DropShadow p_;
};

}  // namespace saltlab
