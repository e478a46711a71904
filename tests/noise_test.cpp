/*
 * Fills small bitmaps with perlinNoise and judges the result pixel by pixel. The helper noise()
 * starts from a new zeroed surface on every call, so two results can differ only through their
 * size and options; same() then compares them, with a shift if wanted. Most tests keep one
 * NoiseOptions and change fields between fills, so a setting stays in force until it is
 * overwritten. The last test also passes an area and holds the partial fill against a whole one.
 */
#include <gtest/gtest.h>

#include "platform/surface/noise.h"

using namespace saltlab;

namespace {

BitmapSurface noise(int w, int h, NoiseOptions o, bool transparent = true) {
  BitmapSurface s(w, h, transparent, 0);
  perlinNoise(s, o);
  return s;
}

// Compares a at (x + dx, y + dy) with b at (x, y) over the overlap only: 40x40 surfaces shifted by
// (3, 5) compare 37x35 pixels. The bounds come from a alone, so b must be at least as large as
// that part, and the shifts must not be negative.
bool same(const BitmapSurface& a, const BitmapSurface& b, int dx = 0, int dy = 0) {
  for (int y = 0; y + dy < a.height(); ++y)
    for (int x = 0; x + dx < a.width(); ++x)
      if (a.getPixel32(x + dx, y + dy) != b.getPixel32(x, y)) return false;
  return true;
}

}  // namespace

TEST(Noise, SameInputsSamePixelsAndSeedMatters) {
  NoiseOptions o;
  o.baseX = 12;
  o.baseY = 5;
  o.octaves = 2;
  o.seed = 1;
  EXPECT_TRUE(same(noise(40, 30, o), noise(40, 30, o)));
  NoiseOptions p = o;
  p.seed = 2;
  EXPECT_FALSE(same(noise(40, 30, o), noise(40, 30, p)));
}

TEST(Noise, RangeChannelsAndGreyscale) {
  NoiseOptions o;
  o.baseX = o.baseY = 8;
  o.channels = NoiseRed | NoiseBlue;
  auto s = noise(64, 64, o);
  int lo = 255, hi = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t p = s.getPixel32(x, y);
      ASSERT_EQ(p >> 24, 255u);          // alpha not chosen: opaque
      ASSERT_EQ((p >> 8) & 0xFF, 0u);    // green not chosen
      int r = (p >> 16) & 0xFF;
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
  EXPECT_LT(lo, 70);
  EXPECT_GT(hi, 185);
  o.greyscale = true;
  o.channels = 7 | NoiseAlpha;
  o.fractal = false;
  auto g = noise(32, 32, o);
  double sum = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint32_t p = g.getPixel32(x, y);
      EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
      EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
      sum += p & 0xFF;
    }
  EXPECT_GT(sum / 1024, 60);  // turbulence sits around mid grey
  EXPECT_LT(sum / 1024, 200);
}

TEST(Noise, OffsetsMoveEachOctave) {
  NoiseOptions o;
  o.baseX = 10;
  o.baseY = 6;
  o.channels = NoiseRed;
  auto base = noise(40, 40, o);
  o.offsets = {Point{3, 5}};
  auto moved = noise(40, 40, o);
  EXPECT_FALSE(same(base, moved));
  EXPECT_TRUE(same(moved, base, 3, 5));  // the pattern moved by (3, 5)
  // With one octave only the first offset counts.
  o.offsets = {Point{0, 0}, Point{7, 7}};
  EXPECT_TRUE(same(noise(40, 40, o), base));
  o.octaves = 2;
  auto two = noise(40, 40, o);
  o.offsets = {};
  // The first offset is zero, so the difference can come only from the second octave's (7, 7).
  EXPECT_FALSE(same(two, noise(40, 40, o)));
}

TEST(Noise, StitchedPatternTilesAcrossTheSurface) {
  NoiseOptions o;
  o.baseX = 13;
  o.baseY = 7;
  o.octaves = 3;
  o.stitch = true;
  o.channels = NoiseRed;
  auto tile = noise(50, 30, o);
  // A shift by the whole surface size, once for each of the three octaves, must bring a tiling
  // pattern back onto itself.
  o.offsets = {Point{50, 30}, Point{50, 30}, Point{50, 30}};
  auto shifted = noise(50, 30, o);
  int off = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x)
      off = std::max(off, std::abs(int(tile.getPixel(x, y) >> 16) - int(shifted.getPixel(x, y) >> 16)));
  EXPECT_LE(off, 1);
  o.stitch = false;
  o.offsets = {};
  auto plain = noise(50, 30, o);
  o.offsets = {Point{50, 30}, Point{50, 30}, Point{50, 30}};
  EXPECT_FALSE(same(plain, noise(50, 30, o)));
}

// A part of the surface gets the pixels a whole fill gives there, whatever
// cells the part starts in; the rest is left as it was.
TEST(Noise, AnAreaGetsTheWholeFillsPixelsAndNothingElseChanges) {
  NoiseOptions o;
  o.baseX = 12;
  o.baseY = 5;
  o.octaves = 2;
  o.stitch = true;
  o.fractal = false;
  o.channels = NoiseRed | NoiseAlpha;
  o.offsets = {{3, 7}, {-2, 4}};
  // In order: the whole surface, a strip, a single pixel, a corner area of which only 10x10 lies
  // inside, and one that ends at -2 and so touches nothing.
  const IntRect areas[] = {{0, 0, 40, 30}, {13, 0, 9, 30}, {1, 4, 1, 1}, {30, 20, 20, 20}, {-5, -5, 3, 3}};
  const BitmapSurface whole = noise(40, 30, o);
  for (const IntRect& a : areas) {
    BitmapSurface part(40, 30, true, 0x80402010);
    perlinNoise(part, o, a);
    const IntRect in = a.intersected(part.rect());
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= in.x && x < in.right() && y >= in.y && y < in.bottom();
        wrong += part.row(y)[x] != (inside ? whole.row(y)[x] : premultiply(0x80402010));
      }
    EXPECT_EQ(wrong, 0) << a.x << "," << a.y << " " << a.width << "x" << a.height;
  }
}
