#include "platform/display/reading_order.h"

#include <algorithm>

namespace saltlab {

namespace {

// Narrower gutters than this do not make columns (two captions set side by
// side still read as one row).
constexpr double kMinGutter = 8;

struct Span {
  double lo, hi;
};

Span along(const Rect& r, bool xAxis) { return xAxis ? Span{r.x, r.right()} : Span{r.y, r.bottom()}; }

// Splits `items` at every gap of at least `minGap` along one axis; the parts
// come out in increasing order along it. One part: no such gap.
std::vector<std::vector<size_t>> split(std::span<const Rect> boxes, const std::vector<size_t>& items, bool xAxis,
                                       double minGap) {
  std::vector<size_t> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](size_t a, size_t b) { return along(boxes[a], xAxis).lo < along(boxes[b], xAxis).lo; });
  std::vector<std::vector<size_t>> parts;
  double reach = 0;
  for (size_t i : sorted) {
    Span s = along(boxes[i], xAxis);
    if (parts.empty() || s.lo - reach >= minGap) {
      parts.emplace_back();
      reach = s.hi;
    }
    parts.back().push_back(i);
    reach = std::max(reach, s.hi);
  }
  // Within a part, keep the caller's order (it is re-split anyway).
  for (auto& p : parts) std::sort(p.begin(), p.end());
  return parts;
}

void order(std::span<const Rect> boxes, const std::vector<size_t>& items, std::vector<size_t>& out) {
  if (items.size() <= 1) {
    out.insert(out.end(), items.begin(), items.end());
    return;
  }
  auto columns = split(boxes, items, true, kMinGutter);
  auto rows = split(boxes, items, false, 1e-9);
  if (columns.size() > 1 && rows.size() > 1) {
    // Both ways: a grid reads by rows (most rows hold several boxes), a
    // sidebar beside a list by columns.
    size_t full = std::count_if(rows.begin(), rows.end(), [](auto& r) { return r.size() > 1; });
    if (2 * full >= rows.size()) columns.resize(1);
  }
  if (columns.size() > 1) {
    for (auto& c : columns) order(boxes, c, out);
    return;
  }
  if (rows.size() > 1) {
    for (auto& r : rows) order(boxes, r, out);
    return;
  }
  std::vector<size_t> rest = items;
  std::stable_sort(rest.begin(), rest.end(), [&](size_t a, size_t b) {
    if (boxes[a].y != boxes[b].y) return boxes[a].y < boxes[b].y;
    return boxes[a].x < boxes[b].x;
  });
  out.insert(out.end(), rest.begin(), rest.end());
}

}  // namespace

std::vector<size_t> readingOrder(std::span<const Rect> boxes) {
  std::vector<size_t> items(boxes.size());
  for (size_t i = 0; i < items.size(); ++i) items[i] = i;
  std::vector<size_t> out;
  out.reserve(items.size());
  order(boxes, items, out);
  return out;
}

}  // namespace saltlab
