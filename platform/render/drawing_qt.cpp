// Vector drawings through the toolkit's painter paths.
#include <QLinearGradient>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include "platform/display/display.h"
#include "platform/qt/paint_context.h"

namespace saltlab {

namespace {

// Turns a drawing's figures into toolkit paths, brushes and pens, and tests points against the
// same geometry. Painting takes the figures in order, each one's fill first and its line over it,
// so later figures lie on top. Painting and hit testing both build their outline with pathOf, so a
// change there moves what is seen and what takes the pointer together. In both, a negative line
// thickness means no line.
QPainterPath pathOf(const Drawing::Figure& f) {
  QPainterPath p;
  p.setFillRule(Qt::OddEvenFill);
  switch (f.kind) {
    case Drawing::Figure::Rectangle: p.addRect(QRectF(f.x, f.y, f.w, f.h)); break;
    case Drawing::Figure::RoundRect: p.addRoundedRect(QRectF(f.x, f.y, f.w, f.h), f.radius, f.radius); break;
    case Drawing::Figure::Ellipse: p.addEllipse(QRectF(f.x, f.y, f.w, f.h)); break;
    case Drawing::Figure::Path:
      for (auto& s : f.path) {
        if (s.kind == Drawing::Segment::Move) p.moveTo(s.x, s.y);
        else if (s.kind == Drawing::Segment::Line) p.lineTo(s.x, s.y);
        else p.quadTo(s.cx, s.cy, s.x, s.y);
      }
      break;
  }
  return p;
}

// A solid colour wins over a gradient. Without one the gradient is dereferenced unchecked, so call
// this only for a filled figure.
QBrush brushOf(const Drawing::Figure& f) {
  if (f.solid) return QBrush(toQColor(*f.solid, f.solidAlpha));
  const GradientFill& g = *f.gradient;
  QGradientStops stops;
  // The shortest list decides: 3 colours, 3 alphas and 2 ratios give 2 stops.
  size_t n = std::min({g.colors.size(), g.alphas.size(), g.ratios.size()});
  for (size_t i = 0; i < n; ++i)
    stops.push_back({std::clamp(g.ratios[i] / 255.0, 0.0, 1.0), toQColor(g.colors[i], g.alphas[i])});
  // The toolkit wants stops in ascending order; a stable sort keeps equal ratios in their given
  // order, which preserves a hard colour edge.
  std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.first < b.first; });
  QGradient::Spread spread = g.spread == SpreadMethod::Reflect  ? QGradient::ReflectSpread
                             : g.spread == SpreadMethod::Repeat ? QGradient::RepeatSpread
                                                                : QGradient::PadSpread;
  QBrush brush;
  if (g.type == GradientType::Linear) {
    QLinearGradient lg(-819.2, 0, 819.2, 0);
    lg.setStops(stops);
    lg.setSpread(spread);
    brush = QBrush(lg);
  } else {
    // Held short of the circle's edge: a ratio of 0.5 gives 409.6, and 1 gives 811.008 rather than
    // 819.2.
    double focal = std::clamp(g.focalPointRatio, -0.99, 0.99) * 819.2;
    QRadialGradient rg(QPointF(0, 0), 819.2, QPointF(focal, 0));
    rg.setStops(stops);
    rg.setSpread(spread);
    brush = QBrush(rg);
  }
  // The gradient is laid out in its own fixed square around the origin; this matrix places it on
  // the figure.
  brush.setTransform(toQt(g.matrix));
  return brush;
}

QPen penOf(const LineStyle& l) {
  QPen pen(toQColor(l.color, l.alpha));
  if (l.thickness <= 0) {
    pen.setWidthF(1);
    // A cosmetic pen ignores the painter's scale, so a zero-thickness line stays one pixel wide.
    pen.setCosmetic(true);
  } else {
    pen.setWidthF(l.thickness);
  }
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void paintDrawing(QPainter& p, const Drawing& d) {
  for (auto& f : d.figures()) {
    QPainterPath path = pathOf(f);
    if (f.filled()) p.fillPath(path, brushOf(f));
    if (f.line.thickness >= 0) p.strokePath(path, penOf(f.line));
  }
}

}  // namespace

bool Drawing::hit(Point pt) const {
  QPointF q(pt.x, pt.y);
  for (auto& f : figures_) {
    QPainterPath path = pathOf(f);
    if (f.filled()) {
      if (path.contains(q)) return true;
      // Thin strips (one unit or less across) take the pointer over their box.
      QRectF box = path.boundingRect();
      if ((box.height() <= 1 || box.width() <= 1) && box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(q))
        return true;
    }
    if (f.line.thickness >= 0) {
      QPainterPathStroker st;
      // Hairlines are tested as one unit wide, half a unit to each side.
      st.setWidth(std::max(1.0, f.line.thickness));
      if (st.createStroke(path).contains(q)) return true;
    }
  }
  return false;
}

void Shape::paintContent(PaintContext& ctx) const {
  if (drawing_.empty()) return;
  ctx.paintLeaf(*this, drawing_.bounds(), [&](QPainter& p) { paintDrawing(p, drawing_); }, &drawing_);
}

void Container::paintContent(PaintContext& ctx) const {
  if (drawing_.empty()) return;
  ctx.paintLeaf(*this, drawing_.bounds(), [&](QPainter& p) { paintDrawing(p, drawing_); }, &drawing_);
}

}  // namespace saltlab
