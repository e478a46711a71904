// A stage's picture kept between frames: each update draws again only the
// parts of the frame where something changed (an object moved, showed, hid,
// changed its look or content, or a surface it shows was drawn on), and says
// which parts those were, so a window presents only them.
#pragma once

#include <cstddef>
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
  // The same without pixels of its own: takes the frame's steps afresh and
  // returns the areas that changed since the last prepare, to be drawn by
  // draw() into pixels that the caller keeps (a window's own). A frame is
  // driven by update() or by prepare(), not by both.
  const std::vector<IntRect>& prepare(const Stage& stage, int width, int height, double scale, Point offset = {});
  // Draws `areas` of the frame as last prepared into the caller's pixels:
  // rows `strideBytes` apart, 0xFFRRGGBB, holding the frame pixels of
  // `holds` (its top left at `pixels`). Any area can be drawn, changed or
  // not, at any time until the stage changes again.
  void draw(uint32_t* pixels, std::ptrdiff_t strideBytes, const IntRect& holds,
            const std::vector<IntRect>& areas) const;
  // The same into a picture (a window's own, wrapped without a copy).
  void draw(Image& target, const IntRect& holds, const std::vector<IntRect>& areas) const;
  // The next update or prepare draws everything.
  void invalidate();

  int width() const;
  int height() const;
  // Rows of width() pixels, 0xFFRRGGBB, the buffer starting on a page
  // (update() only).
  const uint32_t* pixels() const;
  // A copy of the frame (update() only).
  BitmapSurface snapshot() const;
  // What the last update or prepare asked to draw, in pixels (for benchmarks).
  uint64_t drawnPixels() const;

  struct State;

 private:
  std::unique_ptr<State> s_;
};

// Work done at an idle moment so that later frames need not do it: the
// glyphs of the fonts in use rasterised at the scales frames are drawn at.
// Runs for up to `budgetMs` milliseconds; returns whether some remains.
bool renderAhead(double budgetMs);

// Lets every kept picture go (each object's picture and layer, the glyph
// pictures), as a change of scale does: the next frame makes them all
// afresh. For benchmarks of what a resize costs.
void forgetPictures();

// The reference that the renderer's fast ways are checked against (tests
// only): every part of a frame drawn from the background up through every
// step with plain per-pixel loops, and text of every size through the
// toolkit's own drawing.
void setPlainRendering(bool on);

}  // namespace saltlab
