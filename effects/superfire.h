// A burner flame: an ellipse with a radial gradient whose tip flickers by a
// displacement map of drifting noise, calmed towards the bottom by a mask.
#pragma once

#include <memory>
#include <vector>

#include "effects/effect.h"
#include "platform/clock.h"
#include "platform/display/display.h"

namespace saltlab {

class superfire : public Container, public Effect {
 public:
  superfire(Clock& clock, double x = 0, double y = 0, double width = 30, double height = 90);
  ~superfire() override;

  void loop();
  void clearfire();
  void destroyEffect() override { clearfire(); }

  double phaseRateX = 0, phaseRateY = 0;
  double fireW, fireH;
  uint32_t fireColerIn = 0xFFCC00;
  uint32_t fireColerOut = 0xE22D09;
  ContainerPtr ball;
  SurfacePtr gradientImage;
  SurfacePtr displaceImage;
  double focalPointRatio = 0.6;
  static constexpr int margin = 10;
  int rdm = 0;
  std::vector<Point> offsets;
  int seed;

  bool running() const { return frame_.running(); }

 private:
  FrameHandler frame_;
  Point mapOrigin_;  // the top left of the shape's box, where the map lies
};

}  // namespace saltlab
