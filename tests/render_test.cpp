// The renderer on small pixel fixtures: tints, colour transforms, blend
// modes, alpha, and sharp edges at any output scale.
#include <gtest/gtest.h>

#include "platform/display/media_display.h"
#include "platform/render/render.h"
#include "platform/surface/blur_filter.h"
#include "platform/display/stage.h"

using namespace saltlab;

namespace {

struct Scene {
  Clock clock;
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(clock, 8, 8);
  ContainerPtr square(uint32_t rgb, double alpha = 1, double x = 0, double y = 0, double size = 8) {
    auto c = make<Container>();
    c->graphics().beginFill(rgb, alpha);
    c->graphics().drawRect(0, 0, size, size);
    c->setPosition(x, y);
    stage->addChild(c);
    return c;
  }
  uint32_t at(int x, int y, double scale = 1) { return renderStage(*stage, scale).getPixel32(x, y); }
};

// Channel difference within `tol`.
::testing::AssertionResult near(uint32_t got, uint32_t want, int tol = 2) {
  for (int sh = 0; sh < 32; sh += 8) {
    int g = (got >> sh) & 0xFF, w = (want >> sh) & 0xFF;
    if (std::abs(g - w) > tol)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << got << " want 0x" << want;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Render, TintGivesOneFlatColourAndKeepsAlpha) {
  // Draw into a transparent surface so the alpha can be read back.
  auto holder = make<Container>();
  auto half = make<Container>();
  half->graphics().beginFill(0x00FF00, 0.5);
  half->graphics().drawRect(0, 0, 4, 4);
  auto solid = make<Container>();
  solid->graphics().beginFill(0x123456, 1);
  solid->graphics().drawRect(4, 0, 4, 4);
  holder->addChild(half);
  holder->addChild(solid);
  holder->tint(0xFF0000);
  BitmapSurface s(8, 8, true, 0);
  drawInto(s, *holder);
  EXPECT_TRUE(near(s.getPixel32(1, 1), 0x80FF0000));
  EXPECT_TRUE(near(s.getPixel32(6, 1), 0xFFFF0000));
  EXPECT_EQ(s.getPixel32(1, 6), 0u);  // nothing drawn stays clear
}

struct BlendCase {
  const char* name;
  BlendMode mode;
  uint32_t below, above, expected;
};

class Blend : public testing::TestWithParam<BlendCase> {};

TEST_P(Blend, CombinesWithWhatLiesBeneath) {
  auto c = GetParam();
  Scene s;
  s.square(c.below);
  s.square(c.above)->setBlendMode(c.mode);
  EXPECT_TRUE(near(s.at(4, 4), 0xFF000000 | c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Blend,
    testing::Values(BlendCase{"normal", BlendMode::Normal, 0x336699, 0x808080, 0x808080},
                    BlendCase{"multiply", BlendMode::Multiply, 0x80FF40, 0x8080FF, 0x408040},
                    BlendCase{"add", BlendMode::Add, 0x80C040, 0x608020, 0xE0FF60},
                    BlendCase{"subtract", BlendMode::Subtract, 0x80C040, 0x60E020, 0x200020},
                    BlendCase{"screen", BlendMode::Screen, 0x808080, 0x808080, 0xC0C0C0},
                    BlendCase{"overlay_dark", BlendMode::Overlay, 0x404040, 0x808080, 0x404040},
                    BlendCase{"overlay_light", BlendMode::Overlay, 0xC0C0C0, 0xFF0000, 0xFF8080},
                    BlendCase{"difference", BlendMode::Difference, 0xFF8000, 0x0080FF, 0xFF00FF}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Render, MultiplyOfAHalfTransparentObjectMixesWithWhatIsBeneath) {
  Scene s;
  s.square(0xFFFFFF);
  s.square(0x000000, 0.5)->setBlendMode(BlendMode::Multiply);
  EXPECT_TRUE(near(s.at(4, 4), 0xFF808080, 3));
}

// Inside a group drawn as a layer of its own (here for a filter), a
// multiplied child darkens what the group drew beneath it and, where the
// group drew nothing, shows as it is.
TEST(Render, MultiplyInsideALayerMixesWithTheLayerAlone) {
  Scene s;
  s.square(0x0000FF);
  auto group = make<Container>();
  group->graphics().beginFill(0x808080);
  group->graphics().drawRect(0, 0, 4, 8);
  auto child = make<Shape>();
  child->graphics().beginFill(0xFF0000);
  child->graphics().drawRect(2, 0, 4, 8);
  child->setBlendMode(BlendMode::Multiply);
  group->addChild(child);
  group->setFilters({std::make_shared<BlurFilter>(0, 0, 1)});  // no change, but a layer
  s.stage->addChild(group);
  EXPECT_TRUE(near(s.at(1, 4), 0xFF808080));  // the group's grey
  EXPECT_TRUE(near(s.at(3, 4), 0xFF800000));  // red times grey
  EXPECT_TRUE(near(s.at(5, 4), 0xFFFF0000));  // red over the blue beneath the group
  EXPECT_TRUE(near(s.at(7, 4), 0xFF0000FF));
}

TEST(Render, AlphaOfAContainerAppliesToItsChildren) {
  Scene s;
  s.square(0xFFFFFF);
  auto outer = make<Container>();
  auto inner = s.square(0x000000);
  outer->addChild(inner);
  outer->setAlpha(0.25);
  s.stage->addChild(outer);
  EXPECT_TRUE(near(s.at(4, 4), 0xFFBFBFBF, 3));
}

TEST(Render, ColourTransformMultipliesAndOffsets) {
  Scene s;
  auto q = s.square(0x808080);
  ColorTransform t;
  t.redMultiplier = 0.5;
  t.blueOffset = 100;
  q->setColorTransform(t);
  EXPECT_TRUE(near(s.at(4, 4), 0xFF4080E4));
}

TEST(Render, HiddenObjectsAreNotDrawn) {
  Scene s;
  s.square(0x00FF00);
  s.square(0xFF0000)->setVisible(false);
  EXPECT_TRUE(near(s.at(4, 4), 0xFF00FF00));
}

TEST(Render, EdgesStayOnPixelBoundariesAtEveryScale) {
  for (double scale : {1.0, 2.0, 3.0}) {
    Scene s;
    s.stage->setBackgroundColor(0xFFFFFF);
    s.square(0x000000, 1, 2, 2, 4);
    BitmapSurface img = renderStage(*s.stage, scale);
    int in = static_cast<int>(2 * scale), out = in - 1;
    EXPECT_TRUE(near(img.getPixel32(in, in), 0xFF000000)) << scale;
    EXPECT_TRUE(near(img.getPixel32(out, out), 0xFFFFFFFF)) << scale;
    EXPECT_EQ(img.width(), static_cast<int>(8 * scale));
  }
}

TEST(Render, AMovedObjectIsDrawnWhereItNowIs) {
  // Cached leaf pictures must follow their object.
  Scene s;
  s.stage->setBackgroundColor(0xFFFFFF);
  auto q = s.square(0xFF0000, 1, 0, 0, 2);
  EXPECT_TRUE(near(s.at(1, 1), 0xFFFF0000));
  q->setPosition(5, 5);
  EXPECT_TRUE(near(s.at(1, 1), 0xFFFFFFFF));
  EXPECT_TRUE(near(s.at(6, 6), 0xFFFF0000));
  q->graphics().clear();
  q->graphics().beginFill(0x0000FF);
  q->graphics().drawRect(0, 0, 2, 2);
  EXPECT_TRUE(near(s.at(6, 6), 0xFF0000FF));
}

TEST(Render, BitmapViewShowsItsSurface) {
  Scene s;
  auto surf = std::make_shared<BitmapSurface>(2, 2, true, 0xFF00FF00);
  surf->setPixel32(1, 1, 0xFFFF0000);
  auto v = make<BitmapView>(surf);
  v->setPosition(3, 3);
  s.stage->addChild(v);
  EXPECT_TRUE(near(s.at(3, 3), 0xFF00FF00));
  EXPECT_TRUE(near(s.at(4, 4), 0xFFFF0000));
}

namespace {
// Records where it was applied and paints the layer's drawn pixels green.
class MarkFilter : public Filter {
 public:
  mutable FilterSpace seen;
  mutable int calls = 0;
  void applyToLayer(BitmapSurface& layer, const FilterSpace& space) const override {
    seen = space;
    ++calls;
    for (int y = 0; y < layer.height(); ++y)
      for (int x = 0; x < layer.width(); ++x)
        if (layer.row(y)[x] >> 24) layer.row(y)[x] = 0xFF00FF00;
    layer.touch();
  }
};
}  // namespace

TEST(Render, FiltersApplyToTheRenderedSubtreeAtOutputScale) {
  Scene s;
  s.stage->setBackgroundColor(0xFFFFFF);
  auto parent = make<Container>();
  auto child = s.square(0xFF0000, 1, 0, 0, 2);
  parent->addChild(child);
  parent->setPosition(4, 4);
  s.stage->addChild(parent);
  auto mark = std::make_shared<MarkFilter>();
  parent->setFilters({mark});
  BitmapSurface img = renderStage(*s.stage, 3);
  EXPECT_EQ(mark->calls, 1);
  EXPECT_DOUBLE_EQ(mark->seen.scale, 3);
  EXPECT_LE(mark->seen.origin.x, 0);  // the layer starts at or before the drawn box
  EXPECT_TRUE(near(img.getPixel32(14, 14), 0xFF00FF00));  // the child, filtered
  EXPECT_TRUE(near(img.getPixel32(20, 20), 0xFFFFFFFF));  // beyond it, untouched
}

TEST(Render, ALayeredObjectRedrawsWhenItsSubtreeOrTintChanges) {
  // Layers of still subtrees are reused between frames; any change must show.
  Scene s;
  s.stage->setBackgroundColor(0xFFFFFF);
  auto group = make<Container>();
  auto child = make<Container>();
  child->graphics().beginFill(0x000000);
  child->graphics().drawRect(0, 0, 2, 2);
  group->addChild(child);
  group->tint(0xFF0000);
  s.stage->addChild(group);
  EXPECT_TRUE(near(s.at(1, 1), 0xFFFF0000));
  group->tint(0x0000FF);  // a new tint
  EXPECT_TRUE(near(s.at(1, 1), 0xFF0000FF));
  child->setPosition(4, 4);  // a child moves inside the layer
  EXPECT_TRUE(near(s.at(1, 1), 0xFFFFFFFF));
  EXPECT_TRUE(near(s.at(5, 5), 0xFF0000FF));
  group->setPosition(-3, -3);  // the layer itself moves
  EXPECT_TRUE(near(s.at(2, 2), 0xFF0000FF));
  EXPECT_TRUE(near(s.at(5, 5), 0xFFFFFFFF));
  auto extra = make<Container>();  // a child is added
  extra->graphics().beginFill(0x000000);
  extra->graphics().drawRect(9, 9, 2, 2);
  group->addChild(extra);
  EXPECT_TRUE(near(s.at(7, 7), 0xFF0000FF));
}

TEST(Render, AMultipliedBitmapFollowsItsSurface) {
  Scene s;
  s.stage->setBackgroundColor(0xFFFFFF);
  auto surf = std::make_shared<BitmapSurface>(4, 4, false, 0xFF808080);
  auto v = make<BitmapView>(surf);
  v->setBlendMode(BlendMode::Multiply);
  s.stage->addChild(v);
  EXPECT_TRUE(near(s.at(1, 1), 0xFF808080));
  surf->fillRect({0, 0, 4, 4}, 0xFF00FF00);
  EXPECT_TRUE(near(s.at(1, 1), 0xFF00FF00));
}
