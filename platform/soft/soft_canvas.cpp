/*
 * Draws shapes, pictures and text into an image by working out coverage and compositing a colour
 * source through it. Shapes become outlines, are mapped by the current matrix to device pixels and
 * go to paintDevice, which rasterises them within the clip. Unscaled pictures and upright solid
 * text take shorter ways that walk pixel rows directly, and so apply the clip's rectangle and mask
 * themselves. Matrix, clip, opacity and antialiasing flags are shared through state_. The clipping
 * methods keep a non-empty clip inside the target, and the row loops index pixels relying on that.
 */
#include "platform/soft/soft_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/soft/fonts.h"
#include "platform/soft/svg.h"
#include "platform/surface/pixel_ops.h"
#include "platform/surface/surface.h"

namespace saltlab::soft {

namespace {

bool near(double a, double b) { return std::abs(a - b) < 1e-9; }
// Mirrored scales pass as well, so callers that need positive scales check for them; a quarter
// turn does not pass.
bool axisAligned(const Matrix& m) { return near(m.b, 0) && near(m.c, 0); }
// Rounds as the painter rounds device coordinates (half up).
int rounded(double v) { return static_cast<int>(std::floor(std::clamp(v, -1e9, 1e9) + 0.5)); }

// The longer of the two mapped unit axes: a scale of 2 across and 3 down gives 3, so curves are
// flattened finely enough for the more enlarged direction.
double scaleOf(const Matrix& m) {
  return std::sqrt(std::max(m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d));
}


// The width comes separately from the pen because a hairline is stroked at 1 whatever the pen
// says.
StrokeStyle styleOf(const Pen& pen, double width) {
  StrokeStyle s;
  s.width = width;
  s.cap = pen.round ? Cap::Round : Cap::Square;
  s.join = pen.round ? Join::Round : Join::Bevel;
  return s;
}

Paint solidPaint(Colour64 c) {
  Paint p;
  p.colour = c;
  return p;
}

}  // namespace

// ppu sets just the flattening tolerance; the points stay in the figure's own units and the caller
// maps them.
Outline outlineOf(const Drawing::Figure& f, double ppu) {
  Outline o(ppu);
  switch (f.kind) {
    case Drawing::Figure::Rectangle: o.addRect(f.x, f.y, f.w, f.h); break;
    case Drawing::Figure::RoundRect: o.addRoundRect(f.x, f.y, f.w, f.h, f.radius, f.radius); break;
    case Drawing::Figure::Ellipse: o.addEllipse(f.x, f.y, f.w, f.h); break;
    case Drawing::Figure::Path:
      // The contours are left open. A fill takes them as closed anyway, but a stroke sees open
      // ends and their caps.
      for (auto& s : f.path) {
        if (s.kind == Drawing::Segment::Move) o.moveTo({s.x, s.y});
        else if (s.kind == Drawing::Segment::Line) o.lineTo({s.x, s.y});
        else o.quadTo({s.cx, s.cy}, {s.x, s.y});
      }
      break;
  }
  return o;
}

SoftCanvas::SoftCanvas(Image& target) : target_(target) {
  // A null target gets an empty clip.
  state_.clip = {0, 0, target.null() ? 0 : target.width(), target.null() ? 0 : target.height(), {}};
}

void SoftCanvas::restore() {
  // A restore with nothing saved leaves the state as it is.
  if (saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
}

// Narrows the clip, never widens it. An axis-aligned rectangle is rounded to whole pixels and
// needs no new mask; a turned one needs a mask for its partly covered edges.
void SoftCanvas::clipTo(const Rect& r) {
  state_.clipped = true;
  ClipRegion& c = state_.clip;
  const Matrix& m = state_.m;
  if (axisAligned(m)) {
    const Rect d = m.mapRect(r);
    const int x0 = std::max(c.x0, rounded(d.x)), y0 = std::max(c.y0, rounded(d.y));
    const int x1 = std::min(c.x1, rounded(d.right())), y1 = std::min(c.y1, rounded(d.bottom()));
    // max keeps the size from going negative when the two do not meet: a clip of 0..10 against
    // 20..30 gives 20..20, which is empty.
    ClipRegion n{x0, y0, std::max(x0, x1), std::max(y0, y1), {}};
    // A mask is indexed from its own rectangle's corner, so the part still inside is copied out to
    // match the new corner.
    if (!c.mask.empty() && !n.empty()) {
      n.mask.resize(static_cast<size_t>(n.x1 - n.x0) * (n.y1 - n.y0));
      for (int y = n.y0; y < n.y1; ++y)
        std::copy_n(c.maskRow(y) + (n.x0 - c.x0), n.x1 - n.x0, n.mask.data() + static_cast<size_t>(y - n.y0) * (n.x1 - n.x0));
    }
    c = std::move(n);
    return;
  }
  // Turned: a coverage mask of the rectangle within the clip so far.
  Outline o;
  o.addRect(r.x, r.y, r.width, r.height);
  o.map(m);
  const Rect b = o.bounds();
  // Rounded outwards, so pixels the edges touch in part stay within the mask.
  ClipRegion n{std::max(c.x0, static_cast<int>(std::floor(b.x))), std::max(c.y0, static_cast<int>(std::floor(b.y))),
               std::min(c.x1, static_cast<int>(std::ceil(b.right()))), std::min(c.y1, static_cast<int>(std::ceil(b.bottom()))),
               {}};
  if (n.empty()) {
    c = {0, 0, 0, 0, {}};
    return;
  }
  const int w = n.x1 - n.x0;
  n.mask.assign(static_cast<size_t>(w) * (n.y1 - n.y0), 0);
  // Rasterised against the old clip, whose mask is applied before the sink, so the values stored
  // already combine both clips. c must therefore stay untouched until the new region replaces it
  // below.
  rasterise(o.contours(), FillRule::NonZero, c, state_.antialias, [&](int y, int x, int len, const uint8_t* cov, int k) {
    const int from = std::max(x, n.x0), to = std::min(x + len, n.x1);
    for (int xx = from; xx < to; ++xx)
      n.mask[static_cast<size_t>(y - n.y0) * w + (xx - n.x0)] = cov ? cov[xx - x] : static_cast<uint8_t>(k);
  });
  c = std::move(n);
}

// Replaces the clip instead of narrowing it: an earlier rectangle or mask is dropped, and the
// target's edges are the one limit kept.
void SoftCanvas::clipToPixels(const IntRect& r) {
  state_.clipped = true;
  const Rect d = state_.m.mapRect({double(r.x), double(r.y), double(r.width), double(r.height)});
  const int w = target_.null() ? 0 : target_.width(), h = target_.null() ? 0 : target_.height();
  const int x0 = std::clamp(rounded(d.x), 0, w), y0 = std::clamp(rounded(d.y), 0, h);
  // Clamping from x0 and y0 up keeps the region from having a negative size.
  const int x1 = std::clamp(rounded(d.right()), x0, w), y1 = std::clamp(rounded(d.bottom()), y0, h);
  state_.clip = {x0, y0, x1, y1, {}};
}

double SoftCanvas::pixelsPerUnit() const { return scaleOf(state_.m); }

// The contours and the source must both be in device space already. The clip's mask is applied by
// rasterise, so the sink just paints: per-pixel coverage, or a run of one value.
void SoftCanvas::paintDevice(const std::vector<Contour>& contours, FillRule rule, const Source& src, bool antialias) {
  if (target_.null()) return;
  rasterise(contours, rule, state_.clip, antialias,
            [&](int y, int x, int len, const uint8_t* cov, int k) {
              if (cov) paintSpan(target_, src, y, x, len, cov);
              else paintRun(target_, src, y, x, len, static_cast<uint32_t>(k));
            });
}

// The outline is taken by value because mapping changes its points. The paint's matrix is joined
// with the current one so that a gradient follows the shape.
void SoftCanvas::fillOutline(Outline o, FillRule rule, const Paint& paint) {
  o.map(state_.m);
  paintDevice(o.contours(), rule, gradientSource(paint, paint.matrix.then(state_.m), state_.opacity, state_.byComponent), state_.antialias);
}

void SoftCanvas::strokeOutline(const Outline& o, const StrokeStyle& style, const Paint& paint) {
  Outline s = soft::strokeOutline(o, style);
  s.map(state_.m);
  paintDevice(s.contours(), FillRule::NonZero, gradientSource(paint, paint.matrix.then(state_.m), state_.opacity, state_.byComponent),
              state_.antialias);
}

void SoftCanvas::fill(const Drawing::Figure& f, const Paint& paint) {
  fillOutline(outlineOf(f, pixelsPerUnit()), FillRule::EvenOdd, paint);
}

void SoftCanvas::stroke(const Drawing::Figure& f, const Pen& pen) {
  // Written as a negated test so that a NaN width counts as a hairline too.
  if (pen.hairline || !(pen.width > 0)) {
    // One device pixel wide whatever the transform.
    Outline o = outlineOf(f, pixelsPerUnit());
    // Mapped before widening, the reverse of strokeOutline, so the width of 1 is measured in
    // device pixels.
    o.map(state_.m);
    Outline s = soft::strokeOutline(o, styleOf(pen, 1));
    paintDevice(s.contours(), FillRule::NonZero, solidSource(pen.colour, state_.opacity), state_.antialias);
    return;
  }
  strokeOutline(outlineOf(f, pixelsPerUnit()), styleOf(pen, pen.width), solidPaint(pen.colour));
}

void SoftCanvas::drawRoundRect(const Rect& r, double radius, const Paint& paint, const Pen& pen) {
  Drawing::Figure f;
  f.kind = Drawing::Figure::RoundRect;
  f.x = r.x, f.y = r.y, f.w = r.width, f.h = r.height, f.radius = radius;
  fill(f, paint);
  // Stroked last so the border lies over the fill. A pen of width 0 still draws, as a hairline.
  stroke(f, pen);
}

void SoftCanvas::fillRect(const Rect& r, Colour64 c) {
  Outline o;
  o.addRect(r.x, r.y, r.width, r.height);
  o.map(state_.m);
  paintDevice(o.contours(), FillRule::EvenOdd, solidSource(c, state_.opacity), state_.antialias);
}

void SoftCanvas::fillPixels(const IntRect& r, Colour64 c) {
  const Rect d = state_.m.mapRect({double(r.x), double(r.y), double(r.width), double(r.height)});
  Outline o;
  const double x0 = rounded(d.x), y0 = rounded(d.y);
  // Both edges are rounded, not the size, so neighbours meet without gap or overlap: at scale 1.5,
  // units 0..1 and 1..2 become pixels 0..2 and 2..3.
  o.addRect(x0, y0, rounded(d.right()) - x0, rounded(d.bottom()) - y0);
  paintDevice(o.contours(), FillRule::EvenOdd, solidSource(c, state_.opacity), false);
}

void SoftCanvas::fillPolygon(const std::vector<Point>& corners, Colour64 c) {
  Outline o;
  o.addPolygon(corners);
  o.map(state_.m);
  paintDevice(o.contours(), FillRule::EvenOdd, solidSource(c, state_.opacity), state_.antialias);
}

void SoftCanvas::blit(const Image& img, int x, int y) {
  if (img.null() || target_.null()) return;
  const ClipRegion& c = state_.clip;
  const int x0 = std::max(c.x0, x), y0 = std::max(c.y0, y);
  const int x1 = std::min(c.x1, x + img.width()), y1 = std::min(c.y1, y + img.height());
  if (x1 <= x0 || y1 <= y0) return;
  // Opacity in 256ths, so that full opacity is exactly 256 and the >> 8 below loses nothing: (255
  // * 256) >> 8 = 255.
  const uint32_t ca = static_cast<uint32_t>(std::lround(state_.opacity * 256));
  if (ca == 0) return;
  // The top byte of an opaque image need not hold 255, so alpha is forced on before it is used.
  const uint32_t srcFill = img.opaque() ? 0xFF000000u : 0;
  const uint32_t dstFill = target_.opaque() ? 0xFF000000u : 0;
  for (int yy = y0; yy < y1; ++yy) {
    const uint32_t* s = img.row(yy - y) + (x0 - x);
    uint32_t* d = target_.row(yy) + x0;
    const uint8_t* m = c.maskRow(yy);
    if (m) m += x0 - c.x0;
    const int n = x1 - x0;
    if (!m && ca >= 256) {
      for (int i = 0; i < n; ++i) {
        const uint32_t p = s[i] | srcFill;
        const uint32_t a = p >> 24;
        if (a == 255) d[i] = p;
        else if (p) d[i] = p + px::scale(d[i] | dstFill, 255 - a);
      }
      continue;
    }
    for (int i = 0; i < n; ++i) {
      uint32_t k = m ? m[i] : 255;
      k = (k * ca) >> 8;
      if (!k) continue;
      uint32_t p = s[i] | srcFill;
      // Premultiplied, so colour and alpha are scaled together.
      if (k < 255) p = px::scale(p, k);
      const uint32_t a = p >> 24;
      if (a == 255) d[i] = p;
      else if (p) d[i] = p + px::scale(d[i] | dstFill, 255 - a);
    }
  }
}

void SoftCanvas::drawPicture(const Image& img) {
  if (img.null() || img.width() <= 0 || img.height() <= 0) return;
  const Matrix& m = state_.m;
  // Such a matrix flattens the picture to a line or a point, leaving no area to paint.
  if (!m.invertible()) return;
  const bool whole = near(m.tx, std::round(m.tx)) && near(m.ty, std::round(m.ty));
  // At scale 1 the pixels can be copied as they are. A fractional offset also goes this way when
  // smoothing is off, rounded to the nearest pixel.
  if (axisAligned(m) && near(m.a, 1) && near(m.d, 1) && (whole || !state_.smooth)) {
    blit(img, rounded(m.tx), rounded(m.ty));
    return;
  }
  const Source src = pictureSource(img, m, state_.smooth, state_.opacity);
  Outline o;
  if (axisAligned(m)) {
    // Scaled: the picture's whole pixels, its edges rounded.
    const Rect d = m.mapRect({0, 0, double(img.width()), double(img.height())});
    const double x0 = rounded(d.x), y0 = rounded(d.y);
    o.addRect(x0, y0, rounded(d.right()) - x0, rounded(d.bottom()) - y0);
    paintDevice(o.contours(), FillRule::EvenOdd, src, false);
    return;
  }
  o.addRect(0, 0, img.width(), img.height());
  o.map(m);
  paintDevice(o.contours(), FillRule::EvenOdd, src, state_.antialias);
}

void SoftCanvas::drawPictureAt(const Image& img, int x, int y) { blit(img, x, y); }

// Paints one glyph's coverage with its top left corner at device pixel x, y, cut to the clip.
void SoftCanvas::layCoverage(const GlyphPicture& g, int x, int y, const Source& src) {
  if (g.w <= 0 || g.h <= 0 || target_.null()) return;
  const ClipRegion& c = state_.clip;
  const int x0 = std::max(c.x0, x), y0 = std::max(c.y0, y);
  const int x1 = std::min(c.x1, x + g.w), y1 = std::min(c.y1, y + g.h);
  if (x1 <= x0 || y1 <= y0) return;
  // Scratch row kept between calls so that each glyph does not allocate; its old contents are
  // overwritten before use.
  thread_local std::vector<uint8_t> row;
  row.resize(static_cast<size_t>(x1 - x0));
  const bool aliased = !state_.textAntialias;
  for (int yy = y0; yy < y1; ++yy) {
    const uint8_t* a = g.alpha.data() + static_cast<size_t>(yy - y) * g.w + (x0 - x);
    const uint8_t* m = c.maskRow(yy);
    if (m || aliased) {
      // Text without antialiasing takes the pixels it covers at least half.
      for (int i = 0; i < x1 - x0; ++i) {
        const uint32_t k = aliased ? (a[i] >= 128 ? 255u : 0u) : a[i];
        // Glyph and mask coverage multiply: 200 under a mask of 128 gives (25600 + 127) / 255 =
        // 100.
        row[i] = static_cast<uint8_t>(m ? (k * m[x0 - c.x0 + i] + 127) / 255 : k);
      }
      a = row.data();
    }
    paintSpan(target_, src, yy, x0, x1 - x0, a);
  }
}

// origin is the start of the baseline. Glyph positions count from the top of the line, hence the
// ascent taken off each y.
void SoftCanvas::drawGlyphs(const Font& font, double pixelSize, Point origin, const std::string& text,
                            const Paint& paint) {
  const TextLine line = layoutAt(font, pixelSize, text);
  if (!line.valid) return;
  const Matrix& m = state_.m;
  // Glyph pictures are rasterised at one size, so they serve just for equal, positive scales.
  const bool upright = axisAligned(m) && m.a > 0 && near(m.a, m.d);
  if (upright && paint.kind == Paint::Solid) {
    const Source src = solidSource(paint.colour, state_.opacity);
    for (const GlyphRun& run : line.runs)
      for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const Point d = m.map({origin.x + run.positions[i].x, origin.y + run.positions[i].y - line.ascent});
        const double fx = std::floor(d.x);
        // The horizontal position is kept to a quarter pixel: 10.6 gives fx = 10 and sub = 0.5.
        // Vertically the glyph goes to a whole row.
        const double sub = std::floor((d.x - fx) * 4) / 4;
        auto g = glyphPicture(run.face, run.pixelSize * m.a, run.glyphs[i], sub);
        layCoverage(*g, static_cast<int>(fx) + g->dx, rounded(d.y) + g->dy, src);
      }
    return;
  }
  // Turned, slanted or painted: the glyphs' outlines through the transform.
  Outline o(pixelsPerUnit());
  for (const GlyphRun& run : line.runs)
    for (size_t i = 0; i < run.glyphs.size(); ++i)
      glyphOutline(run.face, run.pixelSize, run.glyphs[i],
                   {origin.x + run.positions[i].x, origin.y + run.positions[i].y - line.ascent}, o);
  o.map(m);
  // All the glyphs are filled as one outline by the non-zero rule, so overlapping ones neither
  // cancel out nor get painted twice in translucent colour.
  paintDevice(o.contours(), FillRule::NonZero, gradientSource(paint, paint.matrix.then(m), state_.opacity, state_.byComponent),
              state_.textAntialias);
}

void SoftCanvas::drawText(const Font& font, Point origin, const std::string& text, Colour64 c) {
  drawGlyphs(font, std::max(1, font.pixelSize), origin, text, solidPaint(c));
}

void SoftCanvas::drawTextCentred(const Font& font, const Rect& box, const std::string& text, Colour64 c) {
  Font f = font;
  // Centred text is set upright even when the font asks for italic; measuring and drawing both use
  // this copy.
  f.italic = false;
  const double px = std::max(1, f.pixelSize);
  const TextLine line = layoutAt(f, px, text);
  const FontMetrics fm = metricsAt(f, px);
  const double w = advanceAt(f, px, text);
  const double ascent = line.valid ? line.ascent : fm.ascent;
  const double x = box.x + (box.width - w) / 2;
  // Centres ascent plus descent, then steps down to the baseline: a box of height 30 at 0 with
  // ascent 12 and descent 4 gives 7 + 12 = 19.
  const double y = box.y + (box.height - (ascent + fm.descent)) / 2 + ascent;
  drawGlyphs(f, px, {x, y}, text, solidPaint(c));
}

void SoftCanvas::drawSvg(const SvgDocument& doc, const Rect& box) {
  // A document that is not a SvgDrawing draws nothing.
  if (auto* d = dynamic_cast<const SvgDrawing*>(&doc)) d->render(*this, box);
}

}  // namespace saltlab::soft
