/*
 * Keeps a surface's pixels premultiplied in packed rows and reads, writes, scans, scales and
 * blends them. Colours cross the boundary unpremultiplied: setPixel32() and fillRect() premultiply
 * what they are given, and getPixel32() converts back. Width and height drop to 0 on disposal or
 * when moved from, so bounds tests and row loops then find nothing to reach. Methods that change
 * pixels end in touch(), because drawnRect() trusts its stored answer for as long as version_
 * stands still. Drawing takes a direct loop for upright scaling in simple blend modes and goes
 * through drawInto() otherwise.
 */
#include "platform/surface/surface.h"

#include <algorithm>

namespace saltlab {

// Adding 127 rounds each product to nearest: 0x80FF0000 has alpha 128, and (255 * 128 + 127) / 255
// gives 128, so the result is 0x80800000. Colour under alpha 0 is lost.
uint32_t premultiply(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
  return (a << 24) | (mul((c >> 16) & 0xFF) << 16) | (mul((c >> 8) & 0xFF) << 8) | mul(c & 0xFF);
}

// Undoes premultiply() only approximately, since low alpha leaves few steps: a channel of 200 at
// alpha 1 is stored as 1 and comes back as 255. The cap at 255 keeps a channel larger than its
// alpha from spilling into its neighbour.
uint32_t unpremultiply(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  auto div = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return (a << 24) | (div((c >> 16) & 0xFF) << 16) | (div((c >> 8) & 0xFF) << 8) | div(c & 0xFF);
}

BitmapSurface::BitmapSurface(int width, int height, bool transparent, uint32_t fill)
    : width_(std::max(0, width)), height_(std::max(0, height)), transparent_(transparent) {
  if (!transparent_) fill |= 0xFF000000;
  pixels_ = Image(width_, height_, transparent_ ? Image::Format::Premultiplied : Image::Format::Opaque,
                  Image::Rows::Packed);
  // The new picture is already zero, so a fill that premultiplies to 0 needs no pass. An opaque
  // surface has its alpha forced first and is therefore filled even for black.
  if (premultiply(fill)) pixels_.fill(premultiply(fill));
}

BitmapSurface::BitmapSurface(const BitmapSurface& o)
    : width_(o.width_), height_(o.height_), transparent_(o.transparent_), disposed_(o.disposed_), pixels_(o.pixels_.copy()) {}

BitmapSurface& BitmapSurface::operator=(const BitmapSurface& o) {
  if (this == &o) return *this;
  width_ = o.width_;
  height_ = o.height_;
  transparent_ = o.transparent_;
  disposed_ = o.disposed_;
  // Assigning the picture itself would share its pixels, and a later write to one surface would
  // show in the other.
  pixels_ = o.pixels_.copy();
  touch();
  return *this;
}

BitmapSurface::BitmapSurface(BitmapSurface&& o) noexcept
    : width_(o.width_), height_(o.height_), transparent_(o.transparent_), disposed_(o.disposed_),
      pixels_(std::move(o.pixels_)) {
  // The size must go with the picture: o now holds a null one, and a leftover width would let
  // loops reach through it.
  o.width_ = o.height_ = 0;
  o.version_ = nextSerial();
}

BitmapSurface& BitmapSurface::operator=(BitmapSurface&& o) noexcept {
  if (this == &o) return *this;
  width_ = o.width_;
  height_ = o.height_;
  transparent_ = o.transparent_;
  disposed_ = o.disposed_;
  pixels_ = std::move(o.pixels_);
  o.width_ = o.height_ = 0;
  o.version_ = nextSerial();
  touch();
  return *this;
}

void BitmapSurface::dispose() {
  disposed_ = true;
  width_ = height_ = 0;
  pixels_ = Image();
  touch();
}

namespace {

// Clear pixels are skipped 16 at a time (a test the compiler takes in
// vectors): effects' surfaces are mostly clear.
constexpr int kClearRun = 16;

inline bool clearRun(const uint32_t* p) {
  uint32_t any = 0;
  for (int k = 0; k < kClearRun; ++k) any |= p[k];
  return !any;
}

// The first pixel of r[0, n) that is not clear, or n.
int firstDrawn(const uint32_t* r, int n) {
  // Whole runs are tested only while 16 pixels remain, so nothing past n is read. With n = 40 and
  // the first drawn pixel at 20, one run is skipped and single steps cover 16 to 20.
  int i = 0;
  while (i + kClearRun <= n && clearRun(r + i)) i += kClearRun;
  while (i < n && !r[i]) ++i;
  return i;
}

// One past the last pixel of r[0, n) that is not clear (r has one).
int lastDrawn(const uint32_t* r, int n) {
  // The single-step loop has no lower bound and would run off the row if it were all clear;
  // drawnRect() calls this only after firstDrawn() has found a pixel.
  int i = n;
  while (i >= kClearRun && clearRun(r + i - kClearRun)) i -= kClearRun;
  while (!r[i - 1]) --i;
  return i;
}

}  // namespace

// An opaque surface counts as drawn throughout. For a transparent one the bounds are scanned once
// per version and kept, so a write that leaves version_ alone would get a stale rectangle.
IntRect BitmapSurface::drawnRect() const {
  if (!transparent_ || width_ == 0 || height_ == 0) return rect();
  if (drawnVersion_ == version_) return drawn_;
  // The bounds start inside out, so a surface with no drawn pixel ends with right at 0 and yields
  // the empty rectangle. Right and bottom are exclusive: a lone pixel at (3, 5) gives left 3,
  // right 4, top 5, bottom 6.
  int left = width_, right = 0, top = height_, bottom = 0;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* r = row(y);
    const int l = firstDrawn(r, width_);
    if (l == width_) continue;
    const int rr = lastDrawn(r, width_);
    left = std::min(left, l);
    right = std::max(right, rr);
    top = std::min(top, y);
    bottom = y + 1;
  }
  drawn_ = right > left ? IntRect{left, top, right - left, bottom - top} : IntRect{};
  drawnVersion_ = version_;
  return drawn_;
}

