// The order in which a page is read, from the boxes of what it shows: a clear
// vertical gutter through everything splits it into columns, read left to
// right, and a clear horizontal gap into rows, read top to bottom; where both
// can be made, rows win when every one holds several boxes (a grid) or when
// gaps more than twice as wide as any gutter part them (a page's top and
// foot around narrow columns), else columns (a sidebar beside a list, two
// lists side by side); rows so made part only at gaps wider than any gutter
// (the rows of a list stay together beside the list next to it). Each part is split again the
// same way.
// What cannot be split is read by top edge, then left edge; boxes that tie
// keep their given order.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/geometry.h"

namespace saltlab {

// Indices into `boxes`, in reading order.
std::vector<size_t> readingOrder(std::span<const Rect> boxes);

}  // namespace saltlab
