// A precipitate: `num` dots of radius 2 scattered over about 9 x 9 units
// around (22.5, 37.5), each cloud in a new random arrangement.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/display.h"

namespace saltlab {

class whiteppt : public Container {
 public:
  whiteppt(unsigned count, uint32_t color);

  ContainerPtr particles;  // the one made last
  unsigned num;
  std::vector<ContainerPtr> basket;
  uint32_t pcolor;
};

}  // namespace saltlab
