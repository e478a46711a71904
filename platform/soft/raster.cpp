/*
 * Cuts curves into straight pieces, turns strokes into polygons that can be filled, and fills
 * polygons as rows of coverage. Outline collects contours through a pen, whose position is where
 * the next piece starts. strokeOutline reads such an outline and returns another, whose contours
 * rasterise can fill like those of any shape, handing runs of pixels to the sink. rasterise keeps
 * its working arrays per thread and goes on using them between sink calls, so the sink must not
 * call rasterise on the same thread.
 */
#include "platform/soft/raster.h"

#include <algorithm>
#include <cmath>

namespace saltlab::soft {

namespace {

// No curve is cut into more pieces than this, however large.
constexpr int kMostPieces = 512;

// The error of a cut curve falls with the square of the number of pieces, hence the root: a
// deviation of 4 at tolerance 0.25 takes 4 pieces. A deviation that is zero, NaN or infinite gives
// one straight line.
int piecesFor(double deviation, double tolerance) {
  if (!(deviation > 0) || !std::isfinite(deviation)) return 1;
  return std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / tolerance))), 1, kMostPieces);
}

double length(Point p) { return std::hypot(p.x, p.y); }

}  // namespace

// A contour is begun here and not in moveTo, so a move with nothing drawn after it leaves no
// trace. The reference points into contours_ and holds until another contour is added.
Contour& Outline::open() {
  if (!drawing_) {
    contours_.push_back({{current_}, false});
    start_ = current_;
    drawing_ = true;
  }
  return contours_.back();
}

void Outline::moveTo(Point p) {
  drawing_ = false;
  current_ = p;
}

void Outline::lineTo(Point p) {
  open().points.push_back(p);
  current_ = p;
}

void Outline::quadTo(Point c, Point p) {
  Contour& k = open();
  const Point p0 = current_;
  // The curve strays furthest from its chord halfway, by a quarter of |p0 - 2c + p|. From (0, 0)
  // over (5, 10) to (10, 0) that is 20 / 4 = 5.
  const double dev = length({p0.x - 2 * c.x + p.x, p0.y - 2 * c.y + p.y}) / 4;
  const int n = piecesFor(dev, tolerance_);
  for (int i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    k.points.push_back({u * u * p0.x + 2 * u * t * c.x + t * t * p.x, u * u * p0.y + 2 * u * t * c.y + t * t * p.y});
  }
  k.points.push_back(p);
  current_ = p;
}

void Outline::cubicTo(Point c1, Point c2, Point p) {
  Contour& k = open();
  const Point p0 = current_;
  // A bound, not the exact distance: the second derivative is at most 6 times the larger of these
  // differences, and the chord's error at most an eighth of that, which makes 0.75.
  const double dev = 0.75 * std::max(length({p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y}),
                                     length({c1.x - 2 * c2.x + p.x, c1.y - 2 * c2.y + p.y}));
  const int n = piecesFor(dev, tolerance_);
  for (int i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
    k.points.push_back({a * p0.x + b * c1.x + cc * c2.x + d * p.x, a * p0.y + b * c1.y + cc * c2.y + d * p.y});
  }
  k.points.push_back(p);
  current_ = p;
}

// Angles are in radians and run from the x axis towards y; a1 < a0 goes the other way. joinFirst
// draws a line from the current point to the arc's start, otherwise a new contour begins there.
void Outline::arc(Point centre, double rx, double ry, double a0, double a1, bool joinFirst) {
  const double r = std::max(std::abs(rx), std::abs(ry));
  const Point first{centre.x + rx * std::cos(a0), centre.y + ry * std::sin(a0)};
  if (joinFirst) lineTo(first);
  else moveTo(first);
  Contour& k = open();
  // A chord over the angle s leaves a gap of r * (1 - cos(s / 2)); the step is the s that makes
  // this gap the tolerance. At r = 50 and tolerance 0.25 it is about 0.2, so a full turn takes 32
  // pieces.
  double step = r > tolerance_ ? 2 * std::acos(1 - tolerance_ / r) : M_PI / 2;
  step = std::max(step, 2 * M_PI / kMostPieces);
  const int n = std::clamp(static_cast<int>(std::ceil(std::abs(a1 - a0) / step)), 1, kMostPieces);
  for (int i = 1; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    k.points.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
  }
  current_ = k.points.back();
}

