#include "effects/gas.h"

#include <cmath>

#include "platform/noise.h"
#include "platform/random.h"

namespace saltlab {

namespace {
constexpr int kWidth = 160, kHeight = 180;
constexpr double kSourceX = 50, kSourceY = 155, kSourceRadius = 5;
const ColorTransform kDotTint{0.9, 0.9, 1, 1, 0, 0, 0, 0};
}  // namespace

gas::gas(Clock& clock, uint32_t colour) : _color(colour & 0xFFFFFF), frame_(clock, [this] { newton(); }) {
  flame = std::make_shared<BitmapSurface>(kWidth, kHeight, true, 0x00000000);
  perlinnoise = flame->clone();
  offset = {Point{0, 0}, Point{0, 0}};
  _ball = make<Container>();
  _ball->graphics().beginFill(_color);
  _ball->graphics().drawCircle(kSourceX, kSourceY, kSourceRadius);
  hold = make<BitmapView>(flame);
  addChild(hold);

  Rect b = _ball->bounds();
  dotRect_ = {static_cast<int>(std::floor(b.x)) - 1, static_cast<int>(std::floor(b.y)) - 1,
              static_cast<int>(std::ceil(b.width)) + 3, static_cast<int>(std::ceil(b.height)) + 3};
  dot_ = std::make_shared<BitmapSurface>(dotRect_.width, dotRect_.height, true, 0);
  dot_->draw(*_ball, Matrix::translation(-dotRect_.x, -dotRect_.y), kDotTint);
  shake_ = std::make_shared<DisplacementFilter>(perlinnoise, Point{0, 0}, Channel::Red, Channel::Red, 0, 10,
                                                DisplacementMode::Clamp);
  frame_.start();
}

gas::~gas() { remove(); }

void gas::newton() {
  if (!flame || flame->disposed()) return;
  for (auto& o : offset) o.y += 2;
  NoiseOptions n;
  n.baseX = 12;
  n.baseY = 5;
  n.octaves = 1;
  n.seed = static_cast<int>(random01() * 2);
  n.stitch = true;
  n.fractal = false;
  n.channels = NoiseRed;
  n.greyscale = false;
  n.offsets = offset;
  perlinNoise(*perlinnoise, n);
  flame->applyFilter(*flame, flame->rect(), 0, 0, blur_);
  flame->scroll(0, -4);
  flame->copyPixels(*dot_, dot_->rect(), dotRect_.x, dotRect_.y, true);
  flame->applyFilter(*flame, flame->rect(), 0, 0, *shake_);
  hold->changed();
}

void gas::remove() {
  frame_.stop();
  if (flame) flame->dispose();
  if (perlinnoise) perlinnoise->dispose();
  if (dot_) dot_->dispose();
  if (hold) {
    removeChild(hold.get());
    hold.reset();
  }
}

}  // namespace saltlab
