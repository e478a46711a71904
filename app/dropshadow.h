// A drop-shadow filter: a blurred, offset copy of an object's outline in one
// colour, outside the object or (inner) along the inside of its edges, with
// the object itself kept, knocked out or hidden.
#pragma once

#include <cstdint>

#include "platform/filter.h"

namespace saltlab {

struct DropShadow {
  double distance = 4;
  double angle = 45;  // degrees, clockwise from the x axis
  uint32_t color = 0x000000;
  double alpha = 1;
  double blurX = 4, blurY = 4;
  double strength = 1;
  int quality = 1;  // box-blur passes
  bool inner = false;
  bool knockout = false;
  bool hideObject = false;
};

class DropShadowFilter : public Filter {
 public:
  explicit DropShadowFilter(const DropShadow& s) : s_(s) {}
  const DropShadow& settings() const { return s_; }
  void applyToLayer(BitmapSurface& layer, const FilterSpace& space) const override;
  double padding() const override;

 private:
  DropShadow s_;
};

}  // namespace saltlab
