// A stage's picture kept between frames: each update draws again only the
// parts of the frame where something changed (an object moved, showed, hid,
// changed its look or content, or a surface it shows was drawn on), and says
// which parts those were, so a window presents only them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/stage.h"
#include "platform/surface/surface.h"

namespace saltlab {

class StageFrame {
 public:
  StageFrame();
  ~StageFrame();
  StageFrame(const StageFrame&) = delete;
  StageFrame& operator=(const StageFrame&) = delete;

  // Brings the frame (width x height pixels) up to date with `stage` drawn at
  // `scale` pixels per unit with its origin at `offset` pixels. Returns the
  // areas drawn again (frame pixels, none overlapping another); empty when
  // nothing changed. A new size, scale, offset or background redraws all.
  const std::vector<IntRect>& update(const Stage& stage, int width, int height, double scale, Point offset = {});
  // The next update draws everything.
  void invalidate();

  int width() const;
  int height() const;
  // Rows of width() pixels, 0xFFRRGGBB, the buffer starting on a page.
  const uint32_t* pixels() const;
  // A copy of the frame.
  BitmapSurface snapshot() const;
  // What the last update drew, in pixels (for benchmarks).
  uint64_t drawnPixels() const;

  struct State;

 private:
  std::unique_ptr<State> s_;
};

}  // namespace saltlab
