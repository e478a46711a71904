/*
 * Turns simple gestures into the pointer calls a stage gets from a window, and plays random mixes
 * of them. Press and release move the pointer to the place first, so the stage has its position
 * before the button changes. The random player goes through the same driver, picking a place, an
 * action and its details from one generator.
 */
#include "platform/testing/headless.h"

#include "platform/random.h"

namespace saltlab {

void Driver::press(double x, double y) {
  stage_.pointerMove({x, y});
  stage_.pointerDown({x, y});
}

void Driver::release(double x, double y) {
  stage_.pointerMove({x, y});
  stage_.pointerUp({x, y});
}

void Driver::click(double x, double y) {
  press(x, y);
  release(x, y);
}

void Driver::drag(double x0, double y0, double x1, double y1, int steps) {
  press(x0, y0);
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // The last step falls exactly on the end point: 4 steps from 0 to 100 visit 25, 50, 75 and
    // 100.
    double t = double(i) / steps;
    stage_.pointerMove({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t});
  }
  stage_.pointerUp({x1, y1});
}

bool Driver::savePng(const std::string& path, double scale) {
  return saltlab::savePng(render(scale), path);
}

Point Monkey::somewhere() {
  // The range reaches 10 units past each edge, so some input falls outside the stage.
  std::uniform_real_distribution<double> ux(-10, driver_.stage().stageWidth() + 10);
  std::uniform_real_distribution<double> uy(-10, driver_.stage().stageHeight() + 10);
  std::uniform_real_distribution<double> u01(0, 1);
  if (u01(rng_) < aim_) {
    // Probe a handful of points and keep one that lands on an object.
    for (int i = 0; i < 12; ++i) {
      Point p{ux(rng_), uy(rng_)};
      // The stage itself as target means no object was hit. After 12 misses the plain random point
      // below is used.
      if (driver_.stage().targetAt(p) != &driver_.stage()) return p;
    }
  }
  return {ux(rng_), uy(rng_)};
}

uint64_t Monkey::run(int actions) {
  uint64_t before = driver_.clock().frames();
  // Integers by our own mapping: the same run from a seed with every library.
  auto kind = [&](std::mt19937_64& e) { return static_cast<int>(uniformBelow(e, report_ ? 13 : 12)); };
  auto ms = [&](std::mt19937_64& e) { return 1 + static_cast<int>(uniformBelow(e, 1500)); };
  // Tab and Space are listed twice to double their chance.
  static constexpr Key kKeys[] = {Key::Tab, Key::Tab, Key::Enter, Key::Space, Key::Space, Key::Left,
                                  Key::Right, Key::Up, Key::Down, Key::Escape};
  auto anyKey = [&](std::mt19937_64& e) { return static_cast<size_t>(uniformBelow(e, std::size(kKeys))); };
  std::bernoulli_distribution shift(0.3);
  for (int i = 0; i < actions; ++i) {
    // Kinds 10 and 11 reach the default and advance time. Kind 12 is drawn only when report_ is
    // set, since calling an empty std::function throws.
    switch (kind(rng_)) {
      case 0: case 1: case 2: { Point p = somewhere(); driver_.click(p.x, p.y); break; }
      case 3: { Point p = somewhere(); driver_.press(p.x, p.y); break; }
      case 4: { Point p = somewhere(); driver_.release(p.x, p.y); break; }
      case 5: case 6: {
        Point a = somewhere(), b = somewhere();
        driver_.drag(a.x, a.y, b.x, b.y, 4);
        break;
      }
      case 7: { Point p = somewhere(); driver_.move(p.x, p.y); break; }
      case 8: case 9: {
        // A short burst of keys, so keyboard drags get somewhere.
        for (int n = 0; n < 4; ++n) driver_.key(kKeys[anyKey(rng_)], shift(rng_));
        break;
      }
      case 12: report_(std::bernoulli_distribution(0.5)(rng_)); break;
      default: driver_.advance(ms(rng_)); break;
    }
  }
  return driver_.clock().frames() - before;
}

}  // namespace saltlab
