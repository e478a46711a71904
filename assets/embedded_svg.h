// The SVG pictures compiled into the program, by name (file stem).
#pragma once

#include <span>
#include <string_view>

namespace saltlab {

struct EmbeddedSvg {
  std::string_view name;
  std::string_view text;
};

std::span<const EmbeddedSvg> embeddedSvgs();

}  // namespace saltlab
