// Vector drawings through the backend's outlines.
#include <algorithm>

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

void paintDrawing(Canvas& c, const Drawing& d) {
  for (auto& f : d.figures()) {
    if (f.filled()) c.fill(f, paintOf(f));
    if (f.line.thickness >= 0) c.stroke(f, penOf(f.line));
  }
}

}  // namespace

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
