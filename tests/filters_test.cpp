#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "platform/surface/blur_filter.h"
#include "platform/surface/color_matrix_filter.h"
#include "platform/surface/convolution_filter.h"
#include "platform/surface/displacement_filter.h"
#include "platform/surface/drop_shadow_filter.h"

using namespace saltlab;

namespace {

// A row of 8 opaque pixels whose blue is 10 * x + 1, so a pixel tells where it came from.
BitmapSurface numberedRow() {
  BitmapSurface s(8, 1, false, 0xFF000000);
  for (int x = 0; x < 8; ++x) s.setPixel32(x, 0, 0xFF000000u | uint32_t(10 * x + 1));
  return s;
}

SurfacePtr blueMap(std::initializer_list<uint32_t> blues) {
  auto m = std::make_shared<BitmapSurface>(int(blues.size()), 1, false, 0xFF000000);
  int x = 0;
  for (uint32_t b : blues) m->setPixel32(x++, 0, 0xFF000000u | b);
  return m;
}

int from(const BitmapSurface& s, int x) { return int((s.getPixel(x, 0) & 0xFF) - 1) / 10; }

}  // namespace

TEST(Displacement, FormulaAtAFewPixelsForEachMode) {
  // scale 8: blue 255 shifts by +4 (127 * 8 / 256 = 3.97), 0 by -4, 192 by +2, 128 not at all.
  auto map = blueMap({128, 192, 0, 128, 128, 128, 255, 255});
  struct Case {
    DisplacementMode mode;
    int expect[8];
  } cases[] = {
      {DisplacementMode::Wrap, {0, 3, 6, 3, 4, 5, 2, 3}},
      {DisplacementMode::Clamp, {0, 3, 0, 3, 4, 5, 7, 7}},
      {DisplacementMode::Ignore, {0, 3, 2, 3, 4, 5, 6, 7}},
  };
  for (auto& c : cases) {
    BitmapSurface s = numberedRow();
    DisplacementFilter f(map, {0, 0}, Channel::Blue, Channel::Blue, 8, 0, c.mode);
    s.applyFilter(s, s.rect(), 0, 0, f);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(from(s, x), c.expect[x]) << "mode " << int(c.mode) << " x " << x;
  }
  BitmapSurface s = numberedRow();
  DisplacementFilter f(map, {0, 0}, Channel::Blue, Channel::Blue, 8, 0, DisplacementMode::Colour, 0x00FF00, 1);
  s.applyFilter(s, s.rect(), 0, 0, f);
  EXPECT_EQ(s.getPixel(2, 0), 0x00FF00u);
  EXPECT_EQ(s.getPixel(6, 0), 0x00FF00u);
  EXPECT_EQ(from(s, 1), 3);
}

TEST(Displacement, MapOriginAndPixelsOutsideTheMap) {
  BitmapSurface s = numberedRow();
  // A one-pixel map placed at x = 5: only pixel 5 moves.
  DisplacementFilter f(blueMap({192}), {5, 0}, Channel::Blue, Channel::Blue, 8, 8, DisplacementMode::Clamp);
  s.applyFilter(s, s.rect(), 0, 0, f);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(from(s, x), x) << x;  // clamped to its own one-pixel area
  BitmapSurface t = numberedRow();
  DisplacementFilter g(blueMap({192, 192, 192}), {5, 0}, Channel::Blue, Channel::Blue, 8, 0, DisplacementMode::Wrap);
  t.applyFilter(t, t.rect(), 0, 0, g);
  EXPECT_EQ(from(t, 4), 4);
  EXPECT_EQ(from(t, 5), 7);
  EXPECT_EQ(from(t, 6), 5);  // wraps within the map's three pixels
}

TEST(Displacement, LayerSamplesTheMapInObjectUnitsAndScalesTheShift) {
  // A layer at two pixels per unit whose top left is the object's point (-1, 0).
  BitmapSurface layer(8, 1, true, 0);
  for (int x = 0; x < 8; ++x) layer.setPixel32(x, 0, 0xFF000000u | uint32_t(10 * x + 1));
  // Map 2 units wide at the object's origin: unit 0 shifts by 1 unit, unit 1 not at all.
  DisplacementFilter f(blueMap({160, 128}), {0, 0}, Channel::Blue, Channel::Blue, 8, 0, DisplacementMode::Clamp);
  f.applyToLayer(layer, FilterSpace{2, {-1, 0}});
  // Layer pixels 2..5 cover units 0 and 1: 2 px at unit 0's centre, easing to
  // none at unit 1's centre (pixel 4 is a quarter of the way: 0.5 px, rounded up).
  int expect[8] = {0, 1, 4, 5, 5, 5, 6, 7};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(from(layer, x), expect[x]) << x;
}

