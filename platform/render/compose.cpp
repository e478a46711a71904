// Laying a frame's steps onto pixels. Each piece of an area is drawn from
// the topmost step that hides it upwards: a step's plain inside is filled
// and its opaque inside copied, and nothing beneath either is drawn at all.
// Every way of laying a picture on an opaque frame (over, the blend modes,
// subtract, scaled) is the frame's own loop.
// The per-pixel loops gain much from vectorising; clang has no such pragma
// (it vectorises at -O2 already).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/backend.h"
#include "platform/render/bands.h"
#include "platform/render/paint_context.h"
#include "platform/surface/pixel_ops.h"
#include "platform/vectorised.h"

namespace saltlab {

namespace {

// Areas are drawn in strips of whole rows of about 256 KB, so each strip
// stays in the core's own cache while every step is laid on it, and rows are
// read and written in long runs (256 x 256 tiles cost half as much again at
// scale 6: short rows defeat the prefetcher).
constexpr int64_t kStripPixels = 64 * 1024;
// Areas larger than the caches hold are written out past them (a small
// one stays in the cache for the present that reads it next).
constexpr int64_t kStreamedPixels = 1024 * 1024;
bool gPlain = false;

// The pixels being drawn: frame pixel (x, y) of target.area.
struct Pixels {
  const FrameTarget& t;
  uint32_t* at(int x, int y) const {
    return reinterpret_cast<uint32_t*>(t.base + static_cast<std::ptrdiff_t>(y - t.area.y) * t.stride) + (x - t.area.x);
  }
};

uint32_t opacityByte(double opacity) {
  return static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
}

const uint32_t* sourceRow(const FrameItem& it, int x, int y) {
  return it.image.row(y - it.rect.y) + (x - it.rect.x);
}

// ---- the blend modes other than over and multiply ----

// The opacity of a blend as the toolkit's painter takes it: whole 256ths,
// then 255ths.
uint32_t blendOpacity(double opacity) {
  return (static_cast<uint32_t>(std::clamp(opacity, 0.0, 1.0) * 256) * 255) >> 8;
}

inline int div255(int x) { return (x + (x >> 8) + 0x80) >> 8; }

// `x` at a / 255 plus `y` at b / 255, channel by channel (a + b = 255).
inline uint32_t interpolate255(uint32_t x, uint32_t a, uint32_t y, uint32_t b) {
  uint32_t t = (x & 0xFF00FFu) * a + (y & 0xFF00FFu) * b;
  t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
  x = ((x >> 8) & 0xFF00FFu) * a + ((y >> 8) & 0xFF00FFu) * b;
  x = (x + ((x >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
  return x | t;
}

// One colour channel of premultiplied source s (alpha sa) on destination d
// (alpha da), by the usual definitions of each mode.
template <BlendMode M>
inline int channel(int d, int s, int da, int sa) {
  const int rest = s * (255 - da) + d * (255 - sa);
  if constexpr (M == BlendMode::Screen) {
    return 255 - div255((255 - d) * (255 - s));
  } else if constexpr (M == BlendMode::Lighten) {
    return div255(std::max(s * da, d * sa) + rest);
  } else if constexpr (M == BlendMode::Darken) {
    return div255(std::min(s * da, d * sa) + rest);
  } else if constexpr (M == BlendMode::Difference) {
    return s + d - div255(2 * std::min(s * da, d * sa));
  } else if constexpr (M == BlendMode::Multiply) {
    return div255(s * d + rest);
  } else if constexpr (M == BlendMode::HardLight) {
    return 2 * s < sa ? div255(2 * s * d + rest) : div255(sa * da - 2 * (da - d) * (sa - s) + rest);
  } else {  // Overlay
    return 2 * d < da ? div255(2 * s * d + rest) : div255(sa * da - 2 * (da - d) * (sa - s) + rest);
  }
}

template <BlendMode M>
void blendRowOf(const uint32_t* s, uint32_t* d, int n, uint32_t force, uint32_t o) {
  for (int i = 0; i < n; ++i) {
    const uint32_t sp = s[i] | force, dp = d[i];
    uint32_t out;
    if constexpr (M == BlendMode::Add) {
      out = 0;
      for (int sh = 0; sh < 32; sh += 8)
        out |= std::min<uint32_t>(255, ((sp >> sh) & 0xFF) + ((dp >> sh) & 0xFF)) << sh;
    } else {
      const int sa = static_cast<int>(sp >> 24), da = static_cast<int>(dp >> 24);
      out = static_cast<uint32_t>(255 - div255((255 - sa) * (255 - da))) << 24;
      for (int sh = 0; sh < 24; sh += 8)
        out |= static_cast<uint32_t>(channel<M>((dp >> sh) & 0xFF, (sp >> sh) & 0xFF, da, sa)) << sh;
    }
    d[i] = o == 255 ? out : interpolate255(out, o, dp, 255 - o);
  }
}

// Lays a row of `s` on `d` with mode `m` (screen, add, overlay, lighten,
// darken, difference, hard light, multiply) at opacity `o` (blendOpacity),
// as the toolkit's painter lays it.
void blendRow(BlendMode m, const uint32_t* s, uint32_t* d, int n, uint32_t force, uint32_t o) {
  switch (m) {
    case BlendMode::Screen: return blendRowOf<BlendMode::Screen>(s, d, n, force, o);
    case BlendMode::Add: return blendRowOf<BlendMode::Add>(s, d, n, force, o);
    case BlendMode::Lighten: return blendRowOf<BlendMode::Lighten>(s, d, n, force, o);
    case BlendMode::Darken: return blendRowOf<BlendMode::Darken>(s, d, n, force, o);
    case BlendMode::Difference: return blendRowOf<BlendMode::Difference>(s, d, n, force, o);
    case BlendMode::HardLight: return blendRowOf<BlendMode::HardLight>(s, d, n, force, o);
    case BlendMode::Overlay: return blendRowOf<BlendMode::Overlay>(s, d, n, force, o);
    case BlendMode::Multiply: return blendRowOf<BlendMode::Multiply>(s, d, n, force, o);
    default: return;
  }
}

// One colour along a row (in the widest stores the core has: a frame's
// plain parts are most of its pixels).
SALTLAB_CLONED void fillRow(uint32_t* d, int n, uint32_t colour) {
  for (int i = 0; i < n; ++i) d[i] = colour;
}

void fill(const Pixels& px, const IntRect& r, uint32_t colour) {
  for (int y = r.y; y < r.bottom(); ++y) fillRow(px.at(r.x, y), r.width, colour);
}

// Premultiplied `s` over the opaque `d`.
inline uint32_t overOpaque(uint32_t s, uint32_t d) {
  uint32_t a = s >> 24;
  return a == 255 ? s : (s + px::scale(d, 255 - a)) | 0xFF000000u;
}

SALTLAB_CLONED void overRow(const uint32_t* s, uint32_t* d, int n,
                                                               uint32_t force) {
  for (int i = 0; i < n; ++i) d[i] = overOpaque(s[i] | force, d[i]);
}

SALTLAB_CLONED void overRowFaded(const uint32_t* s, uint32_t* d, int n,
                                                                    uint32_t force, uint32_t o) {
  for (int i = 0; i < n; ++i) d[i] = overOpaque(px::scale(s[i] | force, o), d[i]);
}

// A picture's rows lie far apart in memory, so each row of a step starts
// where the processor has no data coming yet: the rows a few below the one
// being laid are asked for ahead (as are their spans), so that they have
// arrived by the time they are laid.
constexpr int kRowsAhead = 4;

inline void prefetchRow(const void* from, size_t bytes) {
  const char* p = static_cast<const char*>(from);
  const char* const end = p + bytes;
  for (p = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(63)); p < end; p += 64)
    __builtin_prefetch(p, 0, 3);
}

// Calls `lay(x, n, kind, colour)` for the runs of `r`'s row `y` that are not
// all clear, joined where alike (the whole row, Mixed, where the picture's
// coverage is not known). The source pixels of the runs that read them, a
// few rows down, are asked for ahead.
template <class Lay>
void paintedRuns(const FrameItem& it, const IntRect& r, int y, Lay&& lay) {
  const Coverage* c = gPlain ? nullptr : it.coverage.get();
  const bool ahead = y + kRowsAhead < it.rect.bottom();
  if (!c) {
    if (ahead) prefetchRow(sourceRow(it, r.x, y + kRowsAhead), r.width * 4u);
    lay(r.x, r.width, Coverage::Mixed, 0u);
    return;
  }
  const int row = y - it.rect.y;
  const int first = (r.x - it.rect.x) / Coverage::kRun, last = (r.right() - 1 - it.rect.x) / Coverage::kRun;
  if (ahead && static_cast<size_t>(row + kRowsAhead) + 1 < c->rowSpans.size())
    __builtin_prefetch(c->spans.data() + c->rowSpans[row + kRowsAhead]);
  const Coverage::Span* s = c->spans.data() + c->rowSpans[row];
  const Coverage::Span* const end = c->spans.data() + c->rowSpans[row + 1];
  if (s < end && s->to <= first)
    s = std::upper_bound(s, end, first, [](int k, const Coverage::Span& span) { return k < span.to; });
  for (; s < end && s->from <= last; ++s) {
    if (s->kind == Coverage::Clear) continue;
    const int x0 = std::max(r.x, it.rect.x + std::max(s->from, first) * Coverage::kRun);
    const int x1 = std::min(r.right(), it.rect.x + s->to * Coverage::kRun);
    if (ahead && s->kind != Coverage::Plain) prefetchRow(sourceRow(it, x0, y + kRowsAhead), (x1 - x0) * 4u);
    lay(x0, x1 - x0, s->kind, s->colour);
  }
}

// Source over an opaque frame (the source premultiplied, or opaque).
void over(const Pixels& px, const FrameItem& it, const IntRect& r) {
  const bool opaqueSource = it.image.opaque();
  const uint32_t o = opacityByte(it.opacity), force = opaqueSource ? 0xFF000000u : 0;
  if (o == 0) return;
  for (int y = r.y; y < r.bottom(); ++y)
    paintedRuns(it, r, y, [&](int x, int n, uint8_t kind, uint32_t colour) {
      const uint32_t* s = sourceRow(it, x, y);
      uint32_t* d = px.at(x, y);
      if (o < 255) overRowFaded(s, d, n, force, o);
      else if (kind == Coverage::Plain) fillRow(d, n, colour | force);
      else if (opaqueSource || kind == Coverage::Opaque) std::memcpy(d, s, n * 4u);
      else overRow(s, d, n, 0);
    });
}

// Multiply onto an opaque frame: each channel d x (s + 1 - source alpha).
SALTLAB_CLONED void multiplyRow(const uint32_t* s, uint32_t* d, int n,
                                                                   uint32_t o) {
  for (int i = 0; i < n; ++i) {
    uint32_t sp = o == 255 ? s[i] : px::scale(s[i], o);
    uint32_t sa = sp >> 24, dp = d[i], out = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) {
      uint32_t t = ((dp >> sh) & 0xFF) * (((sp >> sh) & 0xFF) + 255 - sa) + 128;
      out |= (((t + (t >> 8)) >> 8) & 0xFF) << sh;
    }
    d[i] = sa ? out : dp;
  }
}

void multiply(const Pixels& px, const FrameItem& it, const IntRect& r) {
  const uint32_t o = opacityByte(it.opacity);
  for (int y = r.y; y < r.bottom(); ++y)
    paintedRuns(it, r, y,
                [&](int x, int n, uint8_t, uint32_t) { multiplyRow(sourceRow(it, x, y), px.at(x, y), n, o); });
}

void subtract(const Pixels& px, const FrameItem& it, const IntRect& r) {
  for (int y = r.y; y < r.bottom(); ++y) {
    const uint32_t* s = sourceRow(it, r.x, y);
    uint32_t* d = px.at(r.x, y);
    for (int i = 0; i < r.width; ++i) {
      uint32_t sp = s[i];
      if (!(sp >> 24)) continue;
      uint32_t dp = d[i];
      auto ch = [&](int sh) {
        int dv = (dp >> sh) & 0xFF, sv = static_cast<int>(((sp >> sh) & 0xFF) * it.opacity);
        return static_cast<uint32_t>(std::max(0, dv - sv)) << sh;
      };
      d[i] = (dp & 0xFF000000u) | ch(16) | ch(8) | ch(0);
    }
  }
}

// The other blend modes on an opaque frame, by the loops laid in layers too.
void blended(const Pixels& px, const FrameItem& it, const IntRect& r) {
  const uint32_t force = it.image.opaque() ? 0xFF000000u : 0, o = blendOpacity(it.opacity);
  if (o == 0) return;
  for (int y = r.y; y < r.bottom(); ++y) blendRow(it.mode, sourceRow(it, r.x, y), px.at(r.x, y), r.width, force, o);
}

// Overlay on an opaque frame, as the toolkit's painter lays it: each
// channel brightens or darkens by the source around mid-grey; the opacity
// taken as the painter takes it (whole 256ths, then 255ths) and the result
// mixed with the frame by it. A clear source pixel leaves the frame as it is.
SALTLAB_CLONED void overlayRow(const uint32_t* s, uint32_t* d, int n,
                                                                  uint32_t force, uint32_t o) {
  auto div255 = [](int x) { return (x + (x >> 8) + 0x80) >> 8; };
  for (int i = 0; i < n; ++i) {
    const uint32_t sp = s[i] | force, dp = d[i];
    const int sa = static_cast<int>(sp >> 24);
    uint32_t out = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) {
      const int sc = (sp >> sh) & 0xFF, dc = (dp >> sh) & 0xFF, rest = dc * (255 - sa);
      const int v = 2 * dc < 255 ? div255(2 * sc * dc + rest) : div255(sa * 255 - 2 * (255 - dc) * (sa - sc) + rest);
      out |= static_cast<uint32_t>(v) << sh;
    }
    if (o != 255) {
      uint32_t t = (out & 0xFF00FFu) * o + (dp & 0xFF00FFu) * (255 - o);
      t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
      uint32_t x = ((out >> 8) & 0xFF00FFu) * o + ((dp >> 8) & 0xFF00FFu) * (255 - o);
      x = (x + ((x >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
      out = x | t | 0xFF000000u;
    }
    d[i] = out;
  }
}

void overlay(const Pixels& px, const FrameItem& it, const IntRect& r) {
  const uint32_t force = it.image.opaque() ? 0xFF000000u : 0;
  const uint32_t o = (static_cast<uint32_t>(std::clamp(it.opacity, 0.0, 1.0) * 256) * 255) >> 8;
  if (o == 0) return;
  for (int y = r.y; y < r.bottom(); ++y)
    paintedRuns(it, r, y, [&](int x, int n, uint8_t, uint32_t) {
      overlayRow(sourceRow(it, x, y), px.at(x, y), n, force, o);
    });
}

void blitPart(const Pixels& px, const FrameItem& it, const IntRect& r) {
  if (r.empty()) return;
  switch (it.mode) {
    case BlendMode::Normal:
    case BlendMode::Layer: over(px, it, r); return;
    case BlendMode::Multiply: multiply(px, it, r); return;
    case BlendMode::Overlay:
      if (!gPlain) {
        overlay(px, it, r);
        return;
      }
      [[fallthrough]];  // the reference: the loop for any frame
    default: blended(px, it, r); return;
  }
}

// ---- a bitmap scaled onto the frame ----

// Each frame pixel samples the picture by its own position, nearest or
// between four neighbours. Runs of clear picture pixels are skipped whole:
// the plumes' and the flame's surfaces are mostly clear.
struct Tap {
  int i0, i1;
  uint32_t w;
};

Tap tapAt(bool smooth, double scale, double offset, int n, int at) {
  double u = (at + 0.5 - offset) / scale;
  if (!smooth) {
    int i = std::clamp(static_cast<int>(std::floor(u)), 0, n - 1);
    return {i, i, 0};
  }
  double f = std::clamp(u - 0.5, 0.0, double(n - 1));
  int i = static_cast<int>(f);
  return {i, std::min(i + 1, n - 1), static_cast<uint32_t>(std::lround((f - i) * 256))};
}

// A picture row sampled at each frame column, once for all the frame rows
// that read that picture row.
SALTLAB_CLONED void sampleNearestRow(const uint32_t* row, const Tap* cols,
                                                                        uint32_t* out, int n, uint32_t force,
                                                                        uint32_t o) {
  for (int i = 0; i < n; ++i) {
    uint32_t s = row[cols[i].i0] | force;
    out[i] = o != 255 ? px::scale(s, o) : s;
  }
}

SALTLAB_CLONED void overSampledRow(const uint32_t* s, uint32_t* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = (s[i] >> 24) ? overOpaque(s[i], d[i]) : d[i];
}

// An opaque picture at full opacity replaces what lies beneath. px::mix four
// pixels at a time: each channel (a (256 - w) + b w) >> 8 fits in 16 bits,
// so the 16-bit lanes give the same values. (The compiler cannot vectorise
// the neighbours' gather itself.)
void scaledSmoothOpaqueRow(const uint32_t* row, const Tap* cols, uint32_t* d, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  for (; i + 4 <= n; i += 4) {
    const Tap* c = cols + i;
    const __m128i a = _mm_setr_epi32(static_cast<int>(row[c[0].i0]), static_cast<int>(row[c[1].i0]),
                                     static_cast<int>(row[c[2].i0]), static_cast<int>(row[c[3].i0]));
    const __m128i b = _mm_setr_epi32(static_cast<int>(row[c[0].i1]), static_cast<int>(row[c[1].i1]),
                                     static_cast<int>(row[c[2].i1]), static_cast<int>(row[c[3].i1]));
    const auto w16 = [](uint32_t w) { return static_cast<short>(w); };
    const __m128i wlo = _mm_setr_epi16(w16(c[0].w), w16(c[0].w), w16(c[0].w), w16(c[0].w), w16(c[1].w),
                                       w16(c[1].w), w16(c[1].w), w16(c[1].w));
    const __m128i whi = _mm_setr_epi16(w16(c[2].w), w16(c[2].w), w16(c[2].w), w16(c[2].w), w16(c[3].w),
                                       w16(c[3].w), w16(c[3].w), w16(c[3].w));
    const auto lerp = [&](__m128i x, __m128i y, __m128i w) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, _mm_sub_epi16(full, w)), _mm_mullo_epi16(y, w)), 8);
    };
    const __m128i lo = lerp(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wlo);
    const __m128i hi = lerp(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), whi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) d[i] = px::mix(row[cols[i].i0], row[cols[i].i1], cols[i].w);
}

SALTLAB_CLONED void scaledSmoothRow(const uint32_t* row, const Tap* cols,
                                                                       uint32_t* d, int n, uint32_t o) {
  for (int i = 0; i < n; ++i) {
    uint32_t s = px::mix(row[cols[i].i0], row[cols[i].i1], cols[i].w);
    if (o != 255) s = px::scale(s, o);
    d[i] = s ? overOpaque(s, d[i]) : d[i];
  }
}

// The reference: every frame pixel sampled and laid one by one.
void scaledPlainly(const Pixels& px, const FrameItem& it, const IntRect& r) {
  const Image& img = it.image;
  const int sw = img.width(), sh = img.height();
  const uint32_t force = img.opaque() ? 0xFF000000u : 0;
  const uint32_t o = opacityByte(it.opacity);
  for (int y = r.y; y < r.bottom(); ++y) {
    Tap row = tapAt(it.smooth, it.d, it.ty, sh, y);
    const uint32_t* ra = img.row(row.i0);
    const uint32_t* rb = img.row(row.i1);
    for (int x = r.x; x < r.right(); ++x) {
      Tap c = tapAt(it.smooth, it.a, it.tx, sw, x);
      uint32_t s = ra[c.i0] | force;
      if (it.smooth) {
        // Down first, then across.
        uint32_t left = row.w ? px::mix(ra[c.i0] | force, rb[c.i0] | force, row.w) : ra[c.i0] | force;
        uint32_t right = row.w ? px::mix(ra[c.i1] | force, rb[c.i1] | force, row.w) : ra[c.i1] | force;
        s = px::mix(left, right, c.w);
      }
      if (o != 255) s = px::scale(s, o);
      uint32_t* d = px.at(x, y);
      *d = px::over(s, *d) | 0xFF000000u;
    }
  }
}

// The picture column each frame column of `r` reads, and for each picture
// column k the first frame column whose i0 is at least k. They depend on the
// step's horizontal placement alone; each strip of an area draws every
// scaled step once, so those of a frame's scaled steps (plumes, flames,
// pictures: more than a handful) are kept for the strips below.
struct FrameColumns {
  struct Key {
    int sw = -1, x = 0, width = 0;
    double a = 0, tx = 0;
    bool smooth = false;
    bool operator==(const Key&) const = default;
  } key;
  std::vector<Tap> cols;
  std::vector<int> firstCol;
};

const FrameColumns& columnsOf(const FrameItem& it, const IntRect& r, int sw) {
  thread_local std::array<FrameColumns, 32> known;
  thread_local size_t next = 0;
  const FrameColumns::Key key{sw, r.x, r.width, it.a, it.tx, it.smooth};
  for (const auto& k : known)
    if (k.key == key) return k;
  FrameColumns& c = known[next++ % known.size()];
  c.key = key;
  c.cols.resize(r.width);
  for (int i = 0; i < r.width; ++i) c.cols[i] = tapAt(it.smooth, it.a, it.tx, sw, r.x + i);
  c.firstCol.assign(sw + 1, r.width);
  for (int i = r.width; i-- > 0;) c.firstCol[c.cols[i].i0] = i;
  for (int k = sw; k-- > 0;) c.firstCol[k] = std::min(c.firstCol[k], c.firstCol[k + 1]);
  return c;
}

void scaled(const Pixels& px, const FrameItem& it, const IntRect& r) {
  if (gPlain) {
    scaledPlainly(px, it, r);
    return;
  }
  const Image& img = it.image;
  const int sw = img.width(), sh = img.height();
  const bool opaqueSource = img.opaque();
  const uint32_t o = opacityByte(it.opacity), force = opaqueSource ? 0xFF000000u : 0;
  if (o == 0) return;
  const FrameColumns& columns = columnsOf(it, r, sw);
  const std::vector<Tap>& cols = columns.cols;
  const std::vector<int>& firstCol = columns.firstCol;
  thread_local std::vector<uint32_t> blended;
  const int lo = cols.front().i0, hi = cols.back().i1;
  if (it.smooth) blended.resize(sw);
  int lastRow = -1;
  uint32_t lastWeight = 0;
  const uint32_t* ra = nullptr;
  // Runs of picture columns [a, b) not clear in the row being drawn.
  thread_local std::vector<std::pair<int, int>> runs;
  thread_local std::vector<uint32_t> sampled;  // nearest: the row at each frame column
  if (!it.smooth) sampled.resize(r.width);
  for (int y = r.y; y < r.bottom(); ++y) {
    Tap row = tapAt(it.smooth, it.d, it.ty, sh, y);
    if (row.i0 != lastRow || row.w != lastWeight || !ra) {
      lastRow = row.i0;
      lastWeight = row.w;
      ra = img.row(row.i0);
      if (it.smooth) {
        const uint32_t* rb = img.row(row.i1);
        for (int k = lo; k <= hi; ++k)
          blended[k] = row.w ? px::mix(ra[k] | force, rb[k] | force, row.w) : ra[k] | force;
        ra = blended.data();
      }
      runs.clear();
      if (opaqueSource && !it.smooth) {
        runs.push_back({lo, hi + 1});
      } else {
        for (int k = lo; k <= hi;) {
          while (k <= hi && !ra[k]) ++k;
          int a = k;
          while (k <= hi && ra[k]) ++k;
          if (k > a) runs.push_back({a, k});
        }
      }
      if (!it.smooth)
        for (auto [a, b] : runs)
          if (firstCol[b] > firstCol[a])
            sampleNearestRow(ra, cols.data() + firstCol[a], sampled.data() + firstCol[a], firstCol[b] - firstCol[a],
                             force, o);
    }
    uint32_t* d = px.at(r.x, y);
    for (auto [a, b] : runs) {
      // The frame columns that read picture columns a to b - 1 (smoothly,
      // also those that read a - 1 and a).
      int from = firstCol[it.smooth ? std::max(0, a - 1) : a], to = firstCol[b];
      if (to <= from) continue;
      if (it.smooth && opaqueSource && o == 255) scaledSmoothOpaqueRow(ra, cols.data() + from, d + from, to - from);
      else if (it.smooth) scaledSmoothRow(ra, cols.data() + from, d + from, to - from, o);
      else if (opaqueSource && o == 255) std::memcpy(d + from, sampled.data() + from, (to - from) * 4u);
      else overSampledRow(sampled.data() + from, d + from, to - from);
    }
  }
}

// ---- the steps over one piece ----

void drawItem(const Pixels& px, const FrameItem& it, const IntRect& piece) {
  IntRect r = it.rect.intersected(piece);
  if (r.empty()) return;
  switch (it.kind) {
    case FrameItem::Scaled: scaled(px, it, r); return;
    case FrameItem::Subtract: subtract(px, it, r); return;
    case FrameItem::Blit: break;
  }
  IntRect s = it.solid.intersected(r);
  if (s.empty()) {
    blitPart(px, it, r);
    return;
  }
  // The plain inside is filled; the rest of the picture is laid as usual.
  fill(px, s, it.solidColour);
  blitPart(px, it, {r.x, r.y, r.width, s.y - r.y});
  blitPart(px, it, {r.x, s.bottom(), r.width, r.bottom() - s.bottom()});
  blitPart(px, it, {r.x, s.y, s.x - r.x, s.height});
  blitPart(px, it, {s.right(), s.y, r.right() - s.right(), s.height});
}

// Where a step hides everything beneath it.
IntRect coverOf(const FrameItem& it) {
  if (!it.solid.empty()) return it.solid;
  if (!it.opaque.empty() || !it.coverage || it.kind != FrameItem::Blit || !(it.opacity >= 1) ||
      (it.mode != BlendMode::Normal && it.mode != BlendMode::Layer))
    return it.opaque;
  // Its opaque runs are copied and its plain ones filled: nothing beneath shows.
  const IntRect& c = it.coverage->core;
  return IntRect{it.rect.x + c.x, it.rect.y + c.y, c.width, c.height}.intersected(it.rect);
}

// The steps that touch a strip, bottom to top: the others draw nothing in
// any piece of it, so no piece looks at them.
using Steps = std::vector<const FrameItem*>;

void drawFrom(const Pixels& px, const Steps& items, size_t first, const IntRect& r) {
  for (size_t i = first; i < items.size(); ++i) drawItem(px, *items[i], r);
}

// Draws `piece` from the topmost step below `limit` that hides part of it:
// that part from the step up, the rest (up to four rectangles) likewise
// from the steps beneath.
void compose(const Pixels& px, const Steps& items, const IntRect& piece, size_t limit, int depth,
             uint32_t background) {
  const auto fromBackground = [&] {
    fill(px, piece, background);
    drawFrom(px, items, 0, piece);
  };
  if (gPlain) return fromBackground();
  size_t top = limit;
  IntRect hidden;
  for (size_t i = limit; i-- > 0;) {
    hidden = coverOf(*items[i]).intersected(piece);
    if (!hidden.empty()) {
      top = i;
      break;
    }
  }
  if (top == limit) return fromBackground();
  if (hidden == piece) {
    drawFrom(px, items, top, piece);
    return;
  }
  if (depth >= 8 || static_cast<int64_t>(piece.width) * piece.height < 256) {
    // Small or deep: from the topmost step that hides the whole piece.
    for (size_t i = top + 1; i-- > 0;)
      if (coverOf(*items[i]).contains(piece)) {
        drawFrom(px, items, i, piece);
        return;
      }
    return fromBackground();
  }
  drawFrom(px, items, top, hidden);
  const IntRect rest[] = {
      {piece.x, piece.y, piece.width, hidden.y - piece.y},
      {piece.x, hidden.bottom(), piece.width, piece.bottom() - hidden.bottom()},
      {piece.x, hidden.y, hidden.x - piece.x, hidden.height},
      {hidden.right(), hidden.y, piece.right() - hidden.right(), hidden.height},
  };
  for (const IntRect& r : rest)
    if (!r.empty()) compose(px, items, r, top, depth + 1, background);
}

// A finished row written to the frame without reading the frame's pixels
// into the cache first (aligned runs of four by streaming stores).
void streamRow(const uint32_t* s, uint32_t* d, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15); ++i) d[i] = s[i];
  for (; i + 4 <= n; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
#endif
  for (; i < n; ++i) d[i] = s[i];
}

