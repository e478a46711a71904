// Symbols whose picture carries typeset text on top (formulas need real
// subscripts, captions crisp type, which the pictures cannot draw): the
// picture named `symbol` (if any) plus what `add` puts over it.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "platform/display/display.h"

namespace saltlab {

struct Overlay {
  std::string_view symbol;
  std::function<void(Container&)> add;
};

std::span<const Overlay> overlays();

// A formula such as "SO4^2-" typeset at (x, baseline y) in `size`; returns the
// width it took.
double addFormula(Container& c, std::string_view formula, double x, double baseline, double size, uint32_t color);

}  // namespace saltlab
