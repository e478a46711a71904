/*
 * Runs a filter that works in place on a plain block of pixels against whole surfaces. Both entry
 * points copy the pixels out, hand the copy to the subclass's filterBlock, write the result back
 * and touch the surface. Nothing is written until the copy is filtered, so one surface can be both
 * source and target.
 */
#include "platform/surface/surface_filter.h"

#include <cstring>

namespace saltlab {

std::vector<uint32_t> copyBlock(const BitmapSurface& s, const IntRect& rect) {
  std::vector<uint32_t> px;
  copyBlockInto(s, rect, px);
  return px;
}

void copyBlockInto(const BitmapSurface& s, const IntRect& rect, std::vector<uint32_t>& px) {
  // Rows are packed at the cut width, so a caller that indexes px has to cut the rectangle in the
  // same way.
  IntRect r = rect.intersected(s.rect());
  px.resize(static_cast<size_t>(std::max(0, r.width)) * std::max(0, r.height));
  for (int y = 0; y < r.height; ++y)
    std::memcpy(px.data() + static_cast<size_t>(y) * r.width, s.row(r.y + y) + r.x, r.width * 4u);
}

void storeBlock(const std::vector<uint32_t>& px, int w, int h, BitmapSurface& target, int dx, int dy) {
  IntRect d = IntRect{dx, dy, w, h}.intersected(target.rect());
  if (d.empty()) return;
  const bool opaque = !target.transparent();
  for (int y = d.y; y < d.bottom(); ++y) {
    const uint32_t* s = px.data() + static_cast<size_t>(y - dy) * w + (d.x - dx);
    uint32_t* t = target.row(y) + d.x;
    if (opaque) {
      for (int x = 0; x < d.width; ++x) t[x] = s[x] | 0xFF000000u;
    } else {
      std::memcpy(t, s, d.width * 4u);
    }
  }
  target.touch();
}

void SurfaceFilter::applySurface(const BitmapSurface& source, const IntRect& rect, BitmapSurface& target, int dx,
                                 int dy) const {
  IntRect r = rect.intersected(source.rect());
  if (r.empty()) return;
  // Scratch kept between calls: frame steps filter the same sizes every time.
  thread_local std::vector<uint32_t> px;
  copyBlockInto(source, r, px);
  filterBlock(px, r.width, r.height, FilterSpace{1, {double(r.x), double(r.y)}});
  // What was cut off at the left and top moves the destination too: a rect starting at x = -3 with
  // dx = 10 is cut to start at 0 and lands at 13.
  storeBlock(px, r.width, r.height, target, dx + (r.x - rect.x), dy + (r.y - rect.y));
  trimScratch(px);
}

void SurfaceFilter::applyToLayer(BitmapSurface& layer, const FilterSpace& space) const {
  if (layer.width() == 0 || layer.height() == 0) return;
  thread_local std::vector<uint32_t> px;
  copyBlockInto(layer, layer.rect(), px);
  filterBlock(px, layer.width(), layer.height(), space);
  std::memcpy(layer.data(), px.data(), px.size() * 4);
  layer.touch();
  trimScratch(px);
}

}  // namespace saltlab
