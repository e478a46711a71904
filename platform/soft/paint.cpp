/*
 * Turns a colour, gradient or picture into a Source and lays it over rows of premultiplied 32-bit
 * pixels. The Source is made once per shape: the opacity is prepared, the colour table filled and
 * the map inverted there. paintSpan and paintRun then fetch a row of source colours into a buffer
 * kept per thread, scale them by coverage and blend; solid colours skip the fetch. Neither painter
 * checks bounds, so pixels x to x + len - 1 of the row must already lie inside the target.
 */
#include "platform/soft/paint.h"

#include <algorithm>
#include <cmath>

#include "platform/surface/pixel_ops.h"

namespace saltlab::soft {

namespace {

// A 16-bit channel as 8 bits, rounded as the painter rounds it.
uint32_t eight(uint32_t v) { return (v - (v >> 8) + 0x80) >> 8; }

// 0..1 becomes 0..256 rather than 0..255, so that a shift by 8 divides exactly and full opacity
// changes nothing: v * 256 >> 8 is v. Values outside the range are held to it.
uint32_t opacity256(double opacity) {
  return static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
}

// a * x / 255 and b * y / 255 summed, each channel (a + b = 255).
uint32_t interpolate255(uint32_t x, uint32_t a, uint32_t y, uint32_t b) {
  // Two channels sit 16 bits apart and share one multiplication. With a + b = 255 a lane reaches
  // at most 255 * 255 = 65025, and 65407 with the rounding terms, so nothing carries into its
  // neighbour.
  uint32_t t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
  t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
  x &= 0xff00ff00;
  return x | t;
}

// The same for weights that add up to 256, as the picture sampler has them. A lane reaches at most
// 255 * 256 = 65280 and still fits its 16 bits; the low byte is dropped, not rounded.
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

// Stops mixed premultiplied (the painter's way) or, `byComponent`, each
// channel on its own and premultiplied after (SVG's way).
std::vector<uint32_t> colourTable(std::vector<GradientStop> stops, double opacity, bool byComponent) {
  std::vector<uint32_t> table(kGradientTable);
  if (stops.empty()) stops = {{0, colour64(0x000000)}, {1, colour64(0xFFFFFF)}};
  const uint32_t alpha = opacity256(opacity);
  const int size = kGradientTable;
  int pos = 0;
  const double incr = 1.0 / size;
  // Entry i stands for the position (i + 0.5) / 1024. Entry 0 is set outright, so the walk starts
  // at entry 1, at 1.5 / 1024, and fpos moves along with pos from here.
  double fpos = 1.5 * incr;
  uint32_t current = stopColour(stops[0].colour, alpha);
  table[pos++] = premultiply8(current);
  while (fpos <= stops.front().at && pos < size) {
    table[pos] = table[pos - 1];
    ++pos;
    fpos += incr;
  }
  if (!byComponent) current = premultiply8(current);
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    const double t1 = stops[i].at, t2 = stops[i + 1].at;
    uint32_t next = stopColour(stops[i + 1].colour, alpha);
    if (!byComponent) next = premultiply8(next);
    // Two stops at one place make a hard edge: nothing is mixed between them, and the later colour
    // is what the next pair starts from.
    if (t2 > t1) {
      const double delta = 1 / (t2 - t1);
      while (fpos < t2 && pos < size) {
        const int dist = std::clamp(static_cast<int>(255 * ((fpos - t1) * delta)), 0, 255);
        const uint32_t mixed = interpolate255(current, 255 - dist, next, dist);
        table[pos] = byComponent ? premultiply8(mixed) : mixed;
        ++pos;
        fpos += incr;
      }
    }
    current = next;
  }
  const uint32_t last = premultiply8(stopColour(stops.back().colour, alpha));
  for (; pos < size; ++pos) table[pos] = last;
  // Even with a stop at 1 this entry, at 1023.5 / 1024, would be a mixture. It is set outright so
  // that padding beyond the end shows the exact last colour.
  table[size - 1] = last;
  return table;
}

// Table indices (t times the table's last index plus a half, cut towards
// zero as the painter cuts them) to colours by the spread.
void lookUp(const int32_t* index, int len, const Source& s, uint32_t* out) {
  const uint32_t* table = s.table.data();
  constexpr int n = kGradientTable;
  if (s.spread == SpreadMethod::Pad) {
    for (int i = 0; i < len; ++i) out[i] = table[std::clamp(index[i], 0, n - 1)];
  } else if (s.spread == SpreadMethod::Repeat) {
    for (int i = 0; i < len; ++i) {
      // The remainder takes the sign of the index in C++, so it is lifted back into the table: -1
      // becomes 1023.
      const int k = index[i] % n;
      out[i] = table[k < 0 ? k + n : k];
    }
  } else {
    for (int i = 0; i < len; ++i) {
      // Forwards and backwards together make a period of 2048; the second half reads the table
      // from its end, so index 1030 gives 2047 - 1030 = 1017.
      int k = index[i] % (2 * n);
      if (k < 0) k += 2 * n;
      out[i] = table[k >= n ? 2 * n - 1 - k : k];
    }
  }
}

inline int32_t cut(double v) { return static_cast<int32_t>(std::clamp(v, -1e8, 1e8)); }

// Only the first pixel's centre goes through the whole inverse. The map is affine, so one pixel to
// the right adds (m.a, m.b) to the position.
void fetchGradient(const Source& s, int y, int x, int len, uint32_t* out) {
  const Matrix& m = s.inverse;
  const double cy = y + 0.5;
  const double gx = m.a * (x + 0.5) + m.c * cy + m.tx, gy = m.b * (x + 0.5) + m.d * cy + m.ty;
  thread_local std::vector<int32_t> indices;
  if (indices.size() < static_cast<size_t>(len)) indices.resize(static_cast<size_t>(len));
  int32_t* index = indices.data();
  constexpr double last = kGradientTable - 1;
  if (s.kind == Source::Linear) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, l = dx * dx + dy * dy;
    // Both ends at one point give no direction to measure along; the span then takes table entry 0
    // and the division by l is avoided.
    if (!(l > 0)) {
      std::fill(index, index + len, 0);
    } else {
      const double t = ((gx - s.x0) * dx + (gy - s.y0) * dy) / l;
      const double step = (m.a * dx + m.b * dy) / l;
      // In 16.16 fixed point along the span.
      const double p0 = std::clamp(t * last + 0.5, -1e8, 1e8), dp = std::clamp(step * last, -1e5, 1e5);
      int64_t p = static_cast<int64_t>(p0 * 65536);
      const int64_t dpf = static_cast<int64_t>(dp * 65536);
      // A negative position is shifted as a positive one and negated, because a plain shift rounds
      // down: -0.5 has to become 0, whereas -1 would repeat as entry 1023.
      for (int i = 0; i < len; ++i, p += dpf)
        index[i] = static_cast<int32_t>(p >= 0 ? p >> 16 : -((-p) >> 16));
    }
    lookUp(index, len, s, out);
    return;
  }
  // Radial: the t whose circle (centre from the focal point towards the
  // centre, radius t * r) passes through the pixel.
  const double Dx = s.x0 - s.x1, Dy = s.y0 - s.y1, r = s.radius;
  // With D from the focal point to the centre and p from the focal point to the pixel, |p - t * D|
  // = t * r becomes a * t * t + b * t - p * p = 0, where b = 2 * p.D. While the focal point is
  // inside the circle a is positive, and the larger root, taken below, is not negative.
  const double a = r * r - Dx * Dx - Dy * Dy;
  const double px0 = gx - s.x1, py0 = gy - s.y1;
  if (a > 1e-12) {
    // In floats, a span's worth at once (the table has only 1024 places).
    const float inv2a = static_cast<float>(last / (2 * a)), fa4 = static_cast<float>(4 * a);
    const float fdx = static_cast<float>(Dx), fdy = static_cast<float>(Dy);
    const float fpx = static_cast<float>(px0), fpy = static_cast<float>(py0);
    const float ma = static_cast<float>(m.a), mb = static_cast<float>(m.b);
    for (int i = 0; i < len; ++i) {
      const float px = fpx + ma * i, py = fpy + mb * i;
      const float b = 2 * (px * fdx + py * fdy);
      const float det = b * b + fa4 * (px * px + py * py);
      const float t = (-b + std::sqrt(std::max(0.0f, det))) * inv2a + 0.5f;
      index[i] = static_cast<int32_t>(std::clamp(t, -1e8f, 1e8f));
    }
  } else {
    // The focal point is on the circle, outside it or too close to call: its distance to the pixel
    // over the radius stands in for t. A radius of zero gives t = 1, the last colour.
    for (int i = 0; i < len; ++i) {
      const double px = px0 + m.a * i, py = py0 + m.b * i;
      index[i] = cut((r > 0 ? std::sqrt(px * px + py * py) / r : 1.0) * last + 0.5);
    }
  }
  lookUp(index, len, s, out);
}

