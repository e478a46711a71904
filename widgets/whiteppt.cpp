/*
 * Makes all the dots at construction, each held as a child and in `basket`.
 */
#include "widgets/whiteppt.h"

#include "platform/random.h"

namespace saltlab {

whiteppt::whiteppt(unsigned count, uint32_t color) : num(count), pcolor(color & 0xFFFFFF) {
  basket.reserve(num);
  for (unsigned i = 0; i < num; ++i) {
    particles = make<Container>();
    particles->graphics().beginFill(pcolor, 1);
    particles->graphics().drawCircle(0, 0, 2);
    particles->graphics().endFill();
    double r1 = random01() * 5, r2 = random01() * 5;
    // With draws from 0 to 1, centres lie at x 20 to 25 and y 35 to 40.
    particles->setPosition(20 + r1, 35 + r2);
    addChild(particles);
    basket.push_back(particles);
  }
}

}  // namespace saltlab
