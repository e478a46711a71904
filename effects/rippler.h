// The ripple simulation: a wave equation on a coarse height field, turned
// into a displacement map that is given to the object it works on. Not shown
// itself.
#pragma once

#include <memory>

#include "effects/effect.h"
#include "platform/clock.h"
#include "platform/surface/convolution_filter.h"
#include "platform/display/display.h"
#include "platform/surface/displacement_filter.h"
#include "platform/surface/surface.h"

namespace saltlab {

class Rippler : public Effect {
 public:
  Rippler(Clock& clock, std::shared_ptr<DisplayObject> source, double strength, double scaleX = 2,
          double scaleY = 2);
  ~Rippler() override;

  // Raises a square of the height field: side `size`, centred on (x, y) in
  // the source's units, to a height given by `alpha`.
  void drawRipple(int x, int y, int size, double alpha);
  SurfacePtr getRippleImage() const { return _defData; }
  // `cover` (the map's size) is laid over the map after every step: where it
  // is opaque mid-grey the source never moves, where clear it ripples.
  void holdStill(SurfacePtr cover);
  void destroy();
  void handleEnterFrame();
  void switchBuffers();
  void destroyEffect() override { destroy(); }

  // The current and previous generations of heights (tests look at them).
  const SurfacePtr& current() const { return _buffer1; }
  const SurfacePtr& previous() const { return _buffer2; }
  bool running() const { return frame_.running(); }

 private:
  std::shared_ptr<DisplayObject> _source;
  SurfacePtr _buffer1, _buffer2;
  SurfacePtr _defData;
  IntRect _fullRect;
  IntRect _drawRect;
  std::shared_ptr<DisplacementFilter> _filter;
  std::shared_ptr<ConvolutionFilter> _expandFilter;
  ColorTransform _colourTransform;
  Matrix _matrix;
  double _scaleInvX, _scaleInvY;
  Point _origin;
  FrameHandler frame_;
  SurfacePtr still_;
  SurfacePtr kept_;  // the previous generation, kept while the next is made
  // The generations' versions when both were last found flat (every height
  // 0): while neither is written, a step would change nothing at all.
  uint64_t flat1_ = 0, flat2_ = 0;
};

}  // namespace saltlab