inline int64_t fixed16(double v) { return static_cast<int64_t>(std::clamp(v, -1e9, 1e9) * 65536); }

void fetchPicture(const Source& s, int y, int x, int len, uint32_t* out) {
  const Image& img = *s.picture;
  const Matrix& m = s.inverse;
  const int w = img.width(), h = img.height();
  // An opaque picture gets alpha 255 forced into the pixels read, whatever their top byte holds.
  // The picture needs at least one row and column, since coordinates are clamped to 0..w - 1 and
  // 0..h - 1.
  const uint32_t fill = img.opaque() ? 0xFF000000u : 0;
  const double cy = y + 0.5;
  const double u = m.a * (x + 0.5) + m.c * cy + m.tx, v = m.b * (x + 0.5) + m.d * cy + m.ty;
  const int64_t du = fixed16(m.a), dv = fixed16(m.b);
  if (!s.smooth) {
    int64_t fx = fixed16(u), fy = fixed16(v);
    for (int i = 0; i < len; ++i, fx += du, fy += dv) {
      const int px = static_cast<int>(std::clamp<int64_t>(fx >> 16, 0, w - 1));
      const int py = static_cast<int>(std::clamp<int64_t>(fy >> 16, 0, h - 1));
      out[i] = img.row(py)[px] | fill;
    }
    return;
  }
  // Pixel centres lie at halves, so half a pixel (32768 in 16.16) comes off: u = 3.5 becomes 3.0,
  // exactly source pixel 3 with weight 0 for its neighbour.
  int64_t fx = fixed16(u) - 32768, fy = fixed16(v) - 32768;
  if (dv == 0) {
    // One pair of rows for the whole span: mixed between them once, source
    // pixel by source pixel, then across.
    int y1 = static_cast<int>(fy >> 16);
    const uint32_t disty = static_cast<uint32_t>((fy & 0xffff) >> 8);
    // Taken from y1 before that is clamped. Just above the picture y1 is -1 and both rows must
    // come out as row 0; the other order would mix in row 1.
    const int y2 = std::clamp(y1 + 1, 0, h - 1);
    y1 = std::clamp(y1, 0, h - 1);
    const int64_t lastFx = fx + du * (len - 1);
    const int from = static_cast<int>(std::clamp<int64_t>(std::min(fx, lastFx) >> 16, 0, w - 1));
    const int to = static_cast<int>(std::clamp<int64_t>((std::max(fx, lastFx) >> 16) + 1, 0, w - 1));
    thread_local std::vector<uint32_t> mixed;
    if (mixed.size() < static_cast<size_t>(w)) mixed.resize(static_cast<size_t>(w));
    const uint32_t* r1 = img.row(y1);
    const uint32_t* r2 = img.row(y2);
    for (int k = from; k <= to; ++k) mixed[k] = interpolate256(r1[k] | fill, 256 - disty, r2[k] | fill, disty);
    const uint32_t* mx = mixed.data();
    for (int i = 0; i < len; ++i, fx += du) {
      const int64_t x1 = fx >> 16;
      const uint32_t distx = static_cast<uint32_t>((fx & 0xffff) >> 8);
      const int a1 = static_cast<int>(std::clamp<int64_t>(x1, 0, w - 1));
      const int a2 = static_cast<int>(std::clamp<int64_t>(x1 + 1, 0, w - 1));
      out[i] = interpolate256(mx[a1], 256 - distx, mx[a2], distx);
    }
    return;
  }
  for (int i = 0; i < len; ++i, fx += du, fy += dv) {
    const int64_t x1 = fx >> 16, y1 = fy >> 16;
    const uint32_t distx = static_cast<uint32_t>((fx & 0xffff) >> 8), disty = static_cast<uint32_t>((fy & 0xffff) >> 8);
    const int a1 = static_cast<int>(std::clamp<int64_t>(x1, 0, w - 1));
    const int a2 = static_cast<int>(std::clamp<int64_t>(x1 + 1, 0, w - 1));
    const int b1 = static_cast<int>(std::clamp<int64_t>(y1, 0, h - 1));
    const int b2 = static_cast<int>(std::clamp<int64_t>(y1 + 1, 0, h - 1));
    const uint32_t* r1 = img.row(b1);
    const uint32_t* r2 = img.row(b2);
    const uint32_t top = interpolate256(r1[a1] | fill, 256 - distx, r1[a2] | fill, distx);
    const uint32_t bottom = interpolate256(r2[a1] | fill, 256 - distx, r2[a2] | fill, distx);
    out[i] = interpolate256(top, 256 - disty, bottom, disty);
  }
}

}  // namespace