// The pen goes back to the contour's start, and what is drawn next without a move opens a new
// contour there.
void Outline::close() {
  if (drawing_ && !contours_.empty()) contours_.back().closed = true;
  drawing_ = false;
  current_ = start_;
}

void Outline::addRect(double x, double y, double w, double h) {
  moveTo({x, y});
  lineTo({x + w, y});
  lineTo({x + w, y + h});
  lineTo({x, y + h});
  close();
}

void Outline::addRoundRect(double x, double y, double w, double h, double rx, double ry) {
  rx = std::min(std::abs(rx), std::abs(w) / 2);
  ry = std::min(std::abs(ry), std::abs(h) / 2);
  if (rx <= 0 || ry <= 0) return addRect(x, y, w, h);
  moveTo({x + w, y + ry});
  arc({x + w - rx, y + h - ry}, rx, ry, 0, M_PI / 2);
  arc({x + rx, y + h - ry}, rx, ry, M_PI / 2, M_PI);
  arc({x + rx, y + ry}, rx, ry, M_PI, 1.5 * M_PI);
  arc({x + w - rx, y + ry}, rx, ry, 1.5 * M_PI, 2 * M_PI);
  close();
}

void Outline::addEllipse(double x, double y, double w, double h) {
  moveTo({x + w, y + h / 2});
  arc({x + w / 2, y + h / 2}, w / 2, h / 2, 0, 2 * M_PI, false);
  close();
}

void Outline::addPolygon(const std::vector<Point>& pts) {
  if (pts.empty()) return;
  moveTo(pts[0]);
  for (size_t i = 1; i < pts.size(); ++i) lineTo(pts[i]);
  close();
}

bool Outline::empty() const {
  for (auto& c : contours_)
    if (c.points.size() > 1) return false;
  return true;
}

// The pen is mapped too, so drawing can go on in the new space. Curves already cut are not cut
// again: enlarging them enlarges their error.
void Outline::map(const Matrix& m) {
  for (auto& c : contours_)
    for (auto& p : c.points) p = m.map(p);
  current_ = m.map(current_);
  start_ = m.map(start_);
}

Rect Outline::bounds() const {
  double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  for (auto& c : contours_)
    for (auto& p : c.points) {
      l = std::min(l, p.x), t = std::min(t, p.y);
      r = std::max(r, p.x), b = std::max(b, p.y);
    }
  if (!(l <= r) || !(t <= b)) return {};
  return {l, t, r - l, b - t};
}

// ---------------------------------------------------------------- strokes

namespace {

// Outlines a stroke by moving its segments sideways by w and linking them with joins and caps.
// Overlaps are left in, so the result wants the nonzero rule; even-odd would leave holes where the
// stroke covers itself twice.
struct Stroker {
  const StrokeStyle& style;
  double w;          // half the width
  double tolerance;  // of the path's space

  double arcStep() const {
    double step = w > tolerance ? 2 * std::acos(1 - tolerance / w) : M_PI / 2;
    return std::max(step, 2 * M_PI / kMostPieces);
  }