// ---- pictures laid inside a layer (whose pixels may be clear) ----

SALTLAB_CLONED void overAnyRow(const uint32_t* s, uint32_t* d, int n,
                                                                  uint32_t force, uint32_t o) {
  for (int i = 0; i < n; ++i) {
    uint32_t sp = s[i] | force;
    if (o != 255) sp = px::scale(sp, o);
    d[i] = px::over(sp, d[i]);
  }
}

// Multiply of premultiplied pixels: each channel s d + s (1 - da) + d (1 - sa),
// alpha sa + da - sa da.
SALTLAB_CLONED void multiplyAnyRow(const uint32_t* s, uint32_t* d, int n,
                                                                      uint32_t force, uint32_t o) {
  auto div255 = [](uint32_t x) { return (x + (x >> 8) + 0x80) >> 8; };
  for (int i = 0; i < n; ++i) {
    uint32_t sp = s[i] | force;
    if (o != 255) sp = px::scale(sp, o);
    uint32_t dp = d[i], sa = sp >> 24, da = dp >> 24;
    uint32_t out = std::min<uint32_t>(255, sa + da - div255(sa * da)) << 24;
    for (int sh = 0; sh < 24; sh += 8) {
      uint32_t sc = (sp >> sh) & 0xFF, dc = (dp >> sh) & 0xFF;
      out |= std::min<uint32_t>(255, div255(sc * dc + sc * (255 - da) + dc * (255 - sa))) << sh;
    }
    d[i] = sa ? out : dp;
  }
}

}  // namespace

