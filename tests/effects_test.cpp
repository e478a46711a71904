/*
 * Checks the animated effects by the pixels they produce, with time and chance under the tests'
 * control. Tests that need time build their own Clock, step it one frame interval at a time or
 * call an effect's step directly, then read its surfaces, bounds, filters or version numbers.
 * Where exact or repeatable output depends on random numbers, the seed is set before the draws
 * that matter. Expected results are hand-worked grids for the 5 x 5 wave simulation, ranges for
 * the noisy flames, and a plain second implementation for the gas.
 */
#include <gtest/gtest.h>

#include "effects/gas.h"
#include "effects/rect.h"
#include "effects/ripple.h"
#include "effects/rippler.h"
#include "effects/superfire.h"
#include "platform/surface/blur_filter.h"
#include "platform/surface/noise.h"
#include "platform/random.h"
#include "platform/render/render.h"
#include "platform/display/stage.h"

using namespace saltlab;

namespace {

// A 25 x 25 source: with scales 5 the simulation runs on a 5 x 5 grid.
std::shared_ptr<Shape> square(double size) {
  auto s = make<Shape>();
  s->graphics().beginFill(0x808080);
  s->graphics().drawRect(0, 0, size, size);
  return s;
}

// Blue heights of a grid, row by row.
std::vector<int> heights(const BitmapSurface& s) {
  std::vector<int> h;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) h.push_back(int(s.getPixel(x, y) & 0xFF));
  return h;
}

// Moves time on by exactly one frame interval, so the subscribed effects step without any real
// waiting.
void frame(Clock& c) { c.advance(c.frameInterval()); }

}  // namespace

TEST(Rippler, DrawRippleValuesAndClipping) {
  Clock clock;
  auto src = square(25);
  Rippler r(clock, src, 20, 5, 5);
  ASSERT_EQ(r.current()->width(), 5);
  r.drawRipple(12, 12, 10, 1);  // cells from (12 - 5) / 5 = 1.4, two wide
  EXPECT_EQ(r.current()->getPixel(1, 1), 0x0000FFu);
  EXPECT_EQ(r.current()->getPixel(2, 2), 0x0000FFu);
  EXPECT_EQ(r.current()->getPixel(3, 3), 0u);
  EXPECT_EQ(r.current()->getPixel(0, 1), 0u);
  // Clears the first ripple's cells, so the grid compared below holds the second ripple alone.
  r.current()->fill(0xFF000000);
  // The ripple is 20 / 5 = 4 cells wide. Its left edge, -1.6, has to land on cell -2, leaving
  // columns 0 and 1 of -2..1; cutting it to -1 instead would light column 2 as well.
  r.drawRipple(2, 22, 20, 5);  // from (-1.6, 2.4): cut to columns 0-1, rows 2-4
  std::vector<int> expect(25, 0);
  for (int y = 2; y < 5; ++y)
    for (int x = 0; x < 2; ++x) expect[y * 5 + x] = 231;
  EXPECT_EQ(heights(*r.current()), expect);
  // 1255 is 0x4E7, so the product carries out of the blue byte into green. heights() reads blue
  // alone, which is why the grid above expects 231.
  EXPECT_EQ(r.current()->getPixel(0, 2), 0x0004E7u);  // 251 * 5 = green 4, blue 231
  r.drawRipple(600, 400, 15, 5);                       // wholly outside
  EXPECT_EQ(heights(*r.current()), expect);
}

TEST(Rippler, OneWaveStepAndHeightsHeldAtZero) {
  Clock clock;
  Rippler r(clock, square(25), 20, 5, 5);
  // Size 5 is one cell, so only cell (2, 2), index 12 in row order, starts at 255.
  r.drawRipple(12, 12, 5, 1);  // the centre cell
  r.handleEnterFrame();
  // Twice the neighbours' weighted mean: edges 255 / 3 = 85, corners 127.5 / 3 = 42.
  std::vector<int> one = {0, 0,  0,  0,  0,  //
                          0, 42, 85, 42, 0,  //
                          0, 85, 0,  85, 0,  //
                          0, 42, 85, 42, 0,  //
                          0, 0,  0,  0,  0};
  EXPECT_EQ(heights(*r.current()), one);
  // A step leaves the heights it started from in previous(), and the next step subtracts them.
  // That is where the 255 taken off the centre below comes from.
  EXPECT_EQ(heights(*r.previous())[12], 255);
  r.handleEnterFrame();
  auto two = heights(*r.current());
  EXPECT_EQ(two[12], 0);      // 424 / 3 - 255 would be negative
  EXPECT_EQ(two[1 * 5 + 2], 56);  // (84 + 170 / 2) / 3
  EXPECT_EQ(two[1 * 5 + 1], 56);  // 170 / 3
  EXPECT_EQ(two[0 * 5 + 2], 42);  // top edge, edge cells repeated: (85 + 84 / 2) / 3
  for (int i = 0; i < 60; ++i) {
    r.handleEnterFrame();
    for (int h : heights(*r.current())) ASSERT_GE(h, 0);
  }
}

