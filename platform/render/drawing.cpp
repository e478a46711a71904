// Vector drawings through the backend's outlines.
#include <algorithm>
#include <cmath>

#include "platform/backend.h"
#include "platform/display/display.h"
#include "platform/render/paint_context.h"

namespace saltlab {

namespace {

Paint paintOf(const Drawing::Figure& f) {
  Paint paint;
  if (f.solid) {
    paint.colour = colour64(*f.solid, f.solidAlpha);
    return paint;
  }
  const GradientFill& g = *f.gradient;
  size_t n = std::min({g.colors.size(), g.alphas.size(), g.ratios.size()});
  for (size_t i = 0; i < n; ++i)
    paint.stops.push_back({std::clamp(g.ratios[i] / 255.0, 0.0, 1.0), colour64(g.colors[i], g.alphas[i])});
  std::stable_sort(paint.stops.begin(), paint.stops.end(), [](auto& a, auto& b) { return a.at < b.at; });
  paint.spread = g.spread;
  // The gradient square's own space: -819.2..819.2 along x.
  if (g.type == GradientType::Linear) {
    paint.kind = Paint::Linear;
    paint.x0 = -819.2;
    paint.x1 = 819.2;
  } else {
    paint.kind = Paint::Radial;
    paint.radius = 819.2;
    paint.x1 = std::clamp(g.focalPointRatio, -0.99, 0.99) * 819.2;
  }
  paint.matrix = g.matrix;
  return paint;
}

Pen penOf(const LineStyle& l) {
  Pen pen;
  pen.colour = colour64(l.color, l.alpha);
  if (l.thickness <= 0) pen.hairline = true;
  else pen.width = l.thickness;
  return pen;
}

// Device pixels, of a drawing through `m` (scaling and moving only).
struct Pixels {
  int x0, y0, x1, y1;
  IntRect rect() const { return {x0, y0, x1 - x0, y1 - y0}; }
};

// Every pixel the figure can touch, its stroke and antialiasing included.
Pixels reachOf(const Drawing::Figure& f, const Matrix& m) {
  Rect b = figureBox(f);
  if (f.line.thickness >= 0) b = b.adjusted(std::max(f.line.thickness, 1.0) / 2);
  const Rect d = m.mapRect(b);
  return {static_cast<int>(std::floor(d.x)) - 2, static_cast<int>(std::floor(d.y)) - 2,
          static_cast<int>(std::ceil(d.right())) + 2, static_cast<int>(std::ceil(d.bottom())) + 2};
}

// The pixels wholly inside a rectangle figure's box less `inset` units on
// each side, less one more pixel for the antialiasing's sake.
Pixels insideOf(const Drawing::Figure& f, const Matrix& m, double inset) {
  const Rect b = figureBox(f);
  const Rect d = m.mapRect({b.x + inset, b.y + inset, b.width - 2 * inset, b.height - 2 * inset});
  return {static_cast<int>(std::ceil(d.x)) + 1, static_cast<int>(std::ceil(d.y)) + 1,
          static_cast<int>(std::floor(d.right())) - 1, static_cast<int>(std::floor(d.bottom())) - 1};
}

// A part of one colour is worth filling or knowing on its own from this many pixels.
constexpr int64_t kSplitFrom = 64 * 64;

bool unturned(const Matrix& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0; }

// Where a linear gradient with pad spread fills a rectangle figure with
// one colour: pixels whose centres lie beyond either end of the gradient
// by a margin (the toolkit steps along a row in fixed point, so pixels near
// an end may take the colour of the table's last entry but one). The part
// is whole rows of the figure, or the right-hand end of all its rows, so
// that what is left of each row starts where the row started, or holds the
// one colour only (the gradient is worked out afresh at each run's start).
struct PadPart {
  IntRect r;
  bool far = false;  // the gradient's far end (else its near end)
};

PadPart padPartOf(const Drawing::Figure& f, const Paint& paint, const Matrix& m) {
  if (f.kind != Drawing::Figure::Rectangle || paint.kind != Paint::Linear || paint.spread != SpreadMethod::Pad ||
      !unturned(m))
    return {};
  const Matrix toDevice = paint.matrix.then(m);
  if (!toDevice.invertible()) return {};
  const Matrix toGradient = toDevice.inverted();
  const double ux = paint.x1 - paint.x0, uy = paint.y1 - paint.y0, len2 = ux * ux + uy * uy;
  if (!(len2 > 0)) return {};
  // t at the centre of device pixel (x, y).
  auto at = [&](int x, int y) {
    const Point g = toGradient.map({x + 0.5, y + 0.5});
    return ((g.x - paint.x0) * ux + (g.y - paint.y0) * uy) / len2;
  };
  constexpr double kMargin = 1.0 / 16;
  const Pixels in = insideOf(f, m, 0), reach = reachOf(f, m);
  if (in.x1 <= in.x0 || in.y1 <= in.y0 || int64_t(in.x1 - in.x0) * (in.y1 - in.y0) < kSplitFrom) return {};
  PadPart best;
  for (const bool far : {true, false}) {
    auto beyond = [&](int x, int y) { return far ? at(x, y) >= 1 + kMargin : at(x, y) <= -kMargin; };
    // Whole rows (t is linear, so a row's ends say it all).
    int y0 = in.y1, y1 = in.y1;
    for (int y = in.y0; y < in.y1; ++y) {
      const bool all = beyond(reach.x0, y) && beyond(reach.x1 - 1, y);
      if (all && y0 == in.y1) y0 = y;
      if (!all && y0 != in.y1) {
        y1 = y;
        break;
      }
    }
    const IntRect rows{in.x0, y0, in.x1 - in.x0, y1 - y0};
    // The right-hand end of every row.
    IntRect end;
    if (beyond(reach.x1 - 1, in.y0) && beyond(reach.x1 - 1, in.y1 - 1))
      for (int x = in.x0; x < in.x1; ++x)
        if (beyond(x, in.y0) && beyond(x, in.y1 - 1)) {
          end = {x, in.y0, in.x1 - x, in.y1 - in.y0};
          break;
        }
    for (const IntRect& r : {rows, end})
      if (!r.empty() && int64_t(r.width) * r.height > int64_t(best.r.width) * best.r.height) best = {r, far};
  }
  return best;
}

// The colour a gradient gives at device pixel (x, y), as the backend draws
// it, where opaque; else 0.
uint32_t colourAt(const Drawing::Figure& f, const Paint& paint, const Matrix& m, int x, int y) {
  Image probe(1, 1);
  {
    auto p = backend().canvas(probe);
    p->setTransform(m.then(Matrix::translation(-x, -y)));
    p->fill(f, paint);
  }
  const uint32_t colour = probe.row(0)[0];
  return (colour >> 24) == 0xFF ? colour : 0;
}

// What each figure of a drawing through `m` fills as one colour on its own
// (`plain`, none where `colour` is 0), and the drawing's known pixels.
struct Plan {
  struct Figure {
    IntRect plain;
    uint32_t colour = 0;
  };
  std::vector<Figure> figures;
  std::vector<KnownPixels> known;
};

Plan planOf(const Drawing& d, const Matrix& m) {
  Plan plan;
  const auto& figures = d.figures();
  plan.figures.resize(figures.size());
  if (!unturned(m)) return plan;
  std::vector<IntRect> reach;  // of each figure, once a part asks
  for (size_t i = 0; i < figures.size(); ++i) {
    const Drawing::Figure& f = figures[i];
    KnownPixels part;
    if (f.filled()) {
      const Paint paint = paintOf(f);
      const PadPart pad = padPartOf(f, paint, m);
      if (int64_t(pad.r.width) * pad.r.height >= kSplitFrom) {
        if (const uint32_t colour = colourAt(f, paint, m, pad.r.x, pad.r.y)) {
          plan.figures[i] = {pad.r, colour};
          part = {pad.r, colour};
        }
      } else if (f.kind == Drawing::Figure::Rectangle && f.solid && f.solidAlpha >= 1) {
        part = {insideOf(f, m, 0).rect(), 0xFF000000u | *f.solid};
      }
      // The stroke lies over the edge of what the fill made.
      if (f.line.thickness >= 0)
        part.r = part.r.intersected(insideOf(f, m, std::max(f.line.thickness, 1.0) / 2).rect());
    } else if (f.kind == Drawing::Figure::Rectangle && f.line.thickness >= 0) {
      // An outline alone leaves its inside as it was.
      part = {insideOf(f, m, std::max(f.line.thickness, 1.0) / 2).rect(), 0, true};
    }
    // Only a part large enough to matter, and only while no other figure
    // draws over it (nor, for a kept inside, under it).
    bool holds = int64_t(part.r.width) * part.r.height >= kSplitFrom;
    if (holds && reach.empty())
      for (const Drawing::Figure& g : figures) reach.push_back(reachOf(g, m).rect());
    for (size_t j = part.kept ? 0 : i + 1; j < figures.size() && holds; ++j)
      if (j != i && !reach[j].intersected(part.r).empty()) holds = false;
    if (holds) plan.known.push_back(part);
  }
  return plan;
}

// A large part of one colour is filled as such (the toolkit's gradient
// costs much more a pixel), and the rest of the figure clipped to whole
// pixels around it: each pixel is drawn once, with the coverage and colour
// it had before.
void fillSplit(Canvas& c, const Drawing::Figure& f, const Paint& paint, const Matrix& m, const Plan::Figure& split) {
  const IntRect& plain = split.plain;
  const IntRect reach = reachOf(f, m).rect();
  const IntRect rest[] = {
      {reach.x, reach.y, reach.width, plain.y - reach.y},
      {reach.x, plain.bottom(), reach.width, reach.bottom() - plain.bottom()},
      {reach.x, plain.y, plain.x - reach.x, plain.height},
      {plain.right(), plain.y, reach.right() - plain.right(), plain.height},
  };
  c.save();
  for (const IntRect& r : rest) {
    if (r.empty()) continue;
    c.setTransform({});
    c.clipToPixels(r);
    c.setTransform(m);
    c.fill(f, paint);
  }
  c.setTransform({});
  c.clipToPixels(plain);
  c.fillPixels(plain, colour64(split.colour & 0xFFFFFF));
  c.restore();
}

}  // namespace

std::vector<KnownPixels> knownPixels(const Drawing& d, const Matrix& m) {
  // The reference draws every figure whole and knows nothing.
  if (plainComposition()) return {};
  return planOf(d, m).known;
}

void paintDrawing(Canvas& c, const Drawing& d) {
  const Matrix m = c.transform();
  const bool split = !plainComposition() && !c.clipped() && c.opacity() >= 1;
  const Plan plan = split ? planOf(d, m) : Plan{};
  const auto& figures = d.figures();
  for (size_t i = 0; i < figures.size(); ++i) {
    const Drawing::Figure& f = figures[i];
    if (f.filled()) {
      if (split && plan.figures[i].colour) fillSplit(c, f, paintOf(f), m, plan.figures[i]);
      else c.fill(f, paintOf(f));
    }
    if (f.line.thickness >= 0) c.stroke(f, penOf(f.line));
  }
}

bool Drawing::hit(Point pt) const {
  Backend& b = backend();
  for (auto& f : figures_) {
    if (f.filled()) {
      if (b.fillContains(f, pt)) return true;
      // Thin strips (one unit or less across) take the pointer over their box.
      Rect box = b.outlineBounds(f);
      if ((box.height <= 1 || box.width <= 1) && pt.x >= box.x - 0.5 && pt.y >= box.y - 0.5 &&
          pt.x <= box.right() + 0.5 && pt.y <= box.bottom() + 0.5)
        return true;
    }
    if (f.line.thickness >= 0 && b.strokeContains(f, std::max(1.0, f.line.thickness), pt)) return true;
  }
  return false;
}

void Shape::paintContent(PaintContext& ctx) const {
  if (drawing_.empty()) return;
  ctx.paintLeaf(*this, drawing_.bounds(), [&](Canvas& c) { paintDrawing(c, drawing_); }, &drawing_);
}

void Container::paintContent(PaintContext& ctx) const {
  if (drawing_.empty()) return;
  ctx.paintLeaf(*this, drawing_.bounds(), [&](Canvas& c) { paintDrawing(c, drawing_); }, &drawing_);
}

}  // namespace saltlab
