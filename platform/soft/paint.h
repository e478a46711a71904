// What covered pixels are painted with, and how it is laid over the
// target: one premultiplied colour, a gradient's colour table looked up
// through the inverse of its map, or a picture sampled through its map;
// source over, row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend.h"

namespace saltlab::soft {

constexpr int kGradientTable = 1024;

struct Source {
  enum Kind { Solid, Linear, Radial, Picture } kind = Solid;
  uint32_t solid = 0;  // premultiplied, opacity included
  // Gradients: the colour table (opacity included), the device's pixels to
  // the gradient's space, and its geometry there.
  std::vector<uint32_t> table;
  SpreadMethod spread = SpreadMethod::Pad;
  Matrix inverse;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, radius = 0;
  // Pictures: sampled at the inverse map of each pixel's centre.
  const Image* picture = nullptr;
  bool smooth = false;
  uint32_t constAlpha = 256;  // of 256
};

// The colour as the painter premultiplies it, at `opacity`.
uint32_t premultiplied(Colour64 c, double opacity);
Source solidSource(Colour64 c, double opacity);
// A gradient paint through `toDevice` (the paint's matrix already applied by
// the caller), its stops mixed premultiplied or (`byComponent`) channel by
// channel as SVG mixes them.
Source gradientSource(const Paint& paint, const Matrix& gradientToDevice, double opacity, bool byComponent = false);
Source pictureSource(const Image& img, const Matrix& pictureToDevice, bool smooth, double opacity);

// Lays the source over pixels x .. x + len - 1 of row y of `target`, each at its coverage.
void paintSpan(Image& target, const Source& s, int y, int x, int len, const uint8_t* coverage);
// The same with one coverage for them all.
void paintRun(Image& target, const Source& s, int y, int x, int len, uint32_t coverage);

}  // namespace saltlab::soft