TEST(Rippler, StillSurfaceKeepsAFlatMidGreyMap) {
  Clock clock;
  auto src = square(25);
  Rippler r(clock, src, 20, 5, 5);
  for (int i = 0; i < 5; ++i) frame(clock);
  const BitmapSurface& map = *r.getRippleImage();
  ASSERT_EQ(map.width(), 25);
  for (int y = 0; y < map.height(); ++y)
    for (int x = 0; x < map.width(); ++x) ASSERT_EQ(map.getPixel(x, y), 0x808080u);
  // Exactly one filter is on the source, put there by the rippler; the test itself adds none.
  ASSERT_EQ(src->filters().size(), 1u);
  // A flat map displaces nothing.
  BitmapSurface before(25, 25, true, 0), after(25, 25, true, 0);
  // The reference is a fresh square without filters, while src carries the rippler's displacement.
  // Equal pixels therefore show that a map value of 128 means no shift.
  before.draw(*square(25));
  after.draw(*src);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) ASSERT_EQ(after.getPixel32(x, y), before.getPixel32(x, y));
}

TEST(Rippler, AStillSurfaceIsNotSteppedUntilSomethingRaisesIt) {
  Clock clock;
  auto src = square(25);
  Rippler r(clock, src, 20, 5, 5);
  // One frame runs before the versions are noted, so drawing the map for the first time is not
  // mistaken for a later redraw.
  frame(clock);
  const uint64_t map = r.getRippleImage()->version(), look = src->version();
  for (int i = 0; i < 5; ++i) frame(clock);
  EXPECT_EQ(r.getRippleImage()->version(), map) << "flat heights: the map is not redrawn";
  EXPECT_EQ(src->version(), look);
  r.drawRipple(600, 400, 15, 5);  // wholly outside: still still
  frame(clock);
  EXPECT_EQ(r.getRippleImage()->version(), map);
  r.drawRipple(12, 12, 5, 1);
  frame(clock);
  EXPECT_NE(r.getRippleImage()->version(), map);
  // The centre of pixel (12, 7) is (12.5, 7.5), exactly the middle of cell (2, 1). One step raises
  // that cell to 255 / 3 = 85, so the map reads 128 + 85 = 213 there.
  EXPECT_EQ(r.getRippleImage()->getPixel(12, 7) & 0xFF, 0x80u + 85) << "the wave step as ever";
  for (int i = 0; i < 200; ++i) frame(clock);  // the waves die away
  // The version is taken after the waves have gone, so the next frame must find flat heights and
  // leave the map alone, as it did before the ripple.
  const uint64_t settled = r.getRippleImage()->version();
  frame(clock);
  EXPECT_EQ(r.getRippleImage()->version(), settled);
  for (int y = 0; y < 25; ++y) ASSERT_EQ(r.getRippleImage()->getPixel(3, y), 0x808080u);
}

TEST(Ripple, SnapshotGeometryAndGrid) {
  Clock clock;
  auto picture = make<Container>();
  picture->graphics().beginFill(0x33AA55);
  picture->graphics().drawRect(0, 0, 40, 20);  // the rest is transparent
  picture->setPosition(300, 300);               // its placement does not matter
  Ripple tube(clock, *picture, 55, 30);
  EXPECT_EQ(tube.bounds(), (Rect{0, 0, 55, 30}));
  EXPECT_EQ(tube.rippleBitmap->getPixel(5, 5), 0x33AA55u);
  EXPECT_EQ(tube.rippleBitmap->getPixel(50, 25), 0u);  // black where the picture is transparent
  EXPECT_EQ(tube.rippleTarget->blendMode(), BlendMode::Multiply);
  // The grid has one cell for each 5 units: 55 / 5 = 11 by 30 / 5 = 6 here, and 6 by 10 for the
  // beaker below.
  EXPECT_EQ(tube.myRippler->current()->width(), 11);
  EXPECT_EQ(tube.myRippler->current()->height(), 6);
  Ripple beaker(clock, *picture, 30, 50);
  EXPECT_EQ(beaker.myRippler->current()->width(), 6);
  EXPECT_EQ(beaker.myRippler->current()->height(), 10);
}