uint32_t premultiplied(Colour64 c, double opacity) {
  // Alpha and opacity are multiplied at 16 bits and brought to 8 at the very end. Opaque red at
  // 0.5 has a16 = 32767 and gives 0x80800000.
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

Source gradientSource(const Paint& paint, const Matrix& toDevice, double opacity, bool byComponent) {
  if (paint.kind == Paint::Solid) return solidSource(paint.colour, opacity);
  Source s;
  s.kind = paint.kind == Paint::Linear ? Source::Linear : Source::Radial;
  s.table = colourTable(paint.stops, opacity, byComponent);
  s.spread = paint.spread;
  s.inverse = toDevice.inverted();
  s.x0 = paint.x0, s.y0 = paint.y0, s.x1 = paint.x1, s.y1 = paint.y1, s.radius = paint.radius;
  return s;
}

Source pictureSource(const Image& img, const Matrix& toDevice, bool smooth, double opacity) {
  Source s;
  s.kind = Source::Picture;
  // Only the address is kept, so the picture must outlive the source.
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
      // Source over on premultiplied colours: the target keeps the share 255 - alpha that the
      // source leaves free. An opaque target's alpha is forced on as it is read.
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
    // Picture opacity is folded into the coverage, 255 at half opacity becoming 127, so one
    // scaling per pixel does for both.
    if (ca != 256) k = (k * ca) >> 8;
    if (k == 0) continue;
    uint32_t p = src[i];
    if (k != 255) p = px::scale(p, k);
    const uint32_t a = p >> 24;
    if (a == 255) d[i] = p;
    else if (p) d[i] = p + px::scale(d[i] | fill, 255 - a);
  }
}