// A layer finer than its map, read pixel by pixel the plain way: the map's
// two channels interpolated between its four nearest pixels at each layer
// pixel's centre, then the shift, held to the layer.
TEST(Displacement, AFinerLayerMovesEachPixelByTheMapInterpolatedAtItsCentre) {
  std::mt19937 rng(3);
  auto map = std::make_shared<BitmapSurface>(7, 5, false, 0xFF000000);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) map->setPixel32(x, y, 0xFF000000u | (rng() & 0xFFFFFF));
  for (double s : {2.5, 3.0, 6.0})
    for (auto [cx, cy] : {std::pair{Channel::Red, Channel::Green}, {Channel::Blue, Channel::Blue}}) {
      SCOPED_TRACE(s);
      const int w = int(7 * s) - 1, h = int(5 * s) - 1;  // inside the map: the area is the layer
      BitmapSurface layer(w, h, true, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) layer.setPixel32(x, y, 0xFF000000u | uint32_t(y * w + x));
      DisplacementFilter f(map, {0, 0}, cx, cy, 9, 14, DisplacementMode::Clamp);
      f.applyToLayer(layer, FilterSpace{s, {0, 0}});
      auto value = [&](Channel c, double u, double v) {
        const int sh = c == Channel::Red ? 16 : c == Channel::Green ? 8 : 0;
        u = std::clamp(u - 0.5, 0.0, 6.0);
        v = std::clamp(v - 0.5, 0.0, 4.0);
        const int i0 = int(u), j0 = int(v), i1 = std::min(i0 + 1, 6), j1 = std::min(j0 + 1, 4);
        const double f = u - i0, g = v - j0;
        auto at = [&](int i, int j) { return int((map->getPixel32(i, j) >> sh) & 0xFF); };
        return (at(i0, j0) * (1 - f) + at(i1, j0) * f) * (1 - g) + (at(i0, j1) * (1 - f) + at(i1, j1) * f) * g;
      };
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const double u = (x + 0.5) / s, v = (y + 0.5) / s;
          int sx = x + int(std::floor((value(cx, u, v) - 128) * 9 * s / 256 + 0.5));
          int sy = y + int(std::floor((value(cy, u, v) - 128) * 14 * s / 256 + 0.5));
          sx = std::clamp(sx, 0, w - 1);
          sy = std::clamp(sy, 0, h - 1);
          wrong += layer.getPixel(x, y) != uint32_t(sy * w + sx);
        }
      EXPECT_EQ(wrong, 0);
    }
}

TEST(Displacement, ReachesBeyondWhatIsDrawnOnlyWhereItsMapLies) {
  auto map = std::make_shared<BitmapSurface>(20, 10, false, 0xFF808080);
  const Rect drawn{0, 0, 20, 10};
  // The map over the drawn area alone: nothing can move out of it.
  EXPECT_EQ(DisplacementFilter(map, {0, 0}, Channel::Red, Channel::Green, 10, 60).reach(drawn), drawn);
  // A map that starts left of it (the flame's): pixels may move there, as far
  // as the shift can carry them.
  EXPECT_EQ(DisplacementFilter(map, {-8, 0}, Channel::Red, Channel::Red, 20, 10).reach(drawn), (Rect{-8, 0, 28, 10}));
  EXPECT_EQ(DisplacementFilter(map, {-15, 0}, Channel::Red, Channel::Red, 20, 10).reach(drawn), (Rect{-10, 0, 30, 10}));
}

TEST(Convolution, OnePixelAndAlphaKept) {
  // Centre of a 3 x 3 block: (0.5*10 + 20 + 0.5*30 + 40 + 0 + 60 + 0.5*70 + 80 + 0.5*90) / 3 = 100.
  BitmapSurface s(3, 3, true, 0);
  for (int i = 0; i < 9; ++i) s.setPixel32(i % 3, i / 3, 0xFF000000u | uint32_t(10 * (i + 1)));
  s.setPixel32(1, 1, 0x80000032);
  ConvolutionFilter f({0.5, 1, 0.5, 1, 0, 1, 0.5, 1, 0.5}, 3);
  s.applyFilter(s, s.rect(), 0, 0, f);
  EXPECT_EQ(s.getPixel32(1, 1) >> 24, 0x80u);
  EXPECT_NEAR(int(s.getPixel32(1, 1) & 0xFF), 100, 1);
  // Corner (0, 0), edges repeated: (0.5*10 + 10 + 0.5*20 + 10 + 20 + 0.5*40 + 40 + 0.5*50) / 3 = 46.67 -> 46.
  EXPECT_EQ(s.getPixel32(0, 0) & 0xFF, 46u);
}

