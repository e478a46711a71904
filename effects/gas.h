// A rising, wavering plume of one colour, drawn into a 160 x 180 surface:
// each frame adds a dot at (50, 155), lifts everything by 4, blurs it and
// shakes it vertically by drifting noise.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "effects/effect.h"
#include "platform/surface/blur_filter.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/surface/displacement_filter.h"
#include "platform/display/media_display.h"

namespace saltlab {

class gas : public Container, public Effect {
 public:
  gas(Clock& clock, uint32_t colour);
  ~gas() override;

  void newton();
  void remove();
  void destroyEffect() override { remove(); }

  SurfacePtr flame;
  SurfacePtr perlinnoise;
  std::vector<Point> offset;
  ContainerPtr _ball;
  uint32_t _color;
  std::shared_ptr<BitmapView> hold;

  bool running() const { return frame_.running(); }
  // The gas rises no higher than stage height `y` (the top of a frame it
  // stands in): above it, each frame clears what has risen.
  void setCeiling(double y) { ceiling_ = y; }

 private:
  FrameHandler frame_;
  // The source dot as drawn through its colour transform: it never changes,
  // so it is drawn once and laid on each frame.
  SurfacePtr dot_;
  IntRect dotRect_;
  BlurFilter blur_{2, 5, 1};
  std::shared_ptr<DisplacementFilter> shake_;
  // Columns [bandLeft_, bandRight_) hold everything drawn so far; the rest of
  // the picture is clear and stays so under the blur and the vertical shake,
  // so those only run over the band (plus the blur's reach).
  int bandLeft_ = 0, bandRight_ = 0;
  std::optional<double> ceiling_;
  void clearAboveCeiling();
  void shrinkBand();
};

}  // namespace saltlab
