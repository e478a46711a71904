// The drop-shadow filter of the white solution: an inner, knocked-out,
// hidden-object glow shows only along the inside of the outline.
#include <gtest/gtest.h>

#include "app/dropshadow.h"
#include "platform/render.h"
#include "platform/stage.h"

using namespace saltlab;

namespace {
BitmapSurface square(uint32_t argb) {
  BitmapSurface s(40, 40, true, 0x00000000);
  s.fillRect({10, 10, 20, 20}, argb);
  return s;
}
uint8_t alphaAt(const BitmapSurface& s, int x, int y) { return s.getPixel32(x, y) >> 24; }
}  // namespace

TEST(DropShadow, InnerKnockoutHiddenGlowsOnlyInsideTheEdges) {
  DropShadow settings{.distance = 0, .angle = 120, .color = 0xFFFFFF, .alpha = 1, .blurX = 8, .blurY = 8,
                      .strength = 4, .quality = 1, .inner = true, .knockout = true, .hideObject = true};
  BitmapSurface s = square(0xFF2040C0);
  DropShadowFilter(settings).applyToLayer(s, {});
  EXPECT_EQ(alphaAt(s, 5, 5), 0);     // outside: nothing
  EXPECT_EQ(alphaAt(s, 20, 20), 0);   // deep inside: the object itself is gone
  EXPECT_GT(alphaAt(s, 10, 20), 200);  // along the edge: the glow
  EXPECT_EQ(s.getPixel(10, 20), 0xFFFFFFu);
  EXPECT_EQ(s.getPixel(11, 11), 0xFFFFFFu);
}

TEST(DropShadow, OuterShadowLiesBehindTheObjectAtItsOffset) {
  DropShadow settings{.distance = 6, .angle = 0, .color = 0x000000, .alpha = 1, .blurX = 0, .blurY = 0};
  BitmapSurface s = square(0xFFFF0000);
  DropShadowFilter f(settings);
  EXPECT_GE(f.padding(), 6);
  f.applyToLayer(s, {});
  EXPECT_EQ(s.getPixel32(20, 20), 0xFFFF0000u);  // the object stays on top
  EXPECT_EQ(s.getPixel32(33, 20), 0xFF000000u);  // the shadow shows right of it
  EXPECT_EQ(alphaAt(s, 37, 20), 0);
  EXPECT_EQ(alphaAt(s, 8, 20), 0);
}

TEST(DropShadow, RendersThroughAnObjectsFilterList) {
  Clock clock;
  Stage stage(clock, 60, 60);
  stage.setBackgroundColor(0x000000);
  auto box = make<Container>();
  box->graphics().beginFill(0x0000FF, 1);
  box->graphics().drawRect(10, 10, 40, 40);
  box->setFilters({std::make_shared<DropShadowFilter>(DropShadow{
      .distance = 0, .color = 0xFFFFFF, .blurX = 8, .blurY = 8, .strength = 4, .inner = true, .knockout = true,
      .hideObject = true})});
  stage.addChild(box);
  BitmapSurface img = renderStage(stage);
  EXPECT_EQ(img.getPixel(30, 30), 0x000000u);  // the blue is hidden
  EXPECT_EQ(img.getPixel(11, 30), 0xFFFFFFu);  // the glow at the edge
}
