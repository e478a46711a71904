// The plain name a pupil would give a colour shown on the page.
#pragma once

#include <cstdint>
#include <string_view>

namespace saltlab {

// The nearest of the colours the lessons show ("red", "blue", "yellow",
// "white", "black", "red-brown", ...) to `rgb` (0xRRGGBB).
std::string_view colourName(uint32_t rgb);

}  // namespace saltlab