bool layOnto(PaintContext& ctx, const Image& picture, int atX, int atY, BlendMode mode, double opacity) {
  Image& target = ctx.image;
  if (target.null() || picture.null()) return true;
  const bool over = mode == BlendMode::Normal || mode == BlendMode::Layer;
  // Plain pictures on an opaque target, or within a clip or a fade, the
  // backend draws.
  if (over && (target.opaque() || ctx.clip || (ctx.canvas && !(ctx.canvas->opacity() >= 1)))) return false;
  // Multiply inside a layer keeps the layer loop's own rounding.
  const bool layerMultiply = !target.opaque() && !ctx.clip;
  layPicture(target, picture, atX, atY, mode, opacity, ctx.clip ? *ctx.clip : target.rect(), layerMultiply);
  return true;
}

void layPicture(Image& target, const Image& picture, int atX, int atY, BlendMode mode, double opacity,
                const IntRect& within, bool layerMultiply) {
  if (mode == BlendMode::Subtract) mode = BlendMode::Normal;
  const bool own = mode == BlendMode::Normal || mode == BlendMode::Layer || (mode == BlendMode::Multiply && layerMultiply);
  const uint32_t o = own ? opacityByte(opacity) : blendOpacity(opacity), force = picture.opaque() ? 0xFF000000u : 0;
  if (o == 0) return;
  const IntRect r =
      IntRect{atX, atY, picture.width(), picture.height()}.intersected(target.rect()).intersected(within);
  for (int y = r.y; y < r.bottom(); ++y) {
    const uint32_t* s = picture.row(y - atY) + (r.x - atX);
    uint32_t* d = target.row(y) + r.x;
    if (!own) blendRow(mode, s, d, r.width, force, o);
    else if (mode == BlendMode::Multiply) multiplyAnyRow(s, d, r.width, force, o);
    else overAnyRow(s, d, r.width, force, o);
  }
  if (target.opaque())
    for (int y = r.y; y < r.bottom(); ++y)
      for (uint32_t* d = target.row(y) + r.x, *e = d + r.width; d < e; ++d) *d |= 0xFF000000u;
}

