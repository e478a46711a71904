// Legibility of text on a coloured box, by the usual relative-luminance
// contrast ratio (1:1 to 21:1; 4.5:1 is the least for small text).
#pragma once

#include <cstdint>

namespace saltlab {

double contrastRatio(uint32_t rgbA, uint32_t rgbB);
// Black or white, whichever reads better on `boxRgb`.
uint32_t captionColourOn(uint32_t boxRgb);

}  // namespace saltlab