TEST(Ripple, FingerRaisesWavesWhereTheSurfaceIs) {
  setRandomSeed(3);
  Clock clock;
  Stage stage(clock, 640, 400);
  Container pic;
  pic.graphics().beginFill(0xFFFFFF);
  pic.graphics().drawRect(0, 0, 60, 60);
  auto r = make<Ripple>(clock, pic, 55, 30);
  r->setPosition(400, 300);
  stage.addChild(r);
  stage.pointerMove({100, 100});  // elsewhere
  for (int i = 0; i < 3; ++i) frame(clock);
  int total = 0;
  for (int h : heights(*r->myRippler->current())) total += h;
  EXPECT_EQ(total, 0);
  // With the ripple placed at (400, 300), this is its local point (27, 15), about the middle of
  // its 55 x 30 box.
  stage.pointerMove({427, 315});  // over the surface's middle
  for (int i = 0; i < 6; ++i) frame(clock);
  auto h = heights(*r->myRippler->current());
  int lit = 0;
  for (int v : h) lit += v > 0;
  EXPECT_GT(lit, 8);  // a ring spreads from the finger
  // The map is raised above mid grey around the finger.
  int raised = 0;
  for (int x = 0; x < 55; ++x) raised += (r->myRippler->getRippleImage()->getPixel(x, 15) & 0xFF) > 0x80;
  EXPECT_GT(raised, 10);
}

TEST(Gas, GeometrySourceAndRise) {
  setRandomSeed(11);
  Clock clock;
  gas g(clock, 0xFF9966);  // not in any tree: it animates all the same
  EXPECT_EQ(g.bounds(), (Rect{0, 0, 160, 180}));
  frame(clock);
  EXPECT_GT(g.flame->getPixel32(50, 155) >> 24, 0u);
  EXPECT_EQ(g.flame->getPixel32(120, 155) >> 24, 0u);
  // A full channel of 255 times 0.9 is 229.5, which rounds to 230 or 0xE6, the highest red allowed
  // here.
  uint32_t dot = g.flame->getPixel32(50, 155) & 0xFFFFFF;
  EXPECT_LE(dot >> 16, 0xE6u);  // slightly bluish: red and green at 0.9
  int reached = 0;
  // Frame 1 has already run above, so counting starts at 2. The loop ends at the first frame in
  // which gas shows near the top, and reached stays 0 if none does within 80.
  for (int f = 2; f <= 80 && !reached; ++f) {
    frame(clock);
    for (int x = 0; x < 160; ++x)
      if ((g.flame->getPixel32(x, 2) >> 24) > 64) reached = f;  // a quarter opaque
  }
  // The gas scrolls up 4 pixels a step, so the 153 pixels from row 155 to row 2 take about 38
  // frames. The range leaves room for blur, noise and the size of the source.
  EXPECT_GE(reached, 34);
  EXPECT_LE(reached, 46);
}

TEST(Gas, OverlapAnywhereInItsBox) {
  Clock clock;
  Stage stage(clock);
  auto g = make<gas>(clock, 0xFFFFFF);
  g->setPosition(100, 100);
  stage.addChild(g);
  auto strip = make<Shape>();
  strip->graphics().beginFill(0);
  strip->graphics().drawRect(0, 0, 5, 5);
  strip->setPosition(255, 105);  // top right corner: never any gas there
  stage.addChild(strip);
  EXPECT_TRUE(strip->overlaps(*g));
  // The gas box spans x 100 to 260. A strip starting at 255 lies inside it, and one starting at
  // 262 is clear of it by 2.
  strip->setPosition(262, 105);
  EXPECT_FALSE(strip->overlaps(*g));
}