void setPlainComposition(bool on) { gPlain = on; }
bool plainComposition() { return gPlain; }

namespace {

// The kinds of one row's runs (and each run's first pixel), a whole run at a
// time so that the compiler can take it in vectors.
SALTLAB_CLONED void classifyRuns(const uint32_t* row, int w, uint32_t force, uint8_t* kind, uint32_t* colour) {
  constexpr int kRun = Coverage::kRun;
  const int runs = (w + kRun - 1) / kRun;
  for (int k = 0; k < runs; ++k) {
    const int x0 = k * kRun, n = std::min(w - x0, kRun);
    const uint32_t* p = row + x0;
    const uint32_t first = p[0] | force;
    uint32_t any = 0, all = 0xFF000000u, differ = 0;
    if (n == kRun) {
      for (int x = 0; x < kRun; ++x) {
        const uint32_t v = p[x] | force;
        any |= v;
        all &= v;
        differ |= v ^ first;
      }
    } else {
      for (int x = 0; x < n; ++x) {
        const uint32_t v = p[x] | force;
        any |= v;
        all &= v;
        differ |= v ^ first;
      }
    }
    kind[k] = (all >> 24) != 0xFF ? (any ? Coverage::Mixed : Coverage::Clear) : differ ? Coverage::Opaque : Coverage::Plain;
    colour[k] = first;
  }
}

// Whether the runs of the rows starting at `a` and `b` are of one kind and colour.
bool sameRuns(const Coverage& c, size_t a, size_t b) {
  return std::memcmp(c.kind.data() + a, c.kind.data() + b, c.runs) == 0 &&
         std::memcmp(c.colour.data() + a, c.colour.data() + b, c.runs * sizeof(uint32_t)) == 0;
}

}  // namespace

