// Small per-pixel helpers on premultiplied ARGB32, shared by the surface
// operations and the filters.
#pragma once

#include <algorithm>
#include <cstdint>

namespace saltlab::px {

inline uint32_t alpha(uint32_t p) { return p >> 24; }

// Each channel times f / 255 (f in 0..255), rounded.
inline uint32_t scale(uint32_t p, uint32_t f) {
  uint32_t rb = (p & 0x00FF00FFu) * f + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((p >> 8) & 0x00FF00FFu) * f + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Premultiplied source laid over destination.
inline uint32_t over(uint32_t s, uint32_t d) {
  uint32_t a = s >> 24;
  if (a == 255) return s;
  if (a == 0) return d;
  return s + scale(d, 255 - a);
}

// Destination colour minus source colour, held at 0; destination alpha kept.
inline uint32_t subtract(uint32_t s, uint32_t d) {
  auto ch = [&](int sh) {
    int v = static_cast<int>((d >> sh) & 0xFF) - static_cast<int>((s >> sh) & 0xFF);
    return static_cast<uint32_t>(std::max(0, v)) << sh;
  };
  return (d & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// Weighted mix of two premultiplied pixels, w in 0..256 (weight of b).
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t iw = 256 - w;
  uint32_t rb = ((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8;
  uint32_t ag = ((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w;
  return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

inline int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace saltlab::px
