// Box blur: `quality` passes of a box `blurX` wide across and `blurY` high
// down (fractional widths weigh the outermost pixels in part). Beyond the
// edges everything is transparent.
#pragma once

#include "platform/surface/surface_filter.h"

namespace saltlab {

class BlurFilter : public SurfaceFilter {
 public:
  BlurFilter(double blurX = 4, double blurY = 4, int quality = 1);
  double blurX() const { return bx_; }
  double blurY() const { return by_; }
  int quality() const { return quality_; }
  double padding() const override;

 protected:
  void filterBlock(std::vector<uint32_t>& px, int w, int h, const FilterSpace& space) const override;

 private:
  double bx_, by_;
  int quality_;
};

// Blurs a block of premultiplied pixels in place, widths in pixels.
void boxBlur(std::vector<uint32_t>& px, int w, int h, double blurX, double blurY, int quality);
// The same for one channel (a byte a pixel): each channel of boxBlur's
// pixels is blurred exactly so.
void boxBlurPlane(std::vector<uint8_t>& plane, int w, int h, double blurX, double blurY, int quality);

}  // namespace saltlab
