// A rippling liquid: a snapshot of a picture shown multiplied onto what
// lies beneath, with little waves from random drops and from the pointer.
#pragma once

#include <memory>

#include "effects/effect.h"
#include "effects/rippler.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/display/media_display.h"

namespace saltlab {

class Ripple : public Container, public Effect {
 public:
  // Shows the part of `picture` from (0, 0) to (width, height) of its own space.
  Ripple(Clock& clock, const DisplayObject& picture, double width, double height);
  ~Ripple() override;

  // Keeps the liquid within `shape` (drawn in the picture's space): outside
  // it the picture shows nothing (white, under the multiply) and the surface
  // never moves, so no ripple carries the liquid past the shape's edge.
  void keepWithin(const DisplayObject& shape);
  // Whether random drops keep falling on the surface (they do unless told);
  // without them only the pointer stirs it, and it settles when left alone.
  void setRain(bool rain) { rain_ = rain; }

  void onTimerTriggered();
  void destory();
  void destroyEffect() override { destory(); }

  SurfacePtr rippleBitmap;
  std::shared_ptr<BitmapView> rippleTarget;
  std::unique_ptr<Rippler> myRippler;

  bool running() const { return frame_.running(); }

 private:
  FrameHandler frame_;
  bool rain_ = true;
};

}  // namespace saltlab
