// The keyboard focus ring: drawn over the finished scene in output pixels,
// so it is crisp at any scale. A dark band outside a light one of the same
// width: one of the two always stands out from the backdrop. While the
// playing area has focus, pins on the ring point at the pointer's column
// and row, where Enter clicks.
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "platform/qt/paint_context.h"
#include "platform/render/render.h"

namespace saltlab {

namespace {

// Width of each band, in output pixels.
int bandWidth(double scale) { return std::max(2, static_cast<int>(std::lround(1.5 * scale))); }

// The object's box in output pixels, rounded outwards. Held within the stage
// less the ring's width, so the ring of a control at an edge stays in view.
std::optional<QRect> focusedPixels(const Stage& stage, double scale, Point offset) {
  auto focused = stage.focus().ring();
  if (!focused || !(scale > 0)) return std::nullopt;
  double inset = 2.0 * bandWidth(scale) / scale;
  auto box = focused->intersected(Rect{0, 0, stage.stageWidth(), stage.stageHeight()}.adjusted(-inset));
  if (box.empty()) box = *focused;
  double l = std::floor(box.x * scale + offset.x), t = std::floor(box.y * scale + offset.y);
  double r = std::ceil(box.right() * scale + offset.x), b = std::ceil(box.bottom() * scale + offset.y);
  if (!std::isfinite(l + t + r + b)) return std::nullopt;
  static constexpr double kLimit = 1 << 24;
  auto held = [](double v) { return static_cast<int>(std::clamp(v, -kLimit, kLimit)); };
  return QRect(QPoint(held(l), held(t)), QPoint(held(r) - 1, held(b) - 1));
}

void band(QPainter& p, const QRect& outer, int w, const QColor& c) {
  p.fillRect(QRect(outer.left(), outer.top(), outer.width(), w), c);
  p.fillRect(QRect(outer.left(), outer.bottom() - w + 1, outer.width(), w), c);
  p.fillRect(QRect(outer.left(), outer.top() + w, w, outer.height() - 2 * w), c);
  p.fillRect(QRect(outer.right() - w + 1, outer.top() + w, w, outer.height() - 2 * w), c);
}

// Pins from the ring into the stage where the pointer's column and row meet
// it: light triangles edged in dark, like the ring. At the edge, they leave
// the lesson on the board uncovered wherever the pointer is.
void paintAim(QPainter& p, const Stage& stage, const QRect& outer, int w, double scale, Point offset) {
  auto aim = stage.focus().aim();
  if (!aim) return;
  double x = aim->x * scale + offset.x, y = aim->y * scale + offset.y;
  if (!std::isfinite(x + y)) return;
  // A triangle whose base lies on the ring's outer edge at `base`, its tip
  // 6 bands in; the light one inside it keeps a band of dark all round.
  auto pin = [&](QPointF base, QPointF in) {
    QPointF across(-in.y(), in.x());
    auto triangle = [&](double from, double depth, double half) {
      QPointF b = base + in * from;
      return QPolygonF({b - across * half, b + across * half, b + in * depth});
    };
    p.setBrush(QColor(0x10, 0x10, 0x10));
    p.drawPolygon(triangle(0, 6 * w, 4 * w));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawPolygon(triangle(w, 3.2 * w, 2.13 * w));
  };
  double cx = std::clamp(x, outer.left() + 4.0 * w, outer.right() + 1 - 4.0 * w);
  double cy = std::clamp(y, outer.top() + 4.0 * w, outer.bottom() + 1 - 4.0 * w);
  p.setPen(Qt::NoPen);
  p.setRenderHint(QPainter::Antialiasing, true);
  pin({cx, double(outer.top())}, {0, 1});
  pin({cx, outer.bottom() + 1.0}, {0, -1});
  pin({double(outer.left()), cy}, {1, 0});
  pin({outer.right() + 1.0, cy}, {-1, 0});
}

}  // namespace

std::optional<IntRect> focusRingBox(const Stage& stage, double scale, Point offset) {
  auto r = focusedPixels(stage, scale, offset);
  if (!r) return std::nullopt;
  int w = bandWidth(scale);
  QRect o = r->adjusted(-2 * w, -2 * w, 2 * w, 2 * w);
  return IntRect{o.x(), o.y(), o.width(), o.height()};
}

void paintFocusRing(QPainter& p, const Stage& stage, double scale, Point offset) {
  auto r = focusedPixels(stage, scale, offset);
  if (!r) return;
  int w = bandWidth(scale);
  p.save();
  p.resetTransform();
  p.setOpacity(1);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setRenderHint(QPainter::Antialiasing, false);
  band(p, r->adjusted(-w, -w, w, w), w, QColor(0xFF, 0xFF, 0xFF));
  band(p, r->adjusted(-2 * w, -2 * w, 2 * w, 2 * w), w, QColor(0x10, 0x10, 0x10));
  paintAim(p, stage, r->adjusted(-2 * w, -2 * w, 2 * w, 2 * w), w, scale, offset);
  p.restore();
}

}  // namespace saltlab
