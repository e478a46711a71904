/*
 * Builds a shadow from the block's alpha alone. The alpha, inverted for an inner shadow, is
 * written at an offset into a wider byte mask, blurred there, and turned into shadow pixels
 * through two tables. The block is rewritten only after the mask is finished, so the merge still
 * reads the object's original alpha.
 */
#include "platform/surface/drop_shadow_filter.h"

#include <cmath>

#include "platform/surface/blur_filter.h"
#include "platform/surface/pixel_ops.h"

namespace saltlab {

DropShadowFilter::DropShadowFilter(DropShadow params) : p_(params) {}

double DropShadowFilter::padding() const {
  // An inner shadow is scaled by the object's own alpha and cannot show outside it, so it needs no
  // extra room.
  if (p_.inner) return 0;
  return std::ceil(std::abs(p_.distance) + std::max(p_.blurX, p_.blurY) / 2 + 1) * std::max(1, p_.quality);
}

void DropShadowFilter::filterBlock(std::vector<uint32_t>& block, int w, int h, const FilterSpace& space) const {
  if (w <= 0 || h <= 0) return;
  const double s = space.scale;
  const double rad = p_.angle * M_PI / 180.0;
  // The offset is rounded to whole pixels: distance 4 at 45 degrees and scale 1 gives 2.83, so 3
  // both ways.
  const int ox = static_cast<int>(std::lround(p_.distance * s * std::cos(rad)));
  const int oy = static_cast<int>(std::lround(p_.distance * s * std::sin(rad)));
  const int q = std::max(1, p_.quality);
  // A margin wide enough for the move and the blur, so that the inner
  // shadow's surroundings (fully opaque) reach in from beyond the block.
  const int margin = std::max(std::abs(ox), std::abs(oy)) +
                     static_cast<int>(std::ceil(std::max(p_.blurX, p_.blurY) * s / 2 + 1)) * q + 1;
  const int mw = w + 2 * margin, mh = h + 2 * margin;
  // Only the alpha is blurred, a byte a pixel.
  thread_local std::vector<uint8_t> mask;
  // The mask is kept between calls on a thread, so every byte must be reset here.
  mask.assign(static_cast<size_t>(mw) * mh, p_.inner ? 255 : 0);
  for (int sy = 0; sy < h; ++sy) {
    const uint32_t* row = block.data() + static_cast<size_t>(sy) * w;
    int y = sy + margin + oy;
    if (y < 0 || y >= mh) continue;
    uint8_t* m = mask.data() + static_cast<size_t>(y) * mw;
    for (int sx = 0; sx < w; ++sx) {
      int x = sx + margin + ox;
      if (x < 0 || x >= mw) continue;
      uint32_t a = row[sx] >> 24;
      m[x] = static_cast<uint8_t>(p_.inner ? 255 - a : a);
    }
  }
  boxBlurPlane(mask, mw, mh, p_.blurX * s, p_.blurY * s, q);

  // The shadow's alpha for each blurred mask value, and the shadow's pixel
  // for each alpha.
  const uint32_t rgb = p_.colour & 0xFFFFFF;
  uint8_t strengthened[256];
  uint32_t painted[256];
  for (int m = 0; m < 256; ++m) {
    // Strength is capped at 255 before alpha applies: m = 200, strength 2 and alpha 0.5 give 255 *
    // 0.5, rounded to 128.
    strengthened[m] = static_cast<uint8_t>(px::clampByte(static_cast<int>(
        std::lround(std::min(255.0, m * std::max(0.0, p_.strength)) * std::clamp(p_.alpha, 0.0, 1.0)))));
    painted[m] = premultiply((static_cast<uint32_t>(m) << 24) | rgb);
  }
  for (int y = 0; y < h; ++y) {
    // Skipping the margin but not the offset is what makes the shadow appear moved.
    const uint8_t* mrow = mask.data() + static_cast<size_t>(y + margin) * mw + margin;
    uint32_t* row = block.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      uint32_t& d = row[x];
      uint32_t sa = strengthened[mrow[x]];
      uint32_t objA = d >> 24;
      if (p_.inner) {
        // Multiplying by the object's alpha confines the inner shadow to the object: 128 under
        // alpha 128 gives 64.
        uint32_t glow = painted[(sa * objA + 127) / 255];
        d = (p_.knockout || p_.hideObject) ? glow : px::over(glow, d);
      } else {
        uint32_t shadow = painted[sa];
        if (p_.knockout) d = px::scale(shadow, 255 - objA);
        else if (p_.hideObject) d = shadow;
        else d = px::over(d, shadow);
      }
    }
  }
  trimScratch(mask);
}

}  // namespace saltlab
