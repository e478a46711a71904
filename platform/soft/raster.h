// Outlines in device pixels and their coverage: curves flattened to a
// tolerance, strokes widened into outlines, and an area-coverage scanline
// rasteriser that hands each row's coverage (0..255) to a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/geometry.h"

namespace saltlab::soft {

// Device pixels closer than this to the true curve are close enough.
constexpr double kFlatness = 0.2;

struct Contour {
  std::vector<Point> points;
  bool closed = false;
};

// A set of contours (polylines once flattened).
class Outline {
 public:
  // Curves are flattened so that, once mapped by `toDevice`, no point strays
  // from the curve by more than kFlatness device pixels. Points are kept in
  // the outline's own space; map() takes them to the device.
  explicit Outline(double pixelsPerUnit = 1) : tolerance_(kFlatness / std::max(pixelsPerUnit, 1e-9)) {}
  void moveTo(Point p);
  void lineTo(Point p);
  void quadTo(Point c, Point p);
  void cubicTo(Point c1, Point c2, Point p);
  // An elliptical arc about `centre` from angle a0 to a1 (radians, y down).
  void arc(Point centre, double rx, double ry, double a0, double a1, bool joinFirst = true);
  void close();
  void addRect(double x, double y, double w, double h);
  void addRoundRect(double x, double y, double w, double h, double rx, double ry);
  void addEllipse(double x, double y, double w, double h);
  void addPolygon(const std::vector<Point>& pts);

  const std::vector<Contour>& contours() const { return contours_; }
  std::vector<Contour>& contours() { return contours_; }
  bool empty() const;
  Point current() const { return current_; }
  double tolerance() const { return tolerance_; }
  void map(const Matrix& m);
  Rect bounds() const;

 private:
  Contour& open();
  double tolerance_;
  std::vector<Contour> contours_;
  Point current_{0, 0};
  Point start_{0, 0};
  bool drawing_ = false;
};

enum class Cap { Butt, Square, Round };
enum class Join { Miter, Bevel, Round };

struct StrokeStyle {
  double width = 1;
  Cap cap = Cap::Square;
  Join join = Join::Bevel;
  double miterLimit = 4;
};

// The outline of `path` stroked, to be filled by the non-zero rule. Works
// in the path's own space (tolerance as the path's).
Outline strokeOutline(const Outline& path, const StrokeStyle& style);

enum class FillRule { EvenOdd, NonZero };

// Pixels drawing may touch: a rectangle and, where the clip is not one,
// a coverage mask over it.
struct ClipRegion {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // whole pixels, x1/y1 past the end
  std::vector<uint8_t> mask;          // (x1-x0)*(y1-y0) coverage, empty: all 255
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  const uint8_t* maskRow(int y) const {
    return mask.empty() ? nullptr : mask.data() + static_cast<size_t>(y - y0) * (x1 - x0);
  }
};

// Receives one row's coverage of pixels x .. x + len - 1 of row y, one a
// pixel, or (coverage null) `constant` for them all: the inside of a shape
// comes in long runs of one value.
using SpanSink = std::function<void(int y, int x, int len, const uint8_t* coverage, int constant)>;

// Rasterises the device-space contours (every one taken as closed) within
// `clip`, antialiased by exact area coverage (or, aliased, pixels whose
// coverage reaches half). The clip's mask, if any, is applied before the sink.
void rasterise(const std::vector<Contour>& contours, FillRule rule, const ClipRegion& clip, bool antialias,
               const SpanSink& sink);

// Whether the point lies inside the outline by the rule.
bool outlineContains(const std::vector<Contour>& contours, FillRule rule, Point p);

}  // namespace saltlab::soft
