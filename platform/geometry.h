// Plain geometry of the display tree: points, rectangles, affine matrices and
// colour transforms. All in stage units; no toolkit types leak out of here.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace saltlab {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Axis-aligned rectangle. An empty rectangle (width or height <= 0) never
// intersects anything and vanishes in unions.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool empty() const { return !(width > 0) || !(height > 0); }
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  bool intersects(const Rect& o) const {
    if (empty() || o.empty()) return false;
    return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  Rect united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
  Rect intersected(const Rect& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  Rect adjusted(double d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix rotation(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }
  // Scale, then rotate, then translate: the usual placement of an object.
  static Matrix placement(double x, double y, double sx, double sy, double degrees) {
    Matrix m = scaling(sx, sy);
    if (degrees != 0) m = m.then(rotation(degrees * M_PI / 180.0));
    return m.then(translation(x, y));
  }

  // This transform followed by `o`.
  Matrix then(const Matrix& o) const {
    return {a * o.a + b * o.c,        a * o.b + b * o.d,        c * o.a + d * o.c,
            c * o.b + d * o.d,        tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
  }
  Point map(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Rect mapRect(const Rect& r) const {
    if (r.empty()) {
      Point p = map({r.x, r.y});
      return {p.x, p.y, 0, 0};
    }
    Point p[4] = {map({r.x, r.y}), map({r.right(), r.y}), map({r.x, r.bottom()}),
                  map({r.right(), r.bottom()})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) {
      l = std::min(l, q.x); t = std::min(t, q.y);
      rr = std::max(rr, q.x); bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
  double determinant() const { return a * d - b * c; }
  bool invertible() const { return std::abs(determinant()) > 1e-12; }
  Matrix inverted() const {
    double det = determinant();
    if (std::abs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
  }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// Per-channel multipliers and offsets, applied to unpremultiplied colour:
// out = in * multiplier + offset, clamped to 0..255.
struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

  // A tint: every pixel takes colour `rgb` and keeps its alpha.
  static ColorTransform tint(uint32_t rgb) {
    ColorTransform t;
    t.redMultiplier = t.greenMultiplier = t.blueMultiplier = 0;
    t.redOffset = (rgb >> 16) & 0xFF;
    t.greenOffset = (rgb >> 8) & 0xFF;
    t.blueOffset = rgb & 0xFF;
    return t;
  }
  bool identity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 &&
           alphaMultiplier == 1 && redOffset == 0 && greenOffset == 0 && blueOffset == 0 &&
           alphaOffset == 0;
  }
  friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

}  // namespace saltlab