void paintRun(Image& target, const Source& s, int y, int x, int len, uint32_t k) {
  if (k == 0 || len <= 0) return;
  uint32_t* d = target.row(y) + x;
  const uint32_t fill = target.opaque() ? 0xFF000000u : 0;
  if (s.kind == Source::Solid) {
    const uint32_t src = k == 255 ? s.solid : px::scale(s.solid, k);
    const uint32_t a = src >> 24;
    if (a == 255) {
      std::fill_n(d, len, src);
    } else if (src) {
      const uint32_t ia = 255 - a;
      for (int i = 0; i < len; ++i) d[i] = src + px::scale(d[i] | fill, ia);
    }
    return;
  }
  thread_local std::vector<uint32_t> buffer;
  if (buffer.size() < static_cast<size_t>(len)) buffer.resize(static_cast<size_t>(len));
  uint32_t* src = buffer.data();
  if (s.kind == Source::Picture) fetchPicture(s, y, x, len, src);
  else fetchGradient(s, y, x, len, src);
  if (s.kind == Source::Picture && s.constAlpha != 256) k = (k * s.constAlpha) >> 8;
  // Tested again, since a thin coverage can vanish in the line above: 1 at half opacity is 0.
  if (k == 0) return;
  // Source over without branches (an opaque source scales the target by
  // nothing, a clear one keeps it exactly), so the loop is vectorised.
  if (k != 255)
    for (int i = 0; i < len; ++i) src[i] = px::scale(src[i], k);
  for (int i = 0; i < len; ++i) d[i] = src[i] + px::scale(d[i] | fill, 255 - (src[i] >> 24));
}

}  // namespace saltlab::soft
