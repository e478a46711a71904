/*
 * Paints small bitmaps with known colours, runs surface operations on them and reads back single
 * pixels or the drawn rectangle. Colours hold alpha in the top byte, then red, green and blue;
 * getPixel32 results are compared with alpha, getPixel results without it. Each test builds its
 * own surfaces, so their order does not matter.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/display/display.h"
#include "platform/surface/surface.h"

using namespace saltlab;

TEST(SurfaceOps, CopyPixelsReplacesOrMergesAndCutsAtEdges) {
  BitmapSurface dst(4, 4, false, 0xFF0000FF);
  BitmapSurface src(2, 2, true, 0x80FF0000);  // half-transparent red
  dst.copyPixels(src, src.rect(), 3, 3, true);  // only (3, 3) lands
  // Alpha 0x80 is 128 of 255: red gives 255 * 128 / 255 = 128, and the blue beneath keeps 255 *
  // 127 / 255 = 127.
  uint32_t merged = dst.getPixel32(3, 3);
  EXPECT_EQ(merged >> 24, 0xFFu);
  EXPECT_NEAR(int((merged >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(int(merged & 0xFF), 127, 2);
  EXPECT_EQ(dst.getPixel32(2, 2), 0xFF0000FFu);

  BitmapSurface t(4, 4, true, 0);
  t.copyPixels(src, {1, 1, 5, 5}, 0, 0, false);  // source cut to its pixel (1, 1), which lands at (0, 0)
  EXPECT_EQ(t.getPixel32(0, 0) >> 24, 0x80u);
  EXPECT_EQ(t.getPixel32(1, 0), 0u);
}

TEST(SurfaceOps, ScrollMovesAndLeavesUncoveredRows) {
  BitmapSurface s(3, 6, false, 0xFF000000);
  // Each row's blue is ten times its y, so the scroll by -4 brings rows 4 and 5 (40 and 50) to 0
  // and 1. Rows 2 to 5 get no source and keep their old pixels.
  for (int y = 0; y < 6; ++y) s.fillRect({0, y, 3, 1}, 0xFF000000u | uint32_t(y * 10));
  s.scroll(0, -4);
  EXPECT_EQ(s.getPixel(1, 0), 40u);
  EXPECT_EQ(s.getPixel(1, 1), 50u);
  EXPECT_EQ(s.getPixel(1, 4), 40u);  // kept
  EXPECT_EQ(s.getPixel(1, 5), 50u);
  s.scroll(1, 0);
  EXPECT_EQ(s.getPixel(1, 0), 40u);
  EXPECT_EQ(s.getPixel(2, 1), 50u);
}

TEST(SurfaceOps, SubtractHoldsAtZero) {
  BitmapSurface a(2, 1, false, 0xFF000000);
  a.setPixel32(0, 0, 0xFF000064);  // 100
  a.setPixel32(1, 0, 0xFF000010);  // 16
  BitmapSurface b(2, 1, false, 0xFF000020);  // 32
  a.draw(b, {}, {}, BlendMode::Subtract);
  // 100 - 32 = 68, which is 0x44; 16 - 32 would be negative and stops at 0. Alpha stays 0xFF
  // rather than being subtracted.
  EXPECT_EQ(a.getPixel32(0, 0), 0xFF000044u);
  EXPECT_EQ(a.getPixel32(1, 0), 0xFF000000u);
}

TEST(SurfaceOps, EnlargedSmoothDrawWithOffsetIsAGentleRamp) {
  BitmapSurface small(2, 1, false, 0xFF000000);
  small.setPixel32(1, 0, 0xFF000064);
  BitmapSurface big(10, 5, false, 0xFF7F7F7F);
  // The source pixels' centres land at x 2.5 and 7.5. Blue runs from 0 + 128 = 0x80 to 100 + 128 =
  // 0xE4; the 0x7F ground leaking in at an edge would pull a value below 0x80.
  big.draw(small, Matrix::scaling(5, 5), ColorTransform{1, 1, 1, 1, 128, 128, 128, 0}, BlendMode::Normal, nullptr,
           true);
  EXPECT_EQ(big.getPixel(0, 2), 0x808080u);
  EXPECT_EQ(big.getPixel(9, 2), 0x8080E4u);
  int last = 0;
  for (int x = 0; x < 10; ++x) {
    int b = big.getPixel(x, 2) & 0xFF;
    EXPECT_GE(b, last);
    last = b;
  }
  EXPECT_GT(big.getPixel(5, 2) & 0xFF, 0x80u);
  EXPECT_LT(big.getPixel(5, 2) & 0xFF, 0xE4u);
}

TEST(SurfaceOps, DrawsAnObjectThroughAColourTransform) {
  BitmapSurface s(10, 10, true, 0);
  Shape sq;
  sq.graphics().beginFill(0xFFFFFF);
  sq.graphics().drawRect(0, 0, 4, 4);
  s.draw(sq, Matrix::translation(3, 3), ColorTransform{0.5, 1, 1, 1, 0, 0, 0, 0});
  EXPECT_NEAR(int((s.getPixel32(4, 4) >> 16) & 0xFF), 128, 2);
  EXPECT_EQ(s.getPixel32(4, 4) & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(s.getPixel32(1, 1), 0u);
}

// Clear pixels stay clear only when no alpha is added: an alpha offset
// shows the whole layer, and every pixel alike gets the same colour.
TEST(SurfaceOps, AnAlphaOffsetShowsTheClearPartOfTheLayerToo) {
  BitmapSurface s(10, 10, true, 0);
  Shape sq;
  sq.graphics().beginFill(0xFF0000);
  sq.graphics().drawRect(0, 0, 4, 4);
  // On a clear pixel the offsets alone give alpha 64 (0x40) and blue 255. On the red square, x and
  // y 3 to 6, alpha 255 + 64 is held at 255.
  s.draw(sq, Matrix::translation(3, 3), ColorTransform{1, 1, 1, 1, 0, 0, 255, 64});
  for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {1, 5}, {9, 9}}) EXPECT_EQ(s.getPixel32(x, y), 0x400000FFu) << x << "," << y;
  for (auto [x, y] : {std::pair{3, 3}, {4, 3}, {6, 6}}) EXPECT_EQ(s.getPixel32(x, y), 0xFFFF00FFu) << x << "," << y;
}

TEST(SurfaceOps, CloneIsIndependentAndDisposedSurfaceIgnoresOperations) {
  BitmapSurface s(3, 3, true, 0xFF112233);
  auto c = s.clone();
  s.fill(0);
  EXPECT_EQ(c->getPixel32(1, 1), 0xFF112233u);
  c->dispose();
  c->fill(0xFFFFFFFF);
  c->scroll(1, 1);
  c->copyPixels(s, s.rect(), 0, 0);
  c->draw(s);
  EXPECT_EQ(c->width(), 0);
  EXPECT_EQ(c->getPixel32(0, 0), 0u);
}

TEST(SurfaceOps, DrawnRectFollowsWhatIsDrawn) {
  BitmapSurface clear(10, 8, true, 0);
  EXPECT_TRUE(clear.drawnRect().empty());
  clear.setPixel32(3, 2, 0x10FFFFFF);
  clear.fillRect({6, 5, 2, 2}, 0xFF000000);
  // x runs 3 to 7 and y 2 to 6, so both sides are 5; the pixel with alpha 0x10 counts as drawn.
  EXPECT_EQ(clear.drawnRect(), (IntRect{3, 2, 5, 5}));
  clear.fillRect({0, 0, 10, 8}, 0);  // cleared again: the next look sees it
  EXPECT_TRUE(clear.drawnRect().empty());
  BitmapSurface opaque(4, 3, false, 0xFF000000);
  EXPECT_EQ(opaque.drawnRect(), opaque.rect());
}

// Clear pixels are skipped in runs: a lone pixel on either side of a run's
// edge, at a row's ends, or in a row's short tail is still found.
TEST(SurfaceOps, DrawnRectFindsLonePixelsAcrossRuns) {
  const struct {
    int width, x;
  } cases[] = {{40, 0}, {40, 15}, {40, 16}, {40, 17}, {40, 31}, {40, 32}, {40, 39}, {37, 36}, {37, 20}, {16, 15}, {5, 4}};
  for (const auto& c : cases) {
    BitmapSurface s(c.width, 3, true, 0);
    // Alpha 1 on black is the faintest drawn pixel; a check of the colour alone would miss it.
    s.setPixel32(c.x, 1, 0x01000000);
    EXPECT_EQ(s.drawnRect(), (IntRect{c.x, 1, 1, 1})) << c.width << " " << c.x;
    // The mirrored pixel in the next row widens the rectangle: for width 40 and x 15 it lies at
    // 24, giving {15, 1, 10, 2}.
    s.setPixel32(c.width - 1 - c.x, 2, 0xFF102030);
    const int l = std::min(c.x, c.width - 1 - c.x), r = std::max(c.x, c.width - 1 - c.x);
    EXPECT_EQ(s.drawnRect(), (IntRect{l, 1, r - l + 1, 2})) << c.width << " " << c.x;
  }
}
