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
// come out in increasing order along it. One part: no such gap. `widest`
// gets the widest gap found.
std::vector<std::vector<size_t>> split(std::span<const Rect> boxes, const std::vector<size_t>& items, bool xAxis,
                                       double minGap, double* widest = nullptr) {
  std::vector<size_t> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](size_t a, size_t b) { return along(boxes[a], xAxis).lo < along(boxes[b], xAxis).lo; });
  std::vector<std::vector<size_t>> parts;
  double reach = 0;
  for (size_t i : sorted) {
    Span s = along(boxes[i], xAxis);
    if (parts.empty() || s.lo - reach >= minGap) {
      if (!parts.empty() && widest) *widest = std::max(*widest, s.lo - reach);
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
  double gutter = 0, gap = 0;
  auto columns = split(boxes, items, true, kMinGutter, &gutter);
  auto rows = split(boxes, items, false, 1e-9, &gap);
  if (columns.size() > 1 && rows.size() > 1) {
    // Both ways: a grid reads by rows (every row holds several boxes); else
    // columns (a sidebar beside a list, two lists side by side), unless the
    // rows are parted by clear spaces more than twice as wide (a page's top
    // and foot apart from the narrow columns between them).
    // Rows then part only at gaps wider than any gutter: the rows of a list
    // stay together beside the list next to it.
    bool grid = std::all_of(rows.begin(), rows.end(), [](auto& r) { return r.size() > 1; });
    if (grid) {
      columns.resize(1);
    } else if (gap > 2 * gutter) {
      columns.resize(1);
      rows = split(boxes, items, false, gutter + 1e-9);
    }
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
