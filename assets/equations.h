// The chemical equations shown as pictures: one row per equation symbol, in
// the notation of chem_notation.h, typeset in code (subscripts and charges
// need real baseline shifts).
#pragma once

#include <span>
#include <string_view>

#include <vector>

#include "platform/display/display.h"
#include "platform/text/text.h"

namespace saltlab {

struct EquationArt {
  std::string_view symbol;
  std::string_view notation;
  bool heat = false;          // "heat" written over the arrow
  std::string_view note = {};  // a short line under the equation, if any
};

std::span<const EquationArt> equationTable();

// A card holding the typeset equation; its origin is the card's top left.
ContainerPtr typesetEquation(const EquationArt& e);

// Running text whose formulas are written in braces ("copper(II) {Cu^2+}"),
// as text spans: each formula set as on the equation cards (a serif face,
// real subscripts and charges), the rest in the field's own format.
std::vector<TextSpan> formulaText(std::string_view text);

}  // namespace saltlab