std::shared_ptr<const Coverage> Coverage::of(const Image& img) { return of(img, {}); }

std::shared_ptr<const Coverage> Coverage::of(const Image& img, const std::vector<KnownPixels>& known) {
  auto c = std::make_shared<Coverage>();
  const int w = img.width(), h = img.height();
  const uint32_t force = img.opaque() ? 0xFF000000u : 0;
  c->runs = (w + kRun - 1) / kRun;
  c->kind.assign(static_cast<size_t>(c->runs) * h, Clear);
  c->rowSpans.reserve(static_cast<size_t>(h) + 1);
  c->colour.assign(c->kind.size(), 0);
  // The runs wholly inside a known part, by row: [from, to) and the value
  // of each of their pixels.
  struct KnownRuns {
    int y0, y1, from, to;
    uint32_t value;
  };
  std::vector<KnownRuns> byRow;
  for (const KnownPixels& k : known) {
    const IntRect r = k.r.intersected(img.rect());
    const int from = (r.x + kRun - 1) / kRun, to = r.right() == w ? c->runs : r.right() / kRun;
    if (!r.empty() && from < to) byRow.push_back({r.y, r.bottom(), from, to, (k.kept ? 0u : k.colour) | force});
  }
  std::sort(byRow.begin(), byRow.end(), [](const KnownRuns& a, const KnownRuns& b) { return a.from < b.from; });
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = img.row(y);
    const size_t at = static_cast<size_t>(y) * c->runs;
    int k = 0;  // runs before k are classified
    for (const KnownRuns& kr : byRow) {
      if (y < kr.y0 || y >= kr.y1 || kr.from < k) continue;
      if (kr.from > k)
        classifyRuns(row + k * kRun, std::min(w, kr.from * kRun) - k * kRun, force, c->kind.data() + at + k,
                     c->colour.data() + at + k);
      const uint8_t kind = (kr.value >> 24) != 0xFF ? (kr.value ? Mixed : Clear) : Plain;
      std::fill(c->kind.data() + at + kr.from, c->kind.data() + at + kr.to, kind);
      std::fill(c->colour.data() + at + kr.from, c->colour.data() + at + kr.to, kr.value);
      k = kr.to;
    }
    if (k < c->runs)
      classifyRuns(row + k * kRun, w - k * kRun, force, c->kind.data() + at + k, c->colour.data() + at + k);
    c->rowSpans.push_back(static_cast<uint32_t>(c->spans.size()));
    // A row like the one above it (most rows of a large picture) has its spans.
    if (y > 0 && sameRuns(*c, at - c->runs, at)) {
      const uint32_t from = c->rowSpans[y - 1], to = c->rowSpans[y];
      for (uint32_t i = from; i < to; ++i) c->spans.push_back(c->spans[i]);
      continue;
    }
    for (int k = 0, from = 0; k <= c->runs; ++k) {
      if (k < c->runs && c->kind[at + k] == c->kind[at + from] &&
          (c->kind[at + k] != Plain || c->colour[at + k] == c->colour[at + from]))
        continue;
      if (k > from) c->spans.push_back({from, k, static_cast<Kind>(c->kind[at + from]), c->colour[at + from]});
      from = k;
    }
  }
  c->rowSpans.push_back(static_cast<uint32_t>(c->spans.size()));
  // The core: for each row, how many rows up to it each run has been opaque,
  // and the widest rectangle standing on that row (by a stack of runs whose
  // heights rise).
  // Rows alike one after another are taken together: a rectangle standing
  // on one of them but the last stands taller on the last, so the widest is
  // found on the last alone.
  std::vector<int> up(static_cast<size_t>(c->runs) + 1, 0);
  std::vector<int> rising;
  int64_t best = 0;
  for (int y = 0, alike = 1; y < h; y += alike) {
    const size_t at = static_cast<size_t>(y) * c->runs;
    alike = 1;
    while (y + alike < h && std::memcmp(c->kind.data() + at, c->kind.data() + at + alike * size_t(c->runs), c->runs) == 0)
      ++alike;
    const uint8_t* kind = c->kind.data() + at;
    for (int k = 0; k < c->runs; ++k) up[k] = kind[k] == Opaque || kind[k] == Plain ? up[k] + alike : 0;
    const int last = y + alike - 1;
    rising.clear();
    for (int k = 0; k <= c->runs; ++k) {
      while (!rising.empty() && up[rising.back()] >= up[k]) {
        const int height = up[rising.back()];
        rising.pop_back();
        const int from = rising.empty() ? 0 : rising.back() + 1;
        const int x0 = from * kRun, x1 = std::min(w, k * kRun);
        if (static_cast<int64_t>(x1 - x0) * height > best) {
          best = static_cast<int64_t>(x1 - x0) * height;
          c->core = {x0, last + 1 - height, x1 - x0, height};
        }
      }
      rising.push_back(k);
    }
  }
  return c;
}

