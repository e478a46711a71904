#include "effects/ripple.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"

namespace saltlab {

Ripple::Ripple(Clock& clock, const DisplayObject& picture, double width, double height)
    : frame_(clock, [this] { onTimerTriggered(); }) {
  rippleBitmap = std::make_shared<BitmapSurface>(static_cast<int>(width), static_cast<int>(height), false, 0xFF000000);
  rippleBitmap->draw(picture);
  rippleTarget = make<BitmapView>(rippleBitmap);
  addChild(rippleTarget);
  rippleTarget->setBlendMode(BlendMode::Multiply);
  myRippler = std::make_unique<Rippler>(clock, rippleTarget, 20, 5, 5);
  frame_.start();
}

Ripple::~Ripple() { destory(); }

void Ripple::keepWithin(const DisplayObject& shape) {
  if (!rippleBitmap || rippleBitmap->disposed() || !myRippler) return;
  const int w = rippleBitmap->width(), h = rippleBitmap->height();
  BitmapSurface covered(w, h, true, 0);
  covered.draw(shape);
  // Only a pixel wholly inside the shape is liquid: one on its edge would
  // show, smoothed, a little past it.
  auto still = std::make_shared<BitmapSurface>(w, h, true, 0);
  for (int y = 0; y < h; ++y) {
    const uint32_t* in = covered.row(y);
    uint32_t* picture = rippleBitmap->row(y);
    uint32_t* map = still->row(y);
    for (int x = 0; x < w; ++x)
      if ((in[x] >> 24) != 0xFF) {
        picture[x] = 0xFFFFFFFF;
        map[x] = 0xFF808080;
      }
  }
  rippleBitmap->touch();
  myRippler->holdStill(std::move(still));
}

void Ripple::onTimerTriggered() {
  if (!myRippler) return;
  if (rain_) {
    // Random drops over a fixed 640 x 480 field: a small surface is hit rarely.
    const int rx = static_cast<int>(random01() * 640), ry = static_cast<int>(random01() * 480);
    myRippler->drawRipple(rx, ry, 15, 5);
  }
  // The pointer in the surface's units can be anywhere (a tiny scale above it
  // makes a far point of any finite one): hold it to a reach that an integer
  // takes; where it is not a number at all there is no finger on the surface.
  const Point p = rippleTarget->pointer();
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  constexpr double reach = 1 << 24;
  myRippler->drawRipple(static_cast<int>(std::clamp(p.x, -reach, reach)), static_cast<int>(std::clamp(p.y, -reach, reach)),
                        20, 1);
}

void Ripple::destory() {
  frame_.stop();
  if (rippleBitmap) rippleBitmap->dispose();
  if (myRippler) myRippler->destroy();
}

}  // namespace saltlab
