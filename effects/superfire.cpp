#include "effects/superfire.h"

#include <cmath>

#include "platform/surface/displacement_filter.h"
#include "platform/surface/noise.h"
#include "platform/random.h"

namespace saltlab {

namespace {
// How far the tip sways: the noise spans nearly its whole range, so a
// sideways scale of a few units keeps the flame a flame (at 20 it bent a
// 15-unit flame into a hook).
constexpr double kSwayX = 7, kSwayY = 6;
constexpr double kMapLead = 5;
}  // namespace

superfire::superfire(Clock& clock, double x, double y, double width, double height)
    : seed(static_cast<int>(random01())), frame_(clock, [this] { loop(); }) {
  fireW = width;
  fireH = height;
  phaseRateX = 0;
  phaseRateY = 5;
  offsets = {Point{0, 0}, Point{0, 0}};

  const double left = -fireW / 2, top = -fireH * 1.6 / 2;
  GradientFill g;
  g.type = GradientType::Radial;
  g.colors = {fireColerIn, fireColerOut, fireColerOut};
  g.alphas = {1, 1, 0};
  g.ratios = {30, 100, 220};
  // The gradient spans the ellipse itself, so its bright core lies inside
  // the flame, low down, and the tip fades out.
  g.matrix = gradientBox(fireW / 2, fireH / 2, M_PI / 2, left, top);
  g.spread = SpreadMethod::Pad;
  g.focalPointRatio = focalPointRatio;
  ball = make<Container>();
  ball->graphics().beginGradientFill(g);
  ball->graphics().drawEllipse(left, top, fireW / 2, fireH / 2);
  ball->graphics().endFill();
  // An invisible base strip: the flame's box reaches down to y = 1.
  ball->graphics().beginFill(0x000000, 0);
  ball->graphics().drawRect(left, 0, fireW + margin, 1);
  ball->graphics().endFill();
  auto holder = make<Container>();
  addChild(holder);
  holder->addChild(ball);
  Rect box = ball->bounds();
  // The map starts a little left of the flame, so that where the tip sways
  // past the box's left edge it is still displaced, not cut off.
  mapOrigin_ = {box.x - kMapLead, box.y};

  setPosition(x, y);
  frame_.start();

  const int mw = static_cast<int>(fireW) + margin, mh = static_cast<int>(fireH);
  displaceImage = std::make_shared<BitmapSurface>(mw, mh, false, 0xFFFFFFFF);
  Container mask;
  GradientFill lg;
  lg.type = GradientType::Linear;
  // Calm from the flame's middle down (the ellipse spans the top half of the
  // map) and neutral grey, so the base stays on the burner and the tip flickers.
  lg.colors = {0x808080, 0x808080};
  lg.alphas = {0, 1};
  lg.ratios = {40, 110};
  lg.matrix = gradientBox(fireW + margin, fireH, M_PI / 2);
  mask.graphics().beginGradientFill(lg);
  mask.graphics().drawRect(0, 0, fireW + margin, fireH);
  mask.graphics().endFill();
  gradientImage = std::make_shared<BitmapSurface>(mw, mh, true, 0x00FFFFFF);
  gradientImage->draw(mask);
  rdm = static_cast<int>(std::floor(random01() * 10));
}

superfire::~superfire() { clearfire(); }

void superfire::loop() {
  if (!displaceImage || displaceImage->disposed()) return;
  for (auto& o : offsets) {
    o.x += phaseRateX;
    o.y += phaseRateY;
  }
  NoiseOptions n;
  n.baseX = 30 + rdm;
  n.baseY = 60 + rdm;
  n.octaves = 2;
  n.seed = seed;
  n.stitch = false;
  n.fractal = false;
  n.channels = NoiseRed | NoiseGreen | NoiseBlue;
  n.greyscale = true;
  n.offsets = offsets;
  perlinNoise(*displaceImage, n);
  // The mask flattens the lower part of the map, so only the tip flickers.
  displaceImage->copyPixels(*gradientImage, gradientImage->rect(), 0, 0, true);
  ball->setFilters({std::make_shared<DisplacementFilter>(displaceImage, mapOrigin_, Channel::Red, Channel::Red,
                                                         kSwayX, kSwayY, DisplacementMode::Clamp)});
}

void superfire::clearfire() {
  frame_.stop();
  if (gradientImage) gradientImage->dispose();
  if (displaceImage) displaceImage->dispose();
}

}  // namespace saltlab