TEST(ColourMatrix, OnePixel) {
  BitmapSurface s(1, 1, true, 0);
  s.setPixel32(0, 0, 0x800A141E);  // a 128, r 10, g 20, b 30
  ColorMatrixFilter f({1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1});
  s.applyFilter(s, s.rect(), 0, 0, f);
  uint32_t p = s.getPixel32(0, 0);
  EXPECT_EQ(p >> 24, 129u);
  EXPECT_NEAR(int((p >> 16) & 0xFF), 189, 1);  // 10 + 20 + 30 + 128 + 1
  EXPECT_NEAR(int((p >> 8) & 0xFF), 148, 1);   // 20 + 128
  EXPECT_NEAR(int(p & 0xFF), 189, 1);
}

TEST(Blur, BoxWidthsAndQualityPasses) {
  struct Case {
    double width;
    int quality;
    std::vector<int> weights;  // of 256, centre outwards
  } cases[] = {{5, 1, {51, 51, 51, 0}}, {2, 1, {128, 64, 0}}, {2, 2, {96, 64, 16, 0}}, {1, 1, {255, 0}},
               // Boxes 9 and wider take the running-sum path (the window's drop shadow).
               {9, 1, {28, 28, 28, 28, 28, 0}}, {10, 1, {26, 26, 26, 26, 26, 13, 0}}};
  for (auto& c : cases) {
    BitmapSurface s(21, 1, true, 0);
    s.setPixel32(10, 0, 0xFFFFFFFF);
    BlurFilter f(c.width, 0, c.quality);
    s.applyFilter(s, s.rect(), 0, 0, f);
    for (size_t d = 0; d < c.weights.size(); ++d) {
      int expect = std::min(255, c.weights[d]);
      EXPECT_NEAR(int(s.getPixel32(10 + int(d), 0) >> 24), expect, 2) << c.width << " q" << c.quality << " d" << d;
      EXPECT_NEAR(int(s.getPixel32(10 - int(d), 0) >> 24), expect, 2);
    }
  }
}

TEST(DropShadow, InnerKnockoutHideKeepsOnlyTheInnerGlow) {
  BitmapSurface s(20, 20, true, 0);
  s.fillRect({5, 5, 10, 10}, 0xFFFF0000);
  DropShadow p;
  p.colour = 0x0000FF;
  p.distance = 3;
  p.angle = 45;
  p.blurX = p.blurY = 2;
  p.inner = p.knockout = p.hideObject = true;
  DropShadowFilter f(p);
  s.applyFilter(s, s.rect(), 0, 0, f);
  int lit = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      uint32_t c = s.getPixel32(x, y);
      bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
      if (!inside) {
        EXPECT_EQ(c >> 24, 0u) << x << "," << y;
      }
      if (c >> 24) {
        ++lit;
        EXPECT_EQ(c & 0xFFFFFF, 0x0000FFu) << x << "," << y;
      }
    }
  EXPECT_GT(lit, 10);
  // The glow lies along the edges the light comes from (top left), not the far ones.
  EXPECT_GT(s.getPixel32(6, 10) >> 24, 100u);
  EXPECT_EQ(s.getPixel32(13, 10) >> 24, 0u);
}

TEST(DropShadow, OuterShadowFallsBehindAndBelowRight) {
  BitmapSurface s(20, 20, true, 0);
  s.fillRect({4, 4, 8, 8}, 0xFFFF0000);
  DropShadow p;
  p.distance = 4;
  p.blurX = p.blurY = 1;
  DropShadowFilter f(p);
  s.applyFilter(s, s.rect(), 0, 0, f);
  EXPECT_EQ(s.getPixel32(6, 6), 0xFFFF0000u);           // object on top
  EXPECT_EQ(s.getPixel32(14, 14), 0xFF000000u);         // black shadow below right
  EXPECT_EQ(s.getPixel32(2, 2) >> 24, 0u);              // nothing above left
  p.knockout = true;
  BitmapSurface k(20, 20, true, 0);
  k.fillRect({4, 4, 8, 8}, 0xFFFF0000);
  k.applyFilter(k, k.rect(), 0, 0, DropShadowFilter(p));
  EXPECT_EQ(k.getPixel32(6, 6) >> 24, 0u);
  EXPECT_EQ(k.getPixel32(14, 14), 0xFF000000u);
}
