// A strip of litmus paper, 100 x 50, drawn `xpos` units right of its origin.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display/display.h"

namespace saltlab {

class litmus : public Container {
 public:
  static constexpr uint32_t red = 0xFF0000;
  static constexpr uint32_t blue = 0x0000FF;
  explicit litmus(uint32_t color, double xpos = 0);

  // The paper turns `rgb` (a gas or a plume turned it): it shows the colour,
  // its name says so ("red litmus paper, turned blue") and the stage
  // announces it ("red litmus paper turned blue"). The colour it shows
  // already changes nothing.
  void turn(uint32_t rgb);
  uint32_t shownColour() const { return shown_; }

  ContainerPtr paper;
  uint32_t _color;
  double _xpos;

 private:
  uint32_t shown_;
  std::string paperName_;  // its name before it turned
};

}  // namespace saltlab
