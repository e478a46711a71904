#include "platform/backend.h"

#include <algorithm>

namespace saltlab {

namespace {
// Rounds as the toolkit's colours do (half away from zero, in float).
uint16_t rounded16(float v) { return static_cast<uint16_t>(static_cast<int>(v * 65535.0f + 0.5f)); }
}  // namespace

Colour64 colour64(uint32_t rgb, double alpha) {
  return {static_cast<uint16_t>(((rgb >> 16) & 0xFF) * 0x101), static_cast<uint16_t>(((rgb >> 8) & 0xFF) * 0x101),
          static_cast<uint16_t>((rgb & 0xFF) * 0x101), rounded16(static_cast<float>(std::clamp(alpha, 0.0, 1.0)))};
}

Colour64 colour64F(float r, float g, float b, float a) {
  auto held = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return {rounded16(held(r)), rounded16(held(g)), rounded16(held(b)), rounded16(held(a))};
}

float channelF(uint16_t c) { return c / 65535.0f; }

}  // namespace saltlab
