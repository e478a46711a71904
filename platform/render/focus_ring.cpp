// The keyboard focus ring: drawn over the finished scene in output pixels,
// so it is crisp at any scale. A dark band outside a light one of the same
// width: one of the two always stands out from the backdrop. While the
// playing area has focus, pins on the ring point at the pointer's column
// and row, where Enter clicks.
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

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

const QColor kDark(0x10, 0x10, 0x10), kLight(0xFF, 0xFF, 0xFF);

// A pin: a triangle whose base lies on the ring's outer edge at `base`, its
// tip 6 bands in along `in`; the light one inside it keeps a band of dark
// all round.
struct Pin {
  QPointF base, in;
  int w;
  QPolygonF triangle(double from, double depth, double half) const {
    QPointF across(-in.y(), in.x());
    QPointF b = base + in * from;
    return QPolygonF({b - across * half, b + across * half, b + in * depth});
  }
  QRect box() const { return triangle(0, 6 * w, 4 * w).boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1); }
  void paint(QPainter& p) const {
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(kDark);
    p.drawPolygon(triangle(0, 6 * w, 4 * w));
    p.setBrush(kLight);
    p.drawPolygon(triangle(w, 3.2 * w, 2.13 * w));
  }
};

// Pins where the pointer's column and row meet the ring, while the playing
// area has focus. At the edge, they leave the lesson on the board uncovered
// wherever the pointer is.
std::vector<Pin> pins(const Stage& stage, const QRect& outer, int w, double scale, Point offset) {
  auto aim = stage.focus().aim();
  if (!aim) return {};
  double x = aim->x * scale + offset.x, y = aim->y * scale + offset.y;
  if (!std::isfinite(x + y)) return {};
  double cx = std::clamp(x, outer.left() + 4.0 * w, outer.right() + 1 - 4.0 * w);
  double cy = std::clamp(y, outer.top() + 4.0 * w, outer.bottom() + 1 - 4.0 * w);
  return {{{cx, double(outer.top())}, {0, 1}, w},
          {{cx, outer.bottom() + 1.0}, {0, -1}, w},
          {{double(outer.left()), cy}, {1, 0}, w},
          {{outer.right() + 1.0, cy}, {-1, 0}, w}};
}

}  // namespace

std::optional<IntRect> focusRingBox(const Stage& stage, double scale, Point offset) {
  auto r = focusedPixels(stage, scale, offset);
  if (!r) return std::nullopt;
  int w = bandWidth(scale);
  QRect o = r->adjusted(-2 * w, -2 * w, 2 * w, 2 * w);
  return IntRect{o.x(), o.y(), o.width(), o.height()};
}

void recordFocusRing(const Stage& stage, double scale, Point offset, std::vector<FrameItem>& out) {
  auto r = focusedPixels(stage, scale, offset);
  if (!r) return;
  int w = bandWidth(scale);
  QRect outer = r->adjusted(-2 * w, -2 * w, 2 * w, 2 * w);
  // Steps of their own, keyed apart from every object's serial, so that a
  // pin moving along a ring the size of the stage redraws just the pins.
  uint64_t key = uint64_t(1) << 63;
  auto piece = [&](const QRect& area, uint64_t signature, const std::function<void(QPainter&)>& paint) {
    if (area.isEmpty()) return;
    FrameItem item;
    item.key = key++;
    item.rect = {area.x(), area.y(), area.width(), area.height()};
    item.image = Image(area.width(), area.height());
    {
      QImage qi = qtImage(item.image);
      QPainter p(&qi);
      p.translate(-area.x(), -area.y());
      paint(p);
    }
    item.signature = signature;
    for (int v : {area.x(), area.y(), area.width(), area.height(), w})
      item.signature = mixed(item.signature, uint64_t(v));
    out.push_back(std::move(item));
  };
  auto ring = [&](QPainter& p) {
    band(p, outer.adjusted(w, w, -w, -w), w, kLight);
    band(p, outer, w, kDark);
  };
  // The ring as its four sides.
  int t = 2 * w;
  piece(QRect(outer.left(), outer.top(), outer.width(), std::min(t, outer.height())), 1, ring);
  piece(QRect(outer.left(), std::max(outer.top() + t, outer.bottom() - t + 1), outer.width(),
              std::min(t, outer.height() - t)), 2, ring);
  piece(QRect(outer.left(), outer.top() + t, std::min(t, outer.width()), outer.height() - 2 * t), 3, ring);
  piece(QRect(std::max(outer.left() + t, outer.right() - t + 1), outer.top() + t, std::min(t, outer.width() - t),
              outer.height() - 2 * t), 4, ring);
  for (const Pin& pin : pins(stage, outer, w, scale, offset))
    piece(pin.box(), mixed(mixed(5, bitsOf(pin.base.x())), bitsOf(pin.base.y())), [&](QPainter& p) { pin.paint(p); });
}

}  // namespace saltlab
