// Fractal gradient noise into a surface. Each octave doubles the frequency
// and halves the weight of the one before; `baseX`, `baseY` are the first
// octave's feature size in pixels. Fractal noise centres the values on mid
// grey; turbulence sums their magnitudes (dark creases on bright, also
// averaging about mid grey). Same
// inputs give the same pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/surface/surface.h"

namespace saltlab {

// Channel selection bits (as for the displacement map's channels).
enum NoiseChannels : uint32_t { NoiseRed = 1, NoiseGreen = 2, NoiseBlue = 4, NoiseAlpha = 8 };

struct NoiseOptions {
  double baseX = 16, baseY = 16;
  int octaves = 1;
  int seed = 0;
  // Makes the pattern tile across the surface's width and height.
  bool stitch = false;
  bool fractal = true;  // false: turbulence
  uint32_t channels = NoiseRed | NoiseGreen | NoiseBlue;
  // One noise for red, green and blue alike.
  bool greyscale = false;
  // Octave i is moved by offsets[i] pixels (missing ones are (0, 0)).
  std::vector<Point> offsets;
};

// Fills the whole surface. Channels not chosen are 0; alpha is opaque
// unless chosen.
void perlinNoise(BitmapSurface& target, const NoiseOptions& options);
// Only `area` of the surface, each pixel as a whole fill gives it; the rest
// is left as it is (for a map of which only a part is read).
void perlinNoise(BitmapSurface& target, const NoiseOptions& options, const IntRect& area);

}  // namespace saltlab
