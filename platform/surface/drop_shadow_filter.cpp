#include "platform/surface/drop_shadow_filter.h"

#include <cmath>

#include "platform/surface/blur_filter.h"
#include "platform/surface/pixel_ops.h"

namespace saltlab {

DropShadowFilter::DropShadowFilter(DropShadow params) : p_(params) {}

double DropShadowFilter::padding() const {
  if (p_.inner) return 0;
  return std::ceil(std::abs(p_.distance) + std::max(p_.blurX, p_.blurY) / 2 + 1) * std::max(1, p_.quality);
}

void DropShadowFilter::filterBlock(std::vector<uint32_t>& block, int w, int h, const FilterSpace& space) const {
  if (w <= 0 || h <= 0) return;
  const double s = space.scale;
  const double rad = p_.angle * M_PI / 180.0;
  const int ox = static_cast<int>(std::lround(p_.distance * s * std::cos(rad)));
  const int oy = static_cast<int>(std::lround(p_.distance * s * std::sin(rad)));
  const int q = std::max(1, p_.quality);
  // A margin wide enough for the move and the blur, so that the inner
  // shadow's surroundings (fully opaque) reach in from beyond the block.
  const int margin = std::max(std::abs(ox), std::abs(oy)) +
                     static_cast<int>(std::ceil(std::max(p_.blurX, p_.blurY) * s / 2 + 1)) * q + 1;
  const int mw = w + 2 * margin, mh = h + 2 * margin;
  std::vector<uint32_t> mask(static_cast<size_t>(mw) * mh);
  for (int y = 0; y < mh; ++y) {
    for (int x = 0; x < mw; ++x) {
      int sx = x - margin - ox, sy = y - margin - oy;
      uint32_t a = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? block[static_cast<size_t>(sy) * w + sx] >> 24 : 0;
      if (p_.inner) a = 255 - a;
      mask[static_cast<size_t>(y) * mw + x] = a << 24;
    }
  }
  boxBlur(mask, mw, mh, p_.blurX * s, p_.blurY * s, q);

  const uint32_t rgb = p_.colour & 0xFFFFFF;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& d = block[static_cast<size_t>(y) * w + x];
      uint32_t m = mask[static_cast<size_t>(y + margin) * mw + (x + margin)] >> 24;
      int sa = px::clampByte(static_cast<int>(std::lround(std::min(255.0, m * std::max(0.0, p_.strength)) *
                                                          std::clamp(p_.alpha, 0.0, 1.0))));
      uint32_t objA = d >> 24;
      if (p_.inner) {
        uint32_t ga = (static_cast<uint32_t>(sa) * objA + 127) / 255;
        uint32_t glow = premultiply((ga << 24) | rgb);
        d = (p_.knockout || p_.hideObject) ? glow : px::over(glow, d);
      } else {
        uint32_t shadow = premultiply((static_cast<uint32_t>(sa) << 24) | rgb);
        if (p_.knockout) d = px::scale(shadow, 255 - objA);
        else if (p_.hideObject) d = shadow;
        else d = px::over(d, shadow);
      }
    }
  }
}

}  // namespace saltlab