TEST(Superfire, BoxPlacementAndFlicker) {
  setRandomSeed(5);
  Clock clock;
  superfire f(clock, 515, 290);
  EXPECT_EQ(f.x(), 515);
  EXPECT_EQ(f.y(), 290);
  EXPECT_EQ(f.bounds(), (Rect{-15, -72, 40, 73}));
  EXPECT_GE(f.rdm, 0);
  EXPECT_LE(f.rdm, 9);
  EXPECT_EQ(f.seed, 0);
  EXPECT_EQ(f.displaceImage->width(), 40);
  EXPECT_EQ(f.displaceImage->height(), 90);
  frame(clock);
  // A copy is needed because the flame redraws displaceImage on the next frame, and the two frames
  // are compared below.
  auto first = f.displaceImage->clone();
  // The mask flattens the bottom of the map to a neutral grey.
  EXPECT_EQ(first->getPixel(20, 89), 0x808080u);
  frame(clock);
  bool moved = false;
  // Only the upper 40 rows are searched for movement, well away from the bottom that the mask
  // keeps neutral.
  for (int y = 0; y < 40 && !moved; ++y)
    for (int x = 0; x < 40; ++x) moved |= first->getPixel(x, y) != f.displaceImage->getPixel(x, y);
  EXPECT_TRUE(moved);
  EXPECT_EQ(f.offsets[0].y, 10);
  ASSERT_EQ(f.ball->filters().size(), 1u);
  EXPECT_NE(f.ball->filters()[0], nullptr);
}

TEST(Superfire, TwoFlamesDifferOnlyByRdm) {
  Clock clock;
  setRandomSeed(1);
  superfire a(clock);
  // Setting the same seed again gives the second constructor the same random draws, so rdm matches
  // and the maps of both flames must agree.
  setRandomSeed(1);
  superfire b(clock);
  EXPECT_EQ(a.rdm, b.rdm);
  frame(clock);
  for (int y = 0; y < 90; y += 7)
    for (int x = 0; x < 40; x += 3) ASSERT_EQ(a.displaceImage->getPixel(x, y), b.displaceImage->getPixel(x, y));
}

TEST(Superfire, ItsBaseStaysOnTheBurnerAndItsTipIsNeverCutOff) {
  setRandomSeed(3);
  Clock clock;
  Stage stage(clock, 80, 100);
  stage.setBackgroundColor(0x000000);
  auto f = make<superfire>(clock, 30, 90);
  stage.addChild(f);
  std::vector<uint32_t> base;
  for (int n = 0; n < 48; ++n) {
    frame(clock);
    // Rendered at two pixels per unit, so each stage coordinate below is doubled. For example, the
    // flame's left edge at 30 - 15 = 15 is pixel column 30.
    BitmapSurface img = renderStage(stage, 2);
    // The lowest part of the ellipse (y -33 .. -28) does not move.
    std::vector<uint32_t> now;
    for (int y = 2 * (90 - 33); y < 2 * (90 - 28); ++y)
      for (int x = 2 * (30 - 15); x < 2 * 30; ++x) now.push_back(img.getPixel(x, y));
    // The first frame becomes the reference for the remaining 47.
    if (base.empty()) base = now;
    EXPECT_EQ(now, base) << "frame " << n;
    // Where the flame reaches its box's left edge it goes on past it: no straight cut.
    for (int y = 2 * (90 - 72); y < 2 * (90 - 27); ++y) {
      uint32_t atEdge = img.getPixel(2 * 15, y), past = img.getPixel(2 * 15 - 1, y);
      // On the black stage, red measures how bright the flame is. Rows where it is dim at the edge
      // are skipped, since the flame does not reach the edge there.
      if (((atEdge >> 16) & 0xFF) > 120) {
        EXPECT_GT((past >> 16) & 0xFF, 20u) << "frame " << n << " row " << y;
      }
    }
  }
  f->clearfire();
}

TEST(Drop, BoxIsItsRectangleWhateverTheFilters) {
  rect d(4, 6, 0xFFFFFF);
  EXPECT_EQ(d.bounds(), (Rect{0, 0, 4, 6}));
  ASSERT_EQ(d.waterball->filters().size(), 2u);
  EXPECT_EQ(d.waterball->filters()[0], d.conv);
  EXPECT_EQ(d.waterball->filters()[1], d.waterlook);
  BitmapSurface s(10, 10, true, 0);
  s.draw(d, Matrix::translation(3, 3));
  // The drop is drawn from (3, 3), so this pixel is its local point (2, 2), inside the 4 x 6
  // rectangle.
  uint32_t p = s.getPixel32(5, 5);
  EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu);  // brightened to white
  EXPECT_GT(p >> 24, 230u);           // a bright speck, not a grey smear
  d.destroyrect();
  d.destroyrect();
  EXPECT_EQ(d.bounds(), (Rect{0, 0, 4, 6}));
}

