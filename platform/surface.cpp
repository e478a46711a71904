/*
 * Stores pixels as premultiplied ARGB while callers give and get single colours unpremultiplied.
 * Writes are clipped to the surface, forced to full alpha when it is opaque, premultiplied and
 * followed by touch(); reads undo the premultiplication.
 */
#include "platform/surface.h"

#include <algorithm>

namespace saltlab {

IntRect IntRect::intersected(const IntRect& o) const {
  int l = std::max(x, o.x), t = std::max(y, o.y);
  int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
  // Rectangles that only share an edge do not overlap: x 0..4 and 4..8 give l = r = 4.
  if (r <= l || b <= t) return {};
  return {l, t, r - l, b - t};
}

uint32_t premultiply(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
  auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
  return (a << 24) | (mul((c >> 16) & 0xFF) << 16) | (mul((c >> 8) & 0xFF) << 8) | mul(c & 0xFF);
}

uint32_t unpremultiply(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  // The cap keeps a channel larger than its alpha from spilling into its neighbour: 200 at alpha
  // 100 would give 510.
  auto div = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return (a << 24) | (div((c >> 16) & 0xFF) << 16) | (div((c >> 8) & 0xFF) << 8) | div(c & 0xFF);
}

BitmapSurface::BitmapSurface(int width, int height, bool transparent, uint32_t fill)
    : width_(std::max(0, width)), height_(std::max(0, height)), transparent_(transparent) {
  if (!transparent_) fill |= 0xFF000000;
  pixels_.assign(static_cast<size_t>(width_) * height_, premultiply(fill));
}

void BitmapSurface::dispose() {
  disposed_ = true;
  width_ = height_ = 0;
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<uint32_t>().swap(pixels_);
  touch();
}

uint32_t BitmapSurface::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return unpremultiply(pixels_[static_cast<size_t>(y) * width_ + x]);
}

void BitmapSurface::setPixel32(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!transparent_) argb |= 0xFF000000;
  pixels_[static_cast<size_t>(y) * width_ + x] = premultiply(argb);
  touch();
}

void BitmapSurface::fillRect(const IntRect& r, uint32_t argb) {
  IntRect c = r.intersected(rect());
  if (c.empty()) return;
  if (!transparent_) argb |= 0xFF000000;
  uint32_t p = premultiply(argb);
  for (int y = c.y; y < c.bottom(); ++y) std::fill(row(y) + c.x, row(y) + c.right(), p);
  touch();
}

}  // namespace saltlab