uint32_t BitmapSurface::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return unpremultiply(row(y)[x]);
}

void BitmapSurface::setPixel32(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!transparent_) argb |= 0xFF000000;
  row(y)[x] = premultiply(argb);
  touch();
}

// Replaces pixels, alpha included, without blending; filling with 0 clears a transparent surface
// and blackens an opaque one.
void BitmapSurface::fillRect(const IntRect& r, uint32_t argb) {
  IntRect c = r.intersected(rect());
  if (c.empty()) return;
  if (!transparent_) argb |= 0xFF000000;
  uint32_t p = premultiply(argb);
  for (int y = c.y; y < c.bottom(); ++y) std::fill(row(y) + c.x, row(y) + c.right(), p);
  touch();
}

}  // namespace saltlab

// ---- operations ----

#include <cmath>
#include <cstring>

#include "platform/display/display.h"
#include "platform/surface/pixel_ops.h"
#include "platform/render/render.h"
#include "platform/surface/surface_filter.h"

namespace saltlab {

void BitmapSurface::draw(const DisplayObject& source, const Matrix& matrix, const ColorTransform& colour,
                         BlendMode blend, const IntRect* clip, bool smoothing) {
  if (disposed_ || width_ == 0 || height_ == 0) return;
  drawInto(*this, source, matrix, colour, blend, clip, smoothing);
}

void BitmapSurface::draw(const DisplayObject& source, const Matrix& matrix, const ColorTransform& colour) {
  draw(source, matrix, colour, BlendMode::Normal);
}

void BitmapSurface::draw(const BitmapSurface& source, const Matrix& matrix, const ColorTransform& colour) {
  draw(source, matrix, colour, BlendMode::Normal);
}

namespace {

// Per-channel lookup tables of a colour transform on unpremultiplied bytes.
struct ColourLut {
  uint8_t a[256], r[256], g[256], b[256];
  // Offsets are in byte units and results are held to 0..255: with multiplier 1.5 and offset 10,
  // 100 becomes 160 and 200, at 310, becomes 255.
  explicit ColourLut(const ColorTransform& t) {
    for (int v = 0; v < 256; ++v) {
      auto f = [v](double m, double o) {
        return static_cast<uint8_t>(px::clampByte(static_cast<int>(std::floor(v * m + o + 0.5))));
      };
      a[v] = f(t.alphaMultiplier, t.alphaOffset);
      r[v] = f(t.redMultiplier, t.redOffset);
      g[v] = f(t.greenMultiplier, t.greenOffset);
      b[v] = f(t.blueMultiplier, t.blueOffset);
    }
  }
  uint32_t apply(uint32_t p) const {
    // A pixel opaque before and after has the same bytes in both forms, so both conversions can be
    // skipped.
    if ((p >> 24) == 255 && a[255] == 255) return px::pack(255, r[(p >> 16) & 0xFF], g[(p >> 8) & 0xFF], b[p & 0xFF]);
    uint32_t u = unpremultiply(p);
    uint32_t out = px::pack(a[u >> 24], r[(u >> 16) & 0xFF], g[(u >> 8) & 0xFF], b[u & 0xFF]);
    return premultiply(out);
  }
};

}  // namespace

void BitmapSurface::draw(const BitmapSurface& source, const Matrix& m, const ColorTransform& colour,
                         BlendMode blend, const IntRect* clip, bool smoothing) {
  if (disposed_ || width_ == 0 || height_ == 0 || source.width() == 0 || source.height() == 0) return;
  // Without rotation or skew, columns and rows can be sampled independently. Positive scales also
  // keep axis() from dividing by zero or running backwards.
  const bool direct = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0 &&
                      (blend == BlendMode::Normal || blend == BlendMode::Layer || blend == BlendMode::Subtract);
  if (!direct) {
    drawInto(*this, source, m, colour, blend, clip, smoothing);
    return;
  }
  // Drawing a surface onto itself reads a copy.
  std::shared_ptr<BitmapSurface> keep;
  const BitmapSurface* src = &source;
  if (src == this) {
    keep = clone();
    src = keep.get();
  }
  const int sw = src->width(), sh = src->height();
  Rect dr = m.mapRect({0, 0, double(sw), double(sh)});
  // Pixels whose centres lie inside the mapped rectangle.
  int x0 = static_cast<int>(std::ceil(dr.x - 0.5)), x1 = static_cast<int>(std::ceil(dr.right() - 0.5));
  // Rounding this way includes a centre on the near edge and leaves out one on the far edge, so
  // abutting pictures neither overlap nor leave a gap: an extent from 2.5 to 4.5 covers pixels 2
  // and 3.
  int y0 = static_cast<int>(std::ceil(dr.y - 0.5)), y1 = static_cast<int>(std::ceil(dr.bottom() - 0.5));
  IntRect area = IntRect{x0, y0, x1 - x0, y1 - y0}.intersected(rect());
  if (clip) area = area.intersected(*clip);
  if (area.empty()) return;

  // Source sample of each column and row: nearest, or two neighbours and a weight.
  std::vector<int> c0(area.width), c1(area.width), cw(area.width), r0(area.height), r1(area.height), rw(area.height);
  auto axis = [smoothing](double scale, double offset, int n, int first, int count, int* i0, int* i1, int* w) {
    for (int k = 0; k < count; ++k) {
      // Maps the output pixel's centre back into the source. At scale 2 and offset 0, pixel 1
      // gives 0.75: nearest takes sample 0, while smoothing takes f = 0.25, hence samples 0 and 1
      // with weight 64 of 256. Clamping repeats the edge pixels.
      double u = (first + k + 0.5 - offset) / scale;
      if (!smoothing) {
        int i = std::clamp(static_cast<int>(std::floor(u)), 0, n - 1);
        i0[k] = i1[k] = i;
        w[k] = 0;
        continue;
      }
      double f = std::clamp(u - 0.5, 0.0, double(n - 1));
      int i = static_cast<int>(f);
      i0[k] = i;
      i1[k] = std::min(i + 1, n - 1);
      w[k] = static_cast<int>(std::lround((f - i) * 256));
    }
  };
  axis(m.a, m.tx, sw, area.x, area.width, c0.data(), c1.data(), cw.data());
  axis(m.d, m.ty, sh, area.y, area.height, r0.data(), r1.data(), rw.data());

  const bool plainColour = colour.identity();
  // Effects draw through the same transform frame after frame: keep its tables.
  thread_local std::unique_ptr<ColourLut> cachedLut;
  thread_local ColorTransform cachedFor;
  const ColourLut* lut = nullptr;
  if (!plainColour) {
    // One set of tables is kept per thread, so alternating transforms rebuild it at each change.
    // The null test matters on first use, when cachedFor matches a default transform but no tables
    // exist.
    if (!cachedLut || !(cachedFor == colour)) {
      cachedLut = std::make_unique<ColourLut>(colour);
      cachedFor = colour;
    }
    lut = cachedLut.get();
  }
  const bool subtract = blend == BlendMode::Subtract;
  const uint32_t forceAlpha = transparent_ ? 0 : 0xFF000000u;

  // With smoothing, each output row first blends its two source rows.
  std::vector<uint32_t> blended(smoothing ? sw : 0);
  for (int j = 0; j < area.height; ++j) {
    const uint32_t* ra = src->row(r0[j]);
    if (smoothing) {
      const uint32_t* rb = src->row(r1[j]);
      const uint32_t wy = rw[j];
      for (int k = 0; k < sw; ++k) blended[k] = wy ? px::mix(ra[k], rb[k], wy) : ra[k];
      ra = blended.data();
    }
    uint32_t* d = row(area.y + j) + area.x;
    for (int i = 0; i < area.width; ++i) {
      // Mixing happens on premultiplied pixels and before the colour tables, so clear neighbours
      // add no colour of their own to an edge.
      uint32_t s = smoothing ? px::mix(ra[c0[i]], ra[c1[i]], cw[i]) : ra[c0[i]];
      if (lut) s = lut->apply(s);
      d[i] = (subtract ? px::subtract(s, d[i]) : px::over(s, d[i])) | forceAlpha;
    }
  }
  touch();
}

void BitmapSurface::applyFilter(const BitmapSurface& source, const IntRect& sourceRect, int destX, int destY,
                                const SurfaceFilter& filter) {
  if (disposed_ || source.disposed()) return;
  filter.applySurface(source, sourceRect, *this, destX, destY);
}

void BitmapSurface::scroll(int dx, int dy) {
  if (disposed_ || (dx == 0 && dy == 0)) return;
  // The part of the surface still covered after the move. With width 10 and dx = 3, columns 3 to 9
  // are filled from 0 to 6. Uncovered pixels keep their old contents, and a move beyond the whole
  // size changes nothing.
  IntRect d = IntRect{dx, dy, width_, height_}.intersected(rect());
  if (d.empty()) return;
  auto moveRow = [&](int y) { std::memmove(row(y) + d.x, row(y - dy) + (d.x - dx), d.width * 4u); };
  // Rows are taken from the side they move towards, so each is read before it is overwritten.
  // Overlap within a row, when dy is 0, is left to memmove.
  if (dy > 0)
    for (int y = d.bottom() - 1; y >= d.y; --y) moveRow(y);
  else
    for (int y = d.y; y < d.bottom(); ++y) moveRow(y);
  touch();
}

std::shared_ptr<BitmapSurface> BitmapSurface::clone() const { return std::make_shared<BitmapSurface>(*this); }

void BitmapSurface::copyPixels(const BitmapSurface& source, const IntRect& sourceRect, int destX, int destY,
                               bool mergeAlpha) {
  if (disposed_ || source.disposed()) return;
  IntRect s = sourceRect.intersected(source.rect());
  if (s.empty()) return;
  // Clipping the source shifts the destination equally: a sourceRect starting at -3 with destX 10
  // puts source column 0 at column 13.
  int ox = destX + (s.x - sourceRect.x), oy = destY + (s.y - sourceRect.y);
  IntRect d = IntRect{ox, oy, s.width, s.height}.intersected(rect());
  if (d.empty()) return;
  std::vector<uint32_t> tmp;
  const uint32_t* base = nullptr;
  int stride = 0, bx = 0, by = 0;
  if (&source == this) {
    tmp.assign(data(), data() + static_cast<size_t>(width_) * height_);
    base = tmp.data();
    stride = width_;
  } else {
    base = source.data();
    // Width serves as the row step only because surfaces are made with packed rows.
    stride = source.width();
  }
  bx = s.x - ox;
  by = s.y - oy;
  const bool opaque = !transparent_;
  for (int y = d.y; y < d.bottom(); ++y) {
    const uint32_t* sp = base + static_cast<size_t>(y + by) * stride + (d.x + bx);
    uint32_t* dp = row(y) + d.x;
    for (int x = 0; x < d.width; ++x) {
      uint32_t p = sp[x];
      // Merging lays the pixel over what is there. A plain copy into an opaque surface restores
      // full colour first, so 0x80800000 lands as 0xFFFF0000 and a clear pixel as black.
      if (mergeAlpha) p = px::over(p, dp[x]);
      else if (opaque && (p >> 24) != 255) p = unpremultiply(p);
      dp[x] = opaque ? (p | 0xFF000000u) : p;
    }
  }
  touch();
}

}  // namespace saltlab
