// The keyboard focus ring: drawn over the finished scene in output pixels,
// so it is crisp at any scale. A dark band outside a light one of the same
// width: one of the two always stands out from the backdrop. While the
// playing area has focus, pins on the ring point at the pointer's column
// and row, where Enter clicks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/render/paint_context.h"
#include "platform/render/render.h"

namespace saltlab {

namespace {

// Width of each band, in output pixels.
int bandWidth(double scale) { return std::max(2, static_cast<int>(std::lround(1.5 * scale))); }

IntRect grown(const IntRect& r, int by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// The object's box in output pixels, rounded outwards. Held within the stage
// less the ring's width, so the ring of a control at an edge stays in view.
std::optional<IntRect> focusedPixels(const Stage& stage, double scale, Point offset) {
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
  return IntRect{held(l), held(t), held(r) - held(l), held(b) - held(t)};
}

// A band `w` wide just inside `outer`.
void band(Canvas& p, const IntRect& outer, int w, Colour64 c) {
  p.fillPixels({outer.x, outer.y, outer.width, w}, c);
  p.fillPixels({outer.x, outer.bottom() - w, outer.width, w}, c);
  p.fillPixels({outer.x, outer.y + w, w, outer.height - 2 * w}, c);
  p.fillPixels({outer.right() - w, outer.y + w, w, outer.height - 2 * w}, c);
}

const Colour64 kDark = colour64(0x101010), kLight = colour64(0xFFFFFF);

// A pin: a triangle whose base lies on the ring's outer edge at `base`, its
// tip 6 bands in along `in`; the light one inside it keeps a band of dark
// all round.
struct Pin {
  Point base, in;
  int w;
  std::vector<Point> triangle(double from, double depth, double half) const {
    const Point across{-in.y, in.x};
    const Point b{base.x + in.x * from, base.y + in.y * from};
    return {{b.x - across.x * half, b.y - across.y * half},
            {b.x + across.x * half, b.y + across.y * half},
            {b.x + in.x * depth, b.y + in.y * depth}};
  }
  IntRect box() const {
    auto t = triangle(0, 6 * w, 4 * w);
    double l = t[0].x, r = t[0].x, top = t[0].y, btm = t[0].y;
    for (const Point& q : t) {
      l = std::min(l, q.x), r = std::max(r, q.x);
      top = std::min(top, q.y), btm = std::max(btm, q.y);
    }
    // Whole pixels outwards, and one more all round.
    const double w = r - l, h = btm - top;
    const int x0 = static_cast<int>(std::floor(l)), y0 = static_cast<int>(std::floor(top));
    const int x1 = static_cast<int>(std::ceil(l + w)), y1 = static_cast<int>(std::ceil(top + h));
    return {x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2};
  }
  void paint(Canvas& p) const {
    p.setAntialiasing(true);
    p.fillPolygon(triangle(0, 6 * w, 4 * w), kDark);
    p.fillPolygon(triangle(w, 3.2 * w, 2.13 * w), kLight);
  }
};

// Pins where the pointer's column and row meet the ring, while the playing
// area has focus. At the edge, they leave the lesson on the board uncovered
// wherever the pointer is.
std::vector<Pin> pins(const Stage& stage, const IntRect& outer, int w, double scale, Point offset) {
  auto aim = stage.focus().aim();
  if (!aim) return {};
  double x = aim->x * scale + offset.x, y = aim->y * scale + offset.y;
  if (!std::isfinite(x + y)) return {};
  double cx = std::clamp(x, outer.x + 4.0 * w, outer.right() - 4.0 * w);
  double cy = std::clamp(y, outer.y + 4.0 * w, outer.bottom() - 4.0 * w);
  return {{{cx, double(outer.y)}, {0, 1}, w},
          {{cx, double(outer.bottom())}, {0, -1}, w},
          {{double(outer.x), cy}, {1, 0}, w},
          {{double(outer.right()), cy}, {-1, 0}, w}};
}

}  // namespace

std::optional<IntRect> focusRingBox(const Stage& stage, double scale, Point offset) {
  auto r = focusedPixels(stage, scale, offset);
  if (!r) return std::nullopt;
  return grown(*r, 2 * bandWidth(scale));
}

void recordFocusRing(const Stage& stage, double scale, Point offset, std::vector<FrameItem>& out) {
  auto r = focusedPixels(stage, scale, offset);
  if (!r) return;
  int w = bandWidth(scale);
  const IntRect outer = grown(*r, 2 * w);
  // Steps of their own, keyed apart from every object's serial, so that a
  // pin moving along a ring the size of the stage redraws just the pins.
  uint64_t key = uint64_t(1) << 63;
  auto piece = [&](const IntRect& area, uint64_t signature, const std::function<void(Canvas&)>& paint) {
    if (area.empty()) return;
    FrameItem item;
    item.key = key++;
    item.rect = area;
    item.image = Image(area.width, area.height);
    {
      auto p = backend().canvas(item.image);
      p->setTransform(Matrix::translation(-area.x, -area.y));
      paint(*p);
    }
    item.signature = signature;
    for (int v : {area.x, area.y, area.width, area.height, w}) item.signature = mixed(item.signature, uint64_t(v));
    out.push_back(std::move(item));
  };
  auto ring = [&](Canvas& p) {
    band(p, grown(outer, -w), w, kLight);
    band(p, outer, w, kDark);
  };
  // The ring as its four sides.
  int t = 2 * w;
  piece({outer.x, outer.y, outer.width, std::min(t, outer.height)}, 1, ring);
  piece({outer.x, std::max(outer.y + t, outer.bottom() - t), outer.width, std::min(t, outer.height - t)}, 2, ring);
  piece({outer.x, outer.y + t, std::min(t, outer.width), outer.height - 2 * t}, 3, ring);
  piece({std::max(outer.x + t, outer.right() - t), outer.y + t, std::min(t, outer.width - t), outer.height - 2 * t}, 4,
        ring);
  for (const Pin& pin : pins(stage, outer, w, scale, offset))
    piece(pin.box(), mixed(mixed(5, bitsOf(pin.base.x)), bitsOf(pin.base.y)), [&](Canvas& p) { pin.paint(p); });
  // The label: where the carried object or the aim is, light on dark just
  // above the ring (what it is over lies below), else below it, within the
  // stage.
  if (auto label = stage.focus().label()) {
    const Font font{.family = "Liberation Sans", .pixelSize = std::max(8, static_cast<int>(std::lround(11 * scale))),
                    .bold = true};
    const FontMetrics metrics = backend().metrics(font);
    const int pad = std::max(2, static_cast<int>(std::lround(3 * scale)));
    const int width = static_cast<int>(std::ceil(backend().advance(font, *label))) + 2 * pad;
    const int height = static_cast<int>(std::ceil(metrics.ascent + metrics.descent)) + pad;
    const int left = static_cast<int>(std::ceil(offset.x)), top = static_cast<int>(std::ceil(offset.y));
    const int right = static_cast<int>(std::floor(stage.stageWidth() * scale + offset.x));
    const int bottom = static_cast<int>(std::floor(stage.stageHeight() * scale + offset.y));
    int x = outer.x;
    int y = outer.y - w - height;
    if (y < top) y = outer.bottom() + w;
    if (y + height > bottom) {
      // A ring round the whole stage: inside it at the foot, beside the pin.
      y = outer.bottom() - 7 * w - height;
      if (auto aim = stage.focus().aim()) x = static_cast<int>(std::lround(aim->x * scale + offset.x)) + 5 * w;
    }
    x = std::clamp(x, left, std::max(left, right - width));
    const IntRect box{x, y, width, height};
    uint64_t signature = 6;
    for (char c : *label) signature = mixed(signature, static_cast<unsigned char>(c));
    piece(box, signature, [&](Canvas& p) {
      const Rect area{double(box.x), double(box.y), double(box.width), double(box.height)};
      p.fillRect(area, kDark);
      p.drawTextCentred(font, area, *label, kLight);
    });
  }
}

}  // namespace saltlab