void drawRegion(const FrameTarget& target, const std::vector<FrameItem>& items, const std::vector<IntRect>& areas,
                uint32_t background) {
  if (!target.base || target.area.empty()) return;
  const Pixels px{target};
  // The strips of every area, drawn in bands on the cores there are (each
  // strip's pixels depend on nothing but the strip).
  struct Strip {
    IntRect r;
    bool streamed;
  };
  thread_local std::vector<Strip> strips;
  strips.clear();
  for (const IntRect& area : areas) {
    IntRect a = area.intersected(target.area);
    if (a.empty()) continue;
    const int rows = static_cast<int>(std::max<int64_t>(1, kStripPixels / a.width));
    const bool streamed = static_cast<int64_t>(a.width) * a.height >= kStreamedPixels;
    for (int y = a.y; y < a.bottom(); y += rows)
      strips.push_back({{a.x, y, a.width, std::min(rows, a.bottom() - y)}, streamed});
  }
  const std::vector<Strip>& all = strips;
  const uint32_t bg = 0xFF000000u | background;
  inBands(static_cast<int>(all.size()), [&](int i) {
    const auto& [r, streamed] = all[static_cast<size_t>(i)];
    thread_local Steps touching;
    touching.clear();
    for (const FrameItem& it : items)
      if (!it.rect.intersected(r).empty() || !coverOf(it).intersected(r).empty()) touching.push_back(&it);
    if (!streamed) return compose(px, touching, r, touching.size(), 0, bg);
    // A large area's strip is laid in a buffer of the thread's own that
    // stays in its cache, then written out once, past the cache: the
    // frame's pixels are never read from memory before they are written.
    thread_local std::vector<uint32_t> kept;
    if (kept.size() < static_cast<size_t>(r.width) * r.height) kept.resize(static_cast<size_t>(r.width) * r.height);
    const FrameTarget inCache{reinterpret_cast<uint8_t*>(kept.data()), static_cast<std::ptrdiff_t>(r.width) * 4, r};
    compose(Pixels{inCache}, touching, r, touching.size(), 0, bg);
    for (int y = 0; y < r.height; ++y) streamRow(kept.data() + static_cast<size_t>(y) * r.width, px.at(r.x, r.y + y), r.width);
#if defined(__SSE2__)
    _mm_sfence();  // the streamed pixels are out before whoever waits on the strip reads them
#endif
  });
}

void drawRegion(Image& target, const std::vector<FrameItem>& items, const std::vector<IntRect>& areas,
                uint32_t background) {
  if (target.null()) return;
  drawRegion(FrameTarget{target.bits(), target.stride(), target.rect()}, items, areas, background);
}

}  // namespace saltlab
