/*
 * Animates a plume by reworking one surface in place on each clock frame: the old picture is
 * blurred and lifted, a fresh dot is stamped at the source, and the result is shaken and cut at
 * the ceiling. The steps share a band of columns that must cover every drawn pixel, since blur and
 * shake skip the rest. Stopping the frames and disposing of the surfaces ends the animation for
 * good.
 */
#include "effects/gas.h"

#include <cmath>

#include "platform/surface/noise.h"
#include "platform/random.h"

namespace saltlab {

namespace {
constexpr int kWidth = 160, kHeight = 180;
constexpr double kSourceX = 50, kSourceY = 155, kSourceRadius = 5;
// Takes a tenth off red and green and leaves blue and alpha alone, so white turns slightly blue.
const ColorTransform kDotTint{0.9, 0.9, 1, 1, 0, 0, 0, 0};
// Each dot of gas has a slate rim: blurred and lifted with the rest, it
// gives the gas a soft grey edge, without which a white or pale gas would
// hardly show on the pale bench.
constexpr uint32_t kRimColour = 0x58647A;
constexpr double kRimRadius = 6.5, kRimAlpha = 1;
}  // namespace

gas::gas(Clock& clock, uint32_t colour) : _color(colour & 0xFFFFFF), frame_(clock, [this] { newton(); }) {
  flame = std::make_shared<BitmapSurface>(kWidth, kHeight, true, 0x00000000);
  perlinnoise = flame->clone();
  offset = {Point{0, 0}, Point{0, 0}};
  _ball = make<Container>();
  _ball->graphics().beginFill(kRimColour, kRimAlpha);
  _ball->graphics().drawCircle(kSourceX, kSourceY, kRimRadius);
  _ball->graphics().beginFill(_color);
  _ball->graphics().drawCircle(kSourceX, kSourceY, kSourceRadius);
  hold = make<BitmapView>(flame);
  addChild(hold);

  Rect b = _ball->bounds();
  // The spare pixels keep a clear margin after rounding: a box from 43.5, 13 wide, gives columns
  // 42 to 57.
  dotRect_ = {static_cast<int>(std::floor(b.x)) - 1, static_cast<int>(std::floor(b.y)) - 1,
              static_cast<int>(std::ceil(b.width)) + 3, static_cast<int>(std::ceil(b.height)) + 3};
  dot_ = std::make_shared<BitmapSurface>(dotRect_.width, dotRect_.height, true, 0);
  dot_->draw(*_ball, Matrix::translation(-dotRect_.x, -dotRect_.y), kDotTint);
  // The filter holds the same map surface that newton() refills. Its sideways scale is 0, so
  // pixels move only up or down and never leave the band.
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
  const int reach = static_cast<int>(blur_.padding());
  IntRect blurred = IntRect{bandLeft_ - reach, 0, bandRight_ - bandLeft_ + 2 * reach, kHeight}.intersected(flame->rect());
  // On the first frame the band is empty and there is nothing to blur.
  if (bandRight_ > bandLeft_) {
    flame->applyFilter(*flame, blurred, blurred.x, 0, blur_);
    bandLeft_ = blurred.x;
    bandRight_ = blurred.right();
  }
  flame->scroll(0, -4);
  flame->copyPixels(*dot_, dot_->rect(), dotRect_.x, dotRect_.y, true);
  // An empty band takes the dot's left edge outright; a minimum with its starting 0 would stretch
  // it to the picture's edge.
  bandLeft_ = bandRight_ > bandLeft_ ? std::min(bandLeft_, dotRect_.x) : dotRect_.x;
  bandRight_ = std::max(bandRight_, dotRect_.right());
  IntRect band = IntRect{bandLeft_, 0, bandRight_ - bandLeft_, kHeight}.intersected(flame->rect());
  // The shake reads the map in the band alone: only that part is made.
  perlinNoise(*perlinnoise, n, band);
  // The map stays aligned with the whole picture.
  shake_->setMapOrigin({-double(band.x), 0});
  flame->applyFilter(*flame, band, band.x, 0, *shake_);
  clearAboveCeiling();
  shrinkBand();
  hold->changed();
}

void gas::clearAboveCeiling() {
  if (!ceiling_ || !hold || !hold->stage()) return;
  const Point top = hold->localToGlobal({0, 0}), below = hold->localToGlobal({0, 1});
  const double perRow = below.y - top.y;
  if (perRow <= 0) return;  // turned over: no sensible ceiling
  // With the top at 100, 2 stage units per row and a ceiling of 130, 15 rows are cleared; rounding
  // up also clears a row the ceiling cuts through.
  const int rows = std::min(kHeight, static_cast<int>(std::ceil((*ceiling_ - top.y) / perRow)));
  if (rows > 0) flame->fillRect({0, 0, kWidth, rows}, 0);
}

void gas::shrinkBand() {
  // The limits start crossed and each row can only widen them, so later rows scan just the columns
  // still outside. If no pixel is found, the band ends up empty.
  int l = bandRight_, r = bandLeft_;
  for (int y = 0; y < flame->height(); ++y) {
    const uint32_t* row = flame->row(y);
    for (int x = bandLeft_; x < l; ++x)
      if (row[x]) { l = x; break; }
    for (int x = bandRight_ - 1; x >= r; --x)
      if (row[x]) { r = x + 1; break; }
  }
  bandLeft_ = l;
  bandRight_ = std::max(l, r);
}

void gas::remove() {
  frame_.stop();
  // The pointer stays set after disposal, which is why newton() also tests disposed().
  if (flame) flame->dispose();
  if (perlinnoise) perlinnoise->dispose();
  if (dot_) dot_->dispose();
  if (hold) {
    removeChild(hold.get());
    hold.reset();
  }
}

}  // namespace saltlab
