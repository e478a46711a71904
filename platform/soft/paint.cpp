#include "platform/soft/paint.h"

#include <algorithm>
#include <cmath>

#include "platform/surface/pixel_ops.h"

namespace saltlab::soft {

namespace {

// A 16-bit channel as 8 bits, rounded as the painter rounds it.
uint32_t eight(uint32_t v) { return (v - (v >> 8) + 0x80) >> 8; }

uint32_t opacity256(double opacity) {
  return static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
}

// a * x / 255 and b * y / 255 summed, each channel (a + b = 255).
uint32_t interpolate255(uint32_t x, uint32_t a, uint32_t y, uint32_t b) {
  uint32_t t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
  t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
  x &= 0xff00ff00;
  return x | t;
}

uint32_t interpolate256(uint32_t x, uint32_t a, uint32_t y, uint32_t b) {
  uint32_t t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
  t >>= 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
  x &= 0xff00ff00;
  return x | t;
}

uint32_t premultiply8(uint32_t x) {
  const uint32_t a = x >> 24;
  uint32_t t = (x & 0xff00ff) * a;
  t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff) * a;
  x = (x + ((x >> 8) & 0xff) + 0x80);
  x &= 0xff00;
  return x | t | (a << 24);
}

// The stop's colour, unpremultiplied 8 bits a channel, its alpha at `alpha` of 256.
uint32_t stopColour(Colour64 c, uint32_t alpha) {
  const uint32_t a = (eight(c.a) * alpha) >> 8;
  return (a << 24) | (eight(c.r) << 16) | (eight(c.g) << 8) | eight(c.b);
}

std::vector<uint32_t> colourTable(std::vector<GradientStop> stops, double opacity) {
  std::vector<uint32_t> table(kGradientTable);
  if (stops.empty()) stops = {{0, colour64(0x000000)}, {1, colour64(0xFFFFFF)}};
  const uint32_t alpha = opacity256(opacity);
  const int size = kGradientTable;
  int pos = 0;
  const double incr = 1.0 / size;
  double fpos = 1.5 * incr;
  uint32_t current = stopColour(stops[0].colour, alpha);
  table[pos++] = premultiply8(current);
  while (fpos <= stops.front().at && pos < size) {
    table[pos] = table[pos - 1];
    ++pos;
    fpos += incr;
  }
  current = premultiply8(current);
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    const double t1 = stops[i].at, t2 = stops[i + 1].at;
    const uint32_t next = premultiply8(stopColour(stops[i + 1].colour, alpha));
    if (t2 > t1) {
      const double delta = 1 / (t2 - t1);
      while (fpos < t2 && pos < size) {
        const int dist = std::clamp(static_cast<int>(255 * ((fpos - t1) * delta)), 0, 255);
        table[pos] = interpolate255(current, 255 - dist, next, dist);
        ++pos;
        fpos += incr;
      }
    }
    current = next;
  }
  const uint32_t last = premultiply8(stopColour(stops.back().colour, alpha));
  for (; pos < size; ++pos) table[pos] = last;
  table[size - 1] = last;
  return table;
}

inline int spreadIndex(double t, SpreadMethod spread) {
  t = std::clamp(t, -1e6, 1e6);
  int i = static_cast<int>(t * (kGradientTable - 1) + 0.5);
  if (spread == SpreadMethod::Repeat) {
    i %= kGradientTable;
    return i < 0 ? kGradientTable + i : i;
  }
  if (spread == SpreadMethod::Reflect) {
    constexpr int limit = kGradientTable * 2;
    i %= limit;
    if (i < 0) i += limit;
    return i >= kGradientTable ? limit - 1 - i : i;
  }
  return std::clamp(i, 0, kGradientTable - 1);
}

void fetchGradient(const Source& s, int y, int x, int len, uint32_t* out) {
  const Matrix& m = s.inverse;
  const double cy = y + 0.5;
  double gx = m.a * (x + 0.5) + m.c * cy + m.tx, gy = m.b * (x + 0.5) + m.d * cy + m.ty;
  const uint32_t* table = s.table.data();
  if (s.kind == Source::Linear) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, l = dx * dx + dy * dy;
    if (!(l > 0)) {
      std::fill(out, out + len, table[spreadIndex(0, s.spread)]);
      return;
    }
    double t = ((gx - s.x0) * dx + (gy - s.y0) * dy) / l;
    const double step = (m.a * dx + m.b * dy) / l;
    for (int i = 0; i < len; ++i, t += step) out[i] = table[spreadIndex(t, s.spread)];
    return;
  }
  // Radial: the t whose circle (centre from the focal point towards the
  // centre, radius t * r) passes through the pixel.
  const double Dx = s.x0 - s.x1, Dy = s.y0 - s.y1, r = s.radius;
  const double a = r * r - Dx * Dx - Dy * Dy;
  for (int i = 0; i < len; ++i, gx += m.a, gy += m.b) {
    const double px = gx - s.x1, py = gy - s.y1;
    double t;
    if (a > 1e-12) {
      const double b = 2 * (px * Dx + py * Dy);
      const double det = b * b + 4 * a * (px * px + py * py);
      t = (-b + std::sqrt(std::max(0.0, det))) / (2 * a);
    } else {
      t = r > 0 ? std::hypot(px, py) / r : 1;
    }
    out[i] = table[spreadIndex(t, s.spread)];
  }
}