TEST(Effects, AnimateUntilDestroyedAndDestroyTwiceIsHarmless) {
  Clock clock;
  Container pic;
  pic.graphics().beginFill(0x3366CC);
  pic.graphics().drawRect(0, 0, 30, 50);
  auto ripple = make<Ripple>(clock, pic, 30, 50);
  auto plume = make<gas>(clock, 0x66FF33);
  auto fire = make<superfire>(clock, 10, 10);
  auto drop = make<rect>(5, 4, 0xFFFFFF);
  EXPECT_EQ(clock.frameSubscribers(), 4u);  // ripple, its rippler, plume, flame
  frame(clock);
  std::vector<std::shared_ptr<Effect>> all = {ripple, plume, fire, drop};
  // The shared pointers keep the destroyed objects alive, so their disposed surfaces can still be
  // examined.
  for (auto& e : all) e->destroyEffect();
  EXPECT_EQ(clock.frameSubscribers(), 0u);
  EXPECT_TRUE(ripple->rippleBitmap->disposed());
  EXPECT_TRUE(ripple->myRippler->getRippleImage()->disposed());
  EXPECT_TRUE(plume->flame->disposed());
  EXPECT_TRUE(plume->perlinnoise->disposed());
  EXPECT_EQ(plume->numChildren(), 0u);
  EXPECT_EQ(plume->hold, nullptr);
  EXPECT_TRUE(fire->displaceImage->disposed());
  EXPECT_TRUE(fire->gradientImage->disposed());
  // Destroys everything again, first through the common Effect interface and then through the
  // effects' own methods, which must also accept an object that is already torn down.
  for (auto& e : all) e->destroyEffect();
  ripple->destory();
  plume->remove();
  fire->clearfire();
  frame(clock);
  EXPECT_EQ(clock.frameSubscribers(), 0u);
  // A destroyed effect still renders (as nothing, or its bare shape) without harm.
  Stage stage(clock);
  for (auto& o : std::vector<ObjectPtr>{ripple, plume, fire, drop}) stage.addChild(o);
  renderStage(stage);
}

TEST(Gas, StepMatchesTheSixStepsOverTheWholePicture) {
  Clock clock;
  gas g(clock, 0x66FF33);
  // Seeded after construction, so draws made by the constructor do not count. The plain version
  // below starts from the same seed and draws once per step, which keeps both noise sequences in
  // line.
  setRandomSeed(21);
  for (int i = 0; i < 50; ++i) g.newton();

  // The same six steps done plainly, over whole surfaces.
  BitmapSurface flame(160, 180, true, 0);
  auto noiseMap = std::make_shared<BitmapSurface>(160, 180, true, 0);
  std::vector<Point> offset = {{0, 0}, {0, 0}};
  BlurFilter blur(2, 5, 1);
  // A horizontal scale of 0 limits the shake to rows. With a vertical scale of 10 the largest
  // shift is 127 * 10 / 256, about 5 pixels.
  DisplacementFilter shake(noiseMap, {0, 0}, Channel::Red, Channel::Red, 0, 10, DisplacementMode::Clamp);
  setRandomSeed(21);
  for (int i = 0; i < 50; ++i) {
    for (auto& o : offset) o.y += 2;
    NoiseOptions n;
    n.baseX = 12;
    n.baseY = 5;
    n.seed = static_cast<int>(random01() * 2);
    n.stitch = true;
    n.fractal = false;
    n.channels = NoiseRed;
    n.offsets = offset;
    perlinNoise(*noiseMap, n);
    // The order matters: the old picture is blurred and moved up before the ball is drawn, so the
    // new ball is neither blurred nor scrolled in its own step. The shake comes last and moves
    // both.
    flame.applyFilter(flame, flame.rect(), 0, 0, blur);
    flame.scroll(0, -4);
    flame.draw(*g._ball, {}, ColorTransform{0.9, 0.9, 1, 1, 0, 0, 0, 0});
    flame.applyFilter(flame, flame.rect(), 0, 0, shake);
  }
  // Differences are counted so that a mismatch gives one failure, not up to 28800. No tolerance is
  // allowed: the effect must match the plain steps bit for bit.
  int differ = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 160; ++x) differ += flame.getPixel32(x, y) != g.flame->getPixel32(x, y);
  EXPECT_EQ(differ, 0);
}
