/*
 * Blurs an object's alpha into a one-colour shadow and composites it back into the same layer.
 * Each call copies the layer's alpha twice: one copy stays sharp to cut and stack the shadow, the
 * other is shifted, inverted for an inner shadow, then blurred by alternating row and column
 * passes. Pixels are overwritten only in the last loop, so everything before it still reads the
 * untouched object.
 */
#include "app/dropshadow.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace saltlab {

namespace {

// One box-blur pass of `radius` cells along rows or columns; cells beyond
// the edge count as `outside`.
void boxBlur(std::vector<float>& a, int w, int h, int radius, bool alongRows, float outside) {
  if (radius <= 0) return;
  int n = alongRows ? w : h, lines = alongRows ? h : w;
  std::vector<float> line(n), out(n);
  float span = 2.0f * radius + 1;
  for (int l = 0; l < lines; ++l) {
    for (int i = 0; i < n; ++i) line[i] = alongRows ? a[l * w + i] : a[i * w + l];
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? line[i] : outside;
    // A running sum makes the cost independent of the radius. With radius 2, stepping from i = 4
    // to 5 adds cell 7 and drops cell 2.
    for (int i = 0; i < n; ++i) {
      out[i] = sum / span;
      int add = i + radius + 1, drop = i - radius;
      sum += (add < n ? line[add] : outside) - (drop >= 0 ? line[drop] : outside);
    }
    for (int i = 0; i < n; ++i) (alongRows ? a[l * w + i] : a[i * w + l]) = out[i];
  }
}

}  // namespace

double DropShadowFilter::padding() const {
  // An inner shadow is multiplied by the outline's alpha, so it needs no extra room.
  if (s_.inner) return 0;
  return std::abs(s_.distance) + std::max(s_.blurX, s_.blurY);
}

void DropShadowFilter::applyToLayer(BitmapSurface& layer, const FilterSpace& space) const {
  const int w = layer.width(), h = layer.height();
  if (w <= 0 || h <= 0) return;
  std::vector<float> objAlpha(static_cast<size_t>(w) * h), mask(objAlpha.size());
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = layer.row(y);
    for (int x = 0; x < w; ++x) objAlpha[y * w + x] = ((row[x] >> 24) & 0xFF) / 255.0f;
  }
  // The shadow's source: the outline itself, or (inner) what lies outside it.
  const double rad = s_.angle * std::numbers::pi / 180;
  // Rows run downwards, so a positive angle turns clockwise: distance 4 at 45 degrees and scale 1
  // gives 2.83, rounded to 3 cells right and 3 down.
  const int dx = static_cast<int>(std::lround(std::cos(rad) * s_.distance * space.scale));
  const int dy = static_cast<int>(std::lround(std::sin(rad) * s_.distance * space.scale));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = x - dx, sy = y - dy;
      float a = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? objAlpha[sy * w + sx] : 0;
      mask[y * w + x] = s_.inner ? 1 - a : a;
    }
  // The blur setting is about the full window, the radius half of it: 4 at scale 1 gives radius 2,
  // a window of 5 cells.
  const int rx = static_cast<int>(std::lround(s_.blurX * space.scale / 2));
  const int ry = static_cast<int>(std::lround(s_.blurY * space.scale / 2));
  for (int q = 0; q < std::max(1, s_.quality); ++q) {
    // Beyond the layer there is nothing drawn: no outline, so (inner) all shadow.
    float outside = s_.inner ? 1.0f : 0.0f;
    boxBlur(mask, w, h, rx, true, outside);
    boxBlur(mask, w, h, ry, false, outside);
  }
  const float r = ((s_.color >> 16) & 0xFF) / 255.0f, g = ((s_.color >> 8) & 0xFF) / 255.0f,
              b = (s_.color & 0xFF) / 255.0f;
  const bool keepObject = !s_.knockout && !s_.hideObject;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = layer.row(y);
    for (int x = 0; x < w; ++x) {
      float oa = objAlpha[y * w + x];
      // Strength is capped before alpha applies, so alpha stays the ceiling. With strength 4, a
      // mask of 0.5 becomes 2, is cut to 1, and alpha 0.6 leaves 0.6.
      float sa = std::min(1.0f, mask[y * w + x] * static_cast<float>(s_.strength)) * static_cast<float>(s_.alpha);
      if (s_.inner) sa *= oa;  // the shadow stays inside the outline
      else if (s_.knockout) sa *= 1 - oa;
      // These channels are taken as already multiplied by the pixel's alpha, which is why the
      // blends below never multiply them by `oa`.
      float pr = ((row[x] >> 16) & 0xFF) / 255.0f, pg = ((row[x] >> 8) & 0xFF) / 255.0f,
            pb = (row[x] & 0xFF) / 255.0f;
      float outA, outR, outG, outB;  // premultiplied
      if (!keepObject) {
        outA = sa, outR = r * sa, outG = g * sa, outB = b * sa;
      } else if (s_.inner) {  // shadow over the object
        outA = sa + oa * (1 - sa);
        outR = r * sa + pr * (1 - sa), outG = g * sa + pg * (1 - sa), outB = b * sa + pb * (1 - sa);
      } else {  // object over the shadow
        outA = oa + sa * (1 - oa);
        outR = pr + r * sa * (1 - oa), outG = pg + g * sa * (1 - oa), outB = pb + b * sa * (1 - oa);
      }
      auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      row[x] = (c(outA) << 24) | (c(outR) << 16) | (c(outG) << 8) | c(outB);
    }
  }
  layer.touch();
}

}  // namespace saltlab