void fetchPicture(const Source& s, int y, int x, int len, uint32_t* out) {
  const Image& img = *s.picture;
  const Matrix& m = s.inverse;
  const int w = img.width(), h = img.height();
  const uint32_t fill = img.opaque() ? 0xFF000000u : 0;
  const double cy = y + 0.5;
  double u = m.a * (x + 0.5) + m.c * cy + m.tx, v = m.b * (x + 0.5) + m.d * cy + m.ty;
  if (s.smooth) {
    for (int i = 0; i < len; ++i, u += m.a, v += m.b) {
      const int64_t fx = static_cast<int64_t>(std::clamp(u, -1e6, 1e6) * 65536) - 32768;
      const int64_t fy = static_cast<int64_t>(std::clamp(v, -1e6, 1e6) * 65536) - 32768;
      int x1 = static_cast<int>(fx >> 16), y1 = static_cast<int>(fy >> 16);
      const uint32_t distx = static_cast<uint32_t>((fx & 0xffff) >> 8), disty = static_cast<uint32_t>((fy & 0xffff) >> 8);
      int x2 = x1 + 1, y2 = y1 + 1;
      x1 = std::clamp(x1, 0, w - 1), x2 = std::clamp(x2, 0, w - 1);
      y1 = std::clamp(y1, 0, h - 1), y2 = std::clamp(y2, 0, h - 1);
      const uint32_t* r1 = img.row(y1);
      const uint32_t* r2 = img.row(y2);
      const uint32_t tl = r1[x1] | fill, tr = r1[x2] | fill, bl = r2[x1] | fill, br = r2[x2] | fill;
      const uint32_t top = interpolate256(tl, 256 - distx, tr, distx);
      const uint32_t bottom = interpolate256(bl, 256 - distx, br, distx);
      out[i] = interpolate256(top, 256 - disty, bottom, disty);
    }
    return;
  }
  for (int i = 0; i < len; ++i, u += m.a, v += m.b) {
    const int px = std::clamp(static_cast<int>(std::floor(std::clamp(u, -1e6, 1e6))), 0, w - 1);
    const int py = std::clamp(static_cast<int>(std::floor(std::clamp(v, -1e6, 1e6))), 0, h - 1);
    out[i] = img.row(py)[px] | fill;
  }
}

}  // namespace

uint32_t premultiplied(Colour64 c, double opacity) {
  const uint32_t a16 = (static_cast<uint32_t>(c.a) * opacity256(opacity)) >> 8;
  auto times = [&](uint32_t v) {
    const uint32_t x = v * a16;
    return (x + (x >> 16) + 0x8000) >> 16;
  };
  return (eight(a16) << 24) | (eight(times(c.r)) << 16) | (eight(times(c.g)) << 8) | eight(times(c.b));
}

Source solidSource(Colour64 c, double opacity) {
  Source s;
  s.solid = premultiplied(c, opacity);
  return s;
}

Source gradientSource(const Paint& paint, const Matrix& toDevice, double opacity) {
  if (paint.kind == Paint::Solid) return solidSource(paint.colour, opacity);
  Source s;
  s.kind = paint.kind == Paint::Linear ? Source::Linear : Source::Radial;
  s.table = colourTable(paint.stops, opacity);
  s.spread = paint.spread;
  s.inverse = toDevice.inverted();
  s.x0 = paint.x0, s.y0 = paint.y0, s.x1 = paint.x1, s.y1 = paint.y1, s.radius = paint.radius;
  return s;
}

Source pictureSource(const Image& img, const Matrix& toDevice, bool smooth, double opacity) {
  Source s;
  s.kind = Source::Picture;
  s.picture = &img;
  s.smooth = smooth;
  s.inverse = toDevice.inverted();
  s.constAlpha = opacity256(opacity);
  return s;
}

void paintSpan(Image& target, const Source& s, int y, int x, int len, const uint8_t* cov) {
  uint32_t* d = target.row(y) + x;
  const uint32_t fill = target.opaque() ? 0xFF000000u : 0;
  if (s.kind == Source::Solid) {
    const uint32_t c = s.solid;
    if (c == 0) return;
    const bool opaque = (c >> 24) == 255;
    for (int i = 0; i < len; ++i) {
      const uint32_t k = cov[i];
      if (k == 0) continue;
      if (k == 255 && opaque) {
        d[i] = c;
        continue;
      }
      const uint32_t src = k == 255 ? c : px::scale(c, k);
      d[i] = src + px::scale(d[i] | fill, 255 - (src >> 24));
    }
    return;
  }
  thread_local std::vector<uint32_t> buffer;
  if (buffer.size() < static_cast<size_t>(len)) buffer.resize(static_cast<size_t>(len));
  uint32_t* src = buffer.data();
  if (s.kind == Source::Picture) fetchPicture(s, y, x, len, src);
  else fetchGradient(s, y, x, len, src);
  const uint32_t ca = s.kind == Source::Picture ? s.constAlpha : 256;
  for (int i = 0; i < len; ++i) {
    uint32_t k = cov[i];
    if (ca != 256) k = (k * ca) >> 8;
    if (k == 0) continue;
    uint32_t p = src[i];
    if (k != 255) p = px::scale(p, k);
    const uint32_t a = p >> 24;
    if (a == 255) d[i] = p;
    else if (p) d[i] = p + px::scale(d[i] | fill, 255 - a);
  }
}

}  // namespace saltlab::soft
