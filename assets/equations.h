// The chemical equations shown as pictures: one row per equation symbol, in
// the notation of chem_notation.h, typeset in code (subscripts and charges
// need real baseline shifts).
#pragma once

#include <span>
#include <string_view>

#include "platform/display/display.h"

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

}  // namespace saltlab
