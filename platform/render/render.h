// Rendering the display tree into pixels.
#pragma once

#include <optional>
#include <string>

#include "platform/display/display.h"
#include "platform/display/stage.h"
#include "platform/surface/surface.h"

namespace saltlab {

// Renders the stage at `scale` output pixels per stage unit into a surface of
// stage size x scale (rounded up), background first.
BitmapSurface renderStage(const Stage& stage, double scale = 1);

// Draws `source` (its subtree, as if it were a root: its own placement is not
// applied) into `target` through `matrix` and `colour`, composited with
// `blend`, optionally limited to `clip` (target pixels) and with smoothing of
// bitmaps. For bitmap-surface effects.
void drawInto(BitmapSurface& target, const DisplayObject& source, const Matrix& matrix = {},
              const ColorTransform& colour = {}, BlendMode blend = BlendMode::Normal,
              const IntRect* clip = nullptr, bool smoothing = false);
// The same with a surface as the source (drawn at one pixel per unit).
void drawInto(BitmapSurface& target, const BitmapSurface& source, const Matrix& matrix = {},
              const ColorTransform& colour = {}, BlendMode blend = BlendMode::Normal,
              const IntRect* clip = nullptr, bool smoothing = false);

// The keyboard focus ring, drawn after the scene at output resolution (see
// focus_ring.cpp): its box in output pixels, for a stage drawn at `scale`
// pixels per unit with its origin at `offset`. None while nothing has focus.
std::optional<IntRect> focusRingBox(const Stage& stage, double scale, Point offset = {});

bool savePng(const BitmapSurface& s, const std::string& path);
// Loads a PNG (tests and tools); an empty 0 x 0 surface on failure.
BitmapSurface loadPng(const std::string& path);

}  // namespace saltlab