  // Points of the arc about `p` from offset `a` to offset `b` (both w long),
  // turning by `sweep`, the ends left out.
  void arcBetween(std::vector<Point>& out, Point p, Point a, double sweep) const {
    const double a0 = std::atan2(a.y, a.x);
    const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / arcStep())), 1, kMostPieces);
    for (int i = 1; i < n; ++i) {
      const double t = a0 + sweep * i / n;
      out.push_back({p.x + w * std::cos(t), p.y + w * std::sin(t)});
    }
  }

  // The side's corner at `p` from the incoming offset `na` to the outgoing `nb`,
  // the outgoing direction `dOut`.
  void join(std::vector<Point>& out, Point p, Point na, Point nb, Point dIn, Point dOut) const {
    out.push_back({p.x + na.x, p.y + na.y});
    const double turn = dIn.x * dOut.y - dIn.y * dOut.x;
    const double along = dIn.x * dOut.x + dIn.y * dOut.y;
    if (std::abs(turn) < 1e-12 && along > 0) return;  // straight on
    // On the inside of the bend the outgoing segment heads towards the incoming offset. Going
    // through the vertex itself works however short the segments are, where the crossing of the
    // two offset lines could lie beyond their ends.
    const bool inner = dOut.x * na.x + dOut.y * na.y > 0;
    if (inner) {
      out.push_back(p);
    } else if (style.join == Join::Round) {
      // The difference of two atan2 angles can exceed half a turn; it is brought to the shorter
      // way round, 350 degrees becoming -10.
      double sweep = std::atan2(nb.y, nb.x) - std::atan2(na.y, na.x);
      while (sweep > M_PI) sweep -= 2 * M_PI;
      while (sweep < -M_PI) sweep += 2 * M_PI;
      arcBetween(out, p, na, sweep);
    } else if (style.join == Join::Miter) {
      Point m{na.x + nb.x, na.y + nb.y};
      const double ml = length(m);
      if (ml > 1e-12) {
        // na + nb has length 2 * w * cos(half the turn), and 1 / cosHalf is the miter's length
        // over the stroke's width. At a right angle that is 1.414, and the tip lies 1.414 * w from
        // p. Beyond the limit no tip is added, which leaves a bevel.
        const double cosHalf = ml / (2 * w);
        if (cosHalf > 1e-9 && 1 / cosHalf <= style.miterLimit) {
          const double k = w / cosHalf / ml;
          out.push_back({p.x + m.x * k, p.y + m.y * k});
        }
      }
    }
    out.push_back({p.x + nb.x, p.y + nb.y});
  }

  // The cap at `p` from offset `n` round to `-n`, facing `d`.
  void cap(std::vector<Point>& out, Point p, Point n, Point d) const {
    out.push_back({p.x + n.x, p.y + n.y});
    if (style.cap == Cap::Square) {
      out.push_back({p.x + n.x + d.x * w, p.y + n.y + d.y * w});
      out.push_back({p.x - n.x + d.x * w, p.y - n.y + d.y * w});
    } else if (style.cap == Cap::Round) {
      double sweep = M_PI;
      const double mid = std::atan2(n.y, n.x) + sweep / 2;
      if (std::cos(mid) * d.x + std::sin(mid) * d.y < 0) sweep = -sweep;
      arcBetween(out, p, n, sweep);
    }
    out.push_back({p.x - n.x, p.y - n.y});
  }

  void dot(Outline& out, Point p) const {
    if (style.cap == Cap::Square) out.addRect(p.x - w, p.y - w, 2 * w, 2 * w);
    else if (style.cap == Cap::Round) out.addEllipse(p.x - w, p.y - w, 2 * w, 2 * w);
  }

  void contour(Outline& out, const Contour& c) const {
    std::vector<Point> pts;
    // Points within 1e-9 of the last one kept, in both axes, are dropped, since the directions
    // below are divided by the segment's length.
    for (const Point& p : c.points)
      if (pts.empty() || std::abs(p.x - pts.back().x) > 1e-9 || std::abs(p.y - pts.back().y) > 1e-9)
        pts.push_back(p);
    bool closed = c.closed;
    if (pts.size() >= 3 && std::abs(pts.front().x - pts.back().x) <= 1e-9 &&
        std::abs(pts.front().y - pts.back().y) <= 1e-9) {
      pts.pop_back();
      closed = true;
    }
    // Two points closed are a line there and back: it is treated as an open path of three points,
    // with a full reversal at the far end and both caps at the start.
    if (pts.size() == 2 && closed) closed = false, pts.push_back(pts[0]);
    if (pts.empty()) return;
    if (pts.size() == 1) {
      if (!c.closed) dot(out, pts[0]);
      return;
    }
    const size_t n = pts.size();
    const size_t segs = closed ? n : n - 1;
    std::vector<Point> dir(segs), nor(segs);
    for (size_t i = 0; i < segs; ++i) {
      Point a = pts[i], b = pts[(i + 1) % n];
      double l = length({b.x - a.x, b.y - a.y});
      dir[i] = {(b.x - a.x) / l, (b.y - a.y) / l};
      nor[i] = {-dir[i].y * w, dir[i].x * w};
    }
    auto neg = [](Point p) { return Point{-p.x, -p.y}; };
    if (closed) {
      // A closed path gives two polygons, one side forwards and the other backwards. Their
      // opposite directions cancel in the middle, which stays unfilled.
      std::vector<Point> a, b;
      for (size_t i = 0; i < n; ++i) {
        size_t in = (i + n - 1) % n;
        join(a, pts[i], nor[in], nor[i], dir[in], dir[i]);
      }
      for (size_t k = 0; k < n; ++k) {
        size_t i = n - 1 - k;  // backwards: vertex i, in along seg i reversed, out along seg i-1 reversed
        size_t out_ = (i + n - 1) % n;
        join(b, pts[i], neg(nor[i]), neg(nor[out_]), neg(dir[i]), neg(dir[out_]));
      }
      out.addPolygon(a);
      out.addPolygon(b);
      return;
    }
    std::vector<Point> o;
    o.push_back({pts[0].x + nor[0].x, pts[0].y + nor[0].y});
    for (size_t i = 1; i + 1 < n; ++i) join(o, pts[i], nor[i - 1], nor[i], dir[i - 1], dir[i]);
    cap(o, pts[n - 1], nor[segs - 1], dir[segs - 1]);
    // Back along the other side, so that an open path is one polygon. i is unsigned: the loop
    // stops at 0 before it could wrap, and for two points it does not run.
    for (size_t i = n - 2; i >= 1; --i) join(o, pts[i], neg(nor[i]), neg(nor[i - 1]), neg(dir[i]), neg(dir[i - 1]));
    cap(o, pts[0], neg(nor[0]), neg(dir[0]));
    out.addPolygon(o);
  }
};

}  // namespace

