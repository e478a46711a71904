/*
 * Linearises each sRGB channel, weights the three into a luminance and compares two luminances as
 * a ratio.
 */
#include "widgets/contrast.h"

#include <algorithm>
#include <cmath>

namespace saltlab {

namespace {

double channel(uint32_t c8) {
  double c = c8 / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t rgb) {
  return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

}  // namespace

double contrastRatio(uint32_t a, uint32_t b) {
  double la = luminance(a), lb = luminance(b);
  // Lighter over darker, so argument order is irrelevant; black with white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t captionColourOn(uint32_t box) {
  return contrastRatio(0x000000, box) >= contrastRatio(0xFFFFFF, box) ? 0x000000 : 0xFFFFFF;
}

}  // namespace saltlab
