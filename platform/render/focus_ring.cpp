// The keyboard focus ring: drawn over the finished scene in output pixels,
// so it is crisp at any scale. A dark band outside a light one of the same
// width: one of the two always stands out from the backdrop.
#include <QPainter>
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
  p.restore();
}

}  // namespace saltlab