Outline strokeOutline(const Outline& path, const StrokeStyle& style) {
  Outline out(kFlatness / path.tolerance());
  // Zero, negative, NaN and infinite widths give an empty outline.
  if (!(style.width > 0) || !std::isfinite(style.width)) return out;
  Stroker s{style, style.width / 2, path.tolerance()};
  for (auto& c : path.contours()) s.contour(out, c);
  return out;
}

// ---------------------------------------------------------------- coverage

namespace {

// dir is 1 for a line drawn with y growing and -1 otherwise; without it, swapping the ends to get
// y0 < y1 would lose the winding.
struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
  double dxdy;
  float dir;
};

// Adds the area a line from (x0, 0) to (x1, dy) inside one row leaves to
// the right of it (a signed `d` = dy times its direction), cell by cell.
inline void accumulate(float* a, double xa, double xb, float d) {
  double x0 = xa, x1 = xb;
  if (x0 > x1) std::swap(x0, x1);
  const double x0floor = std::floor(x0);
  const int x0i = static_cast<int>(x0floor);
  const double x1ceil = std::ceil(x1);
  const int x1i = static_cast<int>(x1ceil);
  // Within one cell the mean x decides the split. From 2.25 to 2.75 with d = 1, cells 2 and 3 get
  // 0.5 each; summed from the left that is half cover in cell 2 and full cover from cell 3 on.
  if (x1i <= x0i + 1) {
    const float xmf = static_cast<float>(0.5 * (xa + xb) - x0floor);
    a[x0i] += d - d * xmf;
    a[x0i + 1] += d * xmf;
    return;
  }
  const double s = 1 / (x1 - x0);
  const double x0f = x0 - x0floor;
  // a0 and am are the triangles in the first and last cell, for d = 1. From x = 0 to 2 both are
  // 0.25 and the middle gets 0.5, so the sums run 0.25, 0.75, 1. The shares must add up to d, or
  // an error would trail along the rest of the row.
  const double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
  const double x1f = x1 - x1ceil + 1;
  const double am = 0.5 * s * x1f * x1f;
  a[x0i] += static_cast<float>(d * a0);
  if (x1i == x0i + 2) {
    a[x0i + 1] += static_cast<float>(d * (1 - a0 - am));
  } else {
    const double a1 = s * (1.5 - x0f);
    a[x0i + 1] += static_cast<float>(d * (a1 - a0));
    const float ds = static_cast<float>(d * s);
    for (int xi = x0i + 2; xi < x1i - 1; ++xi) a[xi] += ds;
    const double a2 = a1 + (x1i - x0i - 3) * s;
    a[x1i - 1] += static_cast<float>(d * (1 - a2 - am));
  }
  a[x1i] += static_cast<float>(d * am);
}

