// A strip of litmus paper, 100 x 50, drawn `xpos` units right of its origin.
#pragma once

#include <cstdint>

#include "platform/display/display.h"

namespace saltlab {

class litmus : public Container {
 public:
  static constexpr uint32_t red = 0xFF0000;
  static constexpr uint32_t blue = 0x0000FF;
  explicit litmus(uint32_t color, double xpos = 0);

  ContainerPtr paper;
  uint32_t _color;
  double _xpos;
};

}  // namespace saltlab