// Lines of the contour with x held to [lo, hi]: a part beyond either side
// runs along it instead (all it leaves inside is its cover).
void addClipped(std::vector<Edge>& edges, Point a, Point b, double lo, double hi) {
  if (!(a.y != b.y)) return;
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  auto push = [&](double xa, double ya, double xb, double yb) {
    if (ya == yb) return;
    float dir = 1;
    if (ya > yb) std::swap(xa, xb), std::swap(ya, yb), dir = -1;
    edges.push_back({xa, ya, xb, yb, (xb - xa) / (yb - ya), dir});
  };
  // Split where the line crosses x = lo and x = hi.
  double ts[6] = {0, 1, 1, 1, 1, 1};
  int n = 1;
  const double dx = b.x - a.x;
  if (dx != 0) {
    for (double edge : {lo, hi}) {
      double t = (edge - a.x) / dx;
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  ts[n++] = 1;
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
  for (int i = 0; i + 1 < n; ++i) {
    const double t0 = ts[i], t1 = ts[i + 1];
    if (t1 <= t0) continue;
    double xa = a.x + dx * t0, ya = a.y + (b.y - a.y) * t0;
    double xb = a.x + dx * t1, yb = a.y + (b.y - a.y) * t1;
    // With lo = 0 and hi = 10, a line from x = -10 to 10 is cut in the middle and its first half
    // becomes a vertical line at 0. Its height is kept, and with it the winding to its right.
    xa = std::clamp(xa, lo, hi);
    xb = std::clamp(xb, lo, hi);
    push(xa, ya, xb, yb);
  }
}

// A cell's accumulated winding as coverage, 0..255, by the rule.
inline int coverageOf(float sum, FillRule rule, bool antialias) {
  float v = std::abs(sum);
  if (rule == FillRule::EvenOdd) {
    // Even-odd folds the winding back and forth between 0 and 1: 1.25 covers 0.75, and 2 covers
    // nothing.
    if (v > 1) {
      v = std::fmod(v, 2.0f);
      if (v > 1) v = 2 - v;
    }
  } else if (v > 1) {
    v = 1;
  }
  const int c = static_cast<int>(v * 255 + 0.5f);
  return antialias ? c : (c >= 128 ? 255 : 0);
}

}  // namespace

void rasterise(const std::vector<Contour>& contours, FillRule rule, const ClipRegion& clip, bool antialias,
               const SpanSink& sink) {
  if (clip.empty()) return;
  double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  for (auto& c : contours)
    for (auto& p : c.points) {
      l = std::min(l, p.x), t = std::min(t, p.y);
      r = std::max(r, p.x), b = std::max(b, p.y);
    }
  if (!(l <= r) || !(t <= b) || !std::isfinite(l + t + r + b)) return;
  const int bx0 = std::max(clip.x0, static_cast<int>(std::floor(std::max(l, -1e9))));
  const int bx1 = std::min(clip.x1, static_cast<int>(std::ceil(std::min(r, 1e9))));
  const int by0 = std::max(clip.y0, static_cast<int>(std::floor(std::max(t, -1e9))));
  const int by1 = std::min(clip.y1, static_cast<int>(std::ceil(std::min(b, 1e9))));
  if (bx1 <= bx0 || by1 <= by0) return;
  const int W = bx1 - bx0;

  thread_local std::vector<Edge> edges;
  edges.clear();
  for (auto& c : contours) {
    const size_t n = c.points.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      // The last point is joined to the first whether or not the contour is marked closed; an open
      // side would leave the winding running on to the right edge.
      Point a = c.points[i], q = c.points[(i + 1) % n];
      addClipped(edges, {a.x - bx0, a.y}, {q.x - bx0, q.y}, 0, W);
    }
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.y0 < q.y0; });

  thread_local std::vector<float> acc;
  thread_local std::vector<uint8_t> cov;
  thread_local std::vector<const Edge*> active;
  thread_local std::vector<std::pair<int, int>> spans;
  // An edge held to the right side, at x = W, makes accumulate write cell W + 1 as well, so there
  // is room beyond the width.
  acc.assign(static_cast<size_t>(W) + 3, 0.0f);
  cov.resize(static_cast<size_t>(W) + 1);
  active.clear();
  size_t next = 0;
  while (next < edges.size() && edges[next].y1 <= by0) ++next;
  for (int y = by0; y < by1; ++y) {
    const double top = y, bottom = y + 1.0;
    // Edges that reach this row come in; those that ended go.
    while (next < edges.size() && edges[next].y0 < bottom) {
      if (edges[next].y1 > top) active.push_back(&edges[next]);
      ++next;
    }
    if (active.empty()) {
      if (next >= edges.size()) break;
      continue;
    }
    // The cells each edge touched: coverage changes only within them, and
    // between them stays what the last one left.
    spans.clear();
    size_t keep = 0;
    for (size_t i = 0; i < active.size(); ++i) {
      const Edge& e = *active[i];
      const double ya = std::max(top, e.y0), yb = std::min(bottom, e.y1);
      if (yb > ya) {
        // Held within the row's cells against rounding at the clipped sides.
        const double xa = std::clamp(e.x0 + (ya - e.y0) * e.dxdy, 0.0, double(W));
        const double xb = std::clamp(e.x0 + (yb - e.y0) * e.dxdy, 0.0, double(W));
        accumulate(acc.data(), xa, xb, static_cast<float>(yb - ya) * e.dir);
        // The end is exclusive. accumulate writes up to the cell after the left end's or up to the
        // right end rounded up, and the 2 covers both.
        spans.push_back({static_cast<int>(std::floor(std::min(xa, xb))),
                         static_cast<int>(std::ceil(std::max(xa, xb))) + 2});
      }
      // Edges that end in this row are dropped by moving the others up. The pointers stay valid
      // because edges no longer grows.
      if (e.y1 > bottom) active[keep++] = active[i];
    }
    active.resize(keep);
    if (spans.empty()) continue;
    std::sort(spans.begin(), spans.end());
    const uint8_t* mask = clip.maskRow(y);
    float sum = 0;
    int x = spans[0].first;
    size_t si = 0;
    while (si < spans.size()) {
      // One run of touched cells.
      int s0 = spans[si].first, s1 = spans[si].second;
      for (++si; si < spans.size() && spans[si].first <= s1; ++si) s1 = std::max(s1, spans[si].second);
      s0 = std::max(s0, 0);
      const int cellsEnd = std::min(s1, W + 3);
      s1 = std::min(s1, W);
      // The stretch before it, untouched: one coverage throughout.
      if (s0 > x && x < W) {
        const int c = coverageOf(sum, rule, antialias);
        const int runEnd = std::min(s0, W);
        if (c > 0) {
          if (mask) {
            for (int i = x; i < runEnd; ++i) cov[i - x] = static_cast<uint8_t>((c * mask[bx0 + i - clip.x0] + 127) / 255);
            sink(y, bx0 + x, runEnd - x, cov.data(), 0);
          } else {
            sink(y, bx0 + x, runEnd - x, nullptr, c);
          }
        }
      }
      if (s1 > s0) {
        for (int i = s0; i < s1; ++i) {
          // The running sum turns the cells' changes into winding. A cell is cleared as it is
          // read, so that the next row starts from zeros.
          sum += acc[i];
          acc[i] = 0;
          cov[i - s0] = static_cast<uint8_t>(coverageOf(sum, rule, antialias));
        }
        if (mask)
          for (int i = s0; i < s1; ++i)
            cov[i - s0] = static_cast<uint8_t>((cov[i - s0] * mask[bx0 + i - clip.x0] + 127) / 255);
        sink(y, bx0 + s0, s1 - s0, cov.data(), 0);
      }
      for (int i = std::max(s1, s0); i < cellsEnd; ++i) {
        sum += acc[i];
        acc[i] = 0;
      }
      // Nothing is sent to the right of the last run: the contours are closed, so the winding
      // there is back at zero.
      x = std::max(x, cellsEnd);
    }
  }
  // Rows cut short by the clip leave their cells behind.
  std::fill(acc.begin(), acc.end(), 0.0f);
}

bool outlineContains(const std::vector<Contour>& contours, FillRule rule, Point p) {
  int winding = 0, crossings = 0;
  for (auto& c : contours) {
    const size_t n = c.points.size();
    if (n < 2) continue;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const Point a = c.points[j], b = c.points[i];
      // A point level with p counts as not below it, so where the outline passes through a vertex
      // at that height, one of the two edges counts and not both. Level edges fail the test, which
      // keeps the division from zero.
      if ((a.y > p.y) != (b.y > p.y)) {
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (p.x < x) {
          ++crossings;
          winding += b.y > a.y ? 1 : -1;
        }
      }
    }
  }
  return rule == FillRule::EvenOdd ? (crossings & 1) != 0 : winding != 0;
}

}  // namespace saltlab::soft
