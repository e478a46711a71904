// The kept frame against a whole redraw: random sequences of every kind of
// change, drawn both ways at several scales, must give the same pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/display/media_display.h"
#include "platform/render/frame.h"
#include "platform/render/render.h"
#include "platform/surface/blur_filter.h"
#include "platform/surface/displacement_filter.h"
#include "platform/surface/drop_shadow_filter.h"
#include "platform/text/text.h"

using namespace saltlab;

namespace {

constexpr double kW = 160, kH = 100;
constexpr int kKinds = 8;

// A small stage with one of everything the renderer draws differently.
struct World {
  Clock clock;
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(clock, kW, kH);
  std::mt19937 rng;
  std::vector<ObjectPtr> objects;
  std::vector<SurfacePtr> surfaces;

  double scale;  // the frame's, for bitmaps shown a pixel a pixel
  explicit World(uint32_t seed, double outputScale = 1) : rng(seed), scale(outputScale) {
    for (int i = 0; i < 16; ++i) {
      objects.push_back(makeObject(i % kKinds));
      objects.back()->setPosition(uniform(-20, kW), uniform(-20, kH));
    }
    for (auto& o : objects) holderFor(*o).addChild(o);
  }
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  uint32_t colour() { return static_cast<uint32_t>(rng()) & 0xFFFFFF; }
  double out() const { return scale; }
  static std::string hex(uint32_t rgb) {
    char b[8];
    std::snprintf(b, sizeof b, "%06x", rgb & 0xFFFFFF);
    return b;
  }

  void draw(Drawing& g) {
    g.clear();
    switch (below(3)) {
      case 0:  // a plain opaque rectangle, with or without an edge
        if (below(2)) g.lineStyle(uniform(0, 4), colour());
        g.beginFill(colour());
        g.drawRect(uniform(-5, 20), uniform(-5, 20), uniform(4, 70), uniform(4, 50));
        break;
      case 1:
        g.beginFill(colour(), uniform(0.2, 1));
        g.drawCircle(uniform(0, 20), uniform(0, 20), uniform(2, 25));
        break;
      default: {
        GradientFill f;
        f.type = below(2) ? GradientType::Radial : GradientType::Linear;
        f.colors = {colour(), colour()};
        f.alphas = {1, uniform(0, 1)};
        f.ratios = {0, 255};
        f.matrix = gradientBox(40, 30, uniform(0, 3));
        g.beginGradientFill(f);
        g.drawEllipse(0, 0, uniform(10, 60), uniform(10, 40));
      }
    }
  }

  ObjectPtr makeObject(int kind) {
    switch (kind) {
      case 0: {
        auto s = make<Shape>();
        draw(s->graphics());
        return s;
      }
      case 1: {  // a group with a blend mode
        auto c = make<Container>();
        draw(c->graphics());
        auto inner = make<Shape>();
        draw(inner->graphics());
        if (below(2)) inner->setBlendMode(BlendMode::Multiply);  // multiplied inside the group's layer
        c->addChild(inner);
        const BlendMode modes[] = {BlendMode::Multiply, BlendMode::Add, BlendMode::Subtract, BlendMode::Screen,
                                   BlendMode::Overlay};
        c->setBlendMode(modes[below(5)]);
        return c;
      }
      case 2: {
        auto t = make<TextField>();
        t->setAutoSize(AutoSize::Left);
        t->setDefaultTextFormat({.font = "arial", .size = 10, .color = colour(), .bold = true});
        t->setText("salt " + std::to_string(below(100)));
        return t;
      }
      case 3: {  // a bitmap, drawn scaled at output scale: half clear or mostly clear, or opaque
        bool clearMostly = below(2) == 0;
        auto surface = std::make_shared<BitmapSurface>(20 + below(20), 10 + below(20), below(3) != 0,
                                                       clearMostly ? 0 : 0x80FF8040);
        if (clearMostly)
          for (int i = 0; i < 3; ++i)
            surface->fillRect({below(surface->width()), below(surface->height()), 1 + below(4), 1 + below(4)},
                              0xC0000000 | colour());
        surfaces.push_back(surface);
        auto view = make<BitmapView>(surface, below(2) == 0);
        if (below(3) == 0) view->setScale(1 / out());  // one bitmap pixel a frame pixel
        return view;
      }
      case 4: {  // tinted
        auto c = make<Container>();
        draw(c->graphics());
        c->tint(colour());
        return c;
      }
      case 5: {  // filtered
        auto c = make<Container>();
        draw(c->graphics());
        switch (below(3)) {
          case 0:
            c->setFilters({std::make_shared<DropShadowFilter>(DropShadow{.distance = 3, .blurX = 4, .blurY = 4})});
            break;
          case 1: c->setFilters({std::make_shared<BlurFilter>(3, 3, 1)}); break;
          default: {  // waves over part of it
            auto map = std::make_shared<BitmapSurface>(12, 10, false, 0xFF808080);
            map->fillRect({below(12), below(10), 4, 4}, 0xFF000000 | colour());
            c->setFilters({std::make_shared<DisplacementFilter>(map, Point{uniform(-5, 10), uniform(-5, 10)},
                                                                Channel::Red, Channel::Green, 8, 6,
                                                                DisplacementMode::Clamp)});
          }
        }
        return c;
      }
      case 6: {  // turned and half transparent
        auto s = make<Shape>();
        draw(s->graphics());
        s->setRotation(uniform(0, 360));
        s->setAlpha(uniform(0.3, 1));
        return s;
      }
      default: {  // an opaque picture that hides what lies beneath it
        auto p = SvgPicture::fromText(
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 30'><rect width='40' height='30' fill='#" +
            hex(colour()) + "'/><circle cx='20' cy='15' r='9' fill='#" + hex(colour()) + "'/></svg>");
        return p;
      }
    }
  }

  Container& holderFor(DisplayObject& o) {
    // Some objects sit inside another object's group.
    for (auto& c : objects)
      if (c.get() != &o && dynamic_cast<Container*>(c.get()) && c->parent() && below(4) == 0 &&
          !dynamic_cast<Container*>(&o))
        return *std::static_pointer_cast<Container>(c);
    return *stage;
  }

  std::string log;  // the changes made, for a failure's message
  void change() {
    auto& o = objects[below(static_cast<int>(objects.size()))];
    int kind = below(12);
    log.append(" ").append(std::to_string(kind)).append("@").append(std::to_string(&o - objects.data()));
    switch (kind) {
      case 0: case 1: o->setPosition(uniform(-20, kW), uniform(-20, kH)); break;
      case 2: o->setVisible(!o->visible()); break;
      case 3: o->tint(colour()); break;
      case 4:
        if (auto* s = dynamic_cast<Shape*>(o.get())) draw(s->graphics());
        else if (auto* c = dynamic_cast<Container*>(o.get())) draw(c->graphics());
        break;
      case 5: {  // drawn on, as effects do every frame
        if (surfaces.empty()) break;
        auto& s = surfaces[below(static_cast<int>(surfaces.size()))];
        s->fillRect({below(s->width()), below(s->height()), 1 + below(8), 1 + below(8)}, 0xFF000000 | colour());
        break;
      }
      case 6:  // to the top, or under everything
        if (o->parent()) {
          Container* p = o->parent();
          if (below(2)) p->addChild(o);
          else p->addChildAt(o, 0);
        }
        break;
      case 7:
        if (o->parent()) o->removeFromParent();
        else stage->addChild(o);
        break;
      case 8: o->setAlpha(uniform(0.2, 1)); break;
      case 9: o->setScale(uniform(0.5, 1.6)); break;
      case 10: o->setBlendMode(below(2) ? BlendMode::Normal : BlendMode::Multiply); break;
      default:
        if (below(6) == 0) stage->setBackgroundColor(colour());
        else objects[below(static_cast<int>(objects.size()))] = makeObject(below(kKinds)), stage->addChild(objects.back());
    }
  }
};

::testing::AssertionResult samePixels(const BitmapSurface& got, const BitmapSurface& want) {
  if (got.width() != want.width() || got.height() != want.height()) return ::testing::AssertionFailure() << "size";
  int bad = 0, fx = -1, fy = -1;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if ((got.row(y)[x] | 0xFF000000u) != (want.row(y)[x] | 0xFF000000u) && bad++ == 0) fx = x, fy = y;
  if (!bad) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " pixels differ, first at (" << fx << ", " << fy << "): 0x"
                                       << std::hex << got.row(fy)[fx] << " against 0x" << want.row(fy)[fx];
}

struct Output {
  double scale;
  Point offset;
};

}  // namespace

TEST(DamageRegions, RandomChangesMatchAWholeRedraw) {
  for (Output out : {Output{1, {}}, Output{3, {}}, Output{2.5, {7, 3}}}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      World w(seed, out.scale);
      const int fw = static_cast<int>(std::ceil(kW * out.scale + 2 * out.offset.x));
      const int fh = static_cast<int>(std::ceil(kH * out.scale + 2 * out.offset.y));
      StageFrame kept;
      kept.update(*w.stage, fw, fh, out.scale, out.offset);
      for (int step = 0; step < 40; ++step) {
        int changes = 1 + w.below(3);
        w.log.clear();
        for (int i = 0; i < changes; ++i) w.change();
        kept.update(*w.stage, fw, fh, out.scale, out.offset);
        StageFrame whole;
        whole.update(*w.stage, fw, fh, out.scale, out.offset);
        ASSERT_TRUE(samePixels(kept.snapshot(), whole.snapshot()))
            << "scale " << out.scale << ", seed " << seed << ", step " << step << ", changes" << w.log;
      }
    }
  }
}

// The frame's fast ways (pieces drawn from the topmost step that hides them,
// clear runs of scaled bitmaps skipped, steps cut to a surface's painted
// part, the frame's own loops, pictures made in pieces) against every step
// drawn plainly, pixel for pixel.
TEST(DamageRegions, FastWaysMatchEveryStepDrawnPlainly) {
  for (Output out : {Output{1, {}}, Output{3, {}}, Output{6, {}}, Output{2.5, {7, 3}}})
  for (uint32_t seed : {11u, 12u, 13u}) {
    World w(seed, out.scale);
    const int fw = static_cast<int>(std::ceil(kW * out.scale + 2 * out.offset.x));
    const int fh = static_cast<int>(std::ceil(kH * out.scale + 2 * out.offset.y));
    StageFrame kept;
    for (int step = 0; step < 16; ++step) {
      w.log.clear();
      for (int i = 0; i < 3; ++i) w.change();
      kept.update(*w.stage, fw, fh, out.scale, out.offset);
      // The reference makes every picture afresh, plainly, and shares none
      // with the kept frame (which then makes its own again).
      forgetPictures();
      setPlainRendering(true);
      StageFrame plain;
      plain.update(*w.stage, fw, fh, out.scale, out.offset);
      setPlainRendering(false);
      forgetPictures();
      ASSERT_TRUE(samePixels(kept.snapshot(), plain.snapshot()))
          << "scale " << out.scale << ", seed " << seed << ", step " << step << ", changes" << w.log;
    }
  }
}

// Overlay is laid by the frame's own loop; the reference is the toolkit's.
TEST(DamageRegions, OverlayIsLaidAsTheToolkitLays) {
  for (double alpha : {1.0, 0.8, 0.5, 0.33, 0.07})
    for (double scale : {1.0, 3.0}) {
      Clock clock;
      Stage stage(clock, 640, 400);
      auto backdrop = make<Shape>();
      GradientFill dark{.type = GradientType::Linear, .colors = {0x102030, 0xF0E0D0}, .alphas = {1, 1},
                        .ratios = {0, 255}, .matrix = gradientBox(640, 400, 0.4)};
      backdrop->graphics().beginGradientFill(dark);
      backdrop->graphics().drawRect(0, 0, 640, 400);
      stage.addChild(backdrop);
      auto glint = make<Container>();
      GradientFill light{.type = GradientType::Radial, .colors = {0xFFFFFF, 0x2050C0}, .alphas = {1, 0.2},
                         .ratios = {0, 255}, .matrix = gradientBox(300, 200, 0)};
      glint->graphics().beginGradientFill(light);
      glint->graphics().drawEllipse(0, 0, 300, 200);
      glint->setPosition(150, 100);
      glint->setBlendMode(BlendMode::Overlay);
      glint->setAlpha(alpha);
      stage.addChild(glint);
      const int w = static_cast<int>(640 * scale), h = static_cast<int>(400 * scale);
      StageFrame fast;
      fast.update(stage, w, h, scale);
      setPlainRendering(true);
      StageFrame plain;
      plain.update(stage, w, h, scale);
      setPlainRendering(false);
      EXPECT_TRUE(samePixels(fast.snapshot(), plain.snapshot())) << "opacity " << alpha << ", scale " << scale;
    }
}

TEST(DamageRegions, AMovedSquareRedrawsOnlyWhereItWasAndIs) {
  Clock clock;
  Stage stage(clock, 640, 400);
  auto board = make<Shape>();
  board->graphics().beginFill(0x336699);
  board->graphics().drawRect(0, 0, 640, 400);
  stage.addChild(board);
  auto square = make<Shape>();
  square->graphics().beginFill(0xFF0000);
  square->graphics().drawRect(0, 0, 10, 10);
  square->setPosition(100, 100);
  stage.addChild(square);
  StageFrame f;
  f.update(stage, 1920, 1200, 3);
  EXPECT_TRUE(f.update(stage, 1920, 1200, 3).empty()) << "nothing changed";
  square->setPosition(300, 200);
  auto areas = f.update(stage, 1920, 1200, 3);
  uint64_t drawn = 0;
  for (auto& r : areas) drawn += static_cast<uint64_t>(r.width) * r.height;
  EXPECT_EQ(areas.size(), 2u);
  EXPECT_LE(drawn, 2u * 32 * 32) << "two squares of 30 pixels and their edges";
  EXPECT_EQ(f.snapshot().getPixel(300 * 3 + 15, 200 * 3 + 15), 0xFF0000u);
  EXPECT_EQ(f.snapshot().getPixel(100 * 3 + 15, 100 * 3 + 15), 0x336699u);
}

// A picture that lies wholly outside the frame is not made while it does: when
// it comes in (moved, turned, or the frame moved over it), it is drawn as a
// whole redraw draws it.
TEST(DamageRegions, PicturesFromOutsideTheFrameAreDrawnWhenTheyComeIn) {
  struct Case {
    const char* what;
    double x, y, rotation;  // where it starts, outside
    Point offset;           // the frame's origin once it has come in
  };
  const Case cases[] = {
      {.what = "from the left", .x = -60, .y = 20, .rotation = 0, .offset = {}},
      {.what = "from below", .x = 50, .y = 130, .rotation = 0, .offset = {}},
      {.what = "turned, from the right", .x = 200, .y = 30, .rotation = 30, .offset = {}},
      {.what = "the frame moved over it", .x = -60, .y = 20, .rotation = 0, .offset = {150, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clock clock;
    Stage stage(clock, kW, kH);
    auto square = make<Shape>();
    square->graphics().lineStyle(1, 0x000000);
    square->graphics().beginFill(0xCC3311);
    square->graphics().drawRect(0, 0, 30, 20);
    auto label = makeTextField(TextFormat{});
    label->setText("Cu");
    auto piece = make<Container>();
    piece->addChild(square);
    piece->addChild(label);
    piece->setPosition(c.x, c.y);
    piece->setRotation(c.rotation);
    stage.addChild(piece);
    StageFrame f;
    f.update(stage, 320, 200, 2);
    if (c.offset.x == 0 && c.offset.y == 0) piece->setPosition(40, 30);
    f.update(stage, 320, 200, 2, c.offset);
    StageFrame whole;
    forgetPictures();
    whole.update(stage, 320, 200, 2, c.offset);
    const BitmapSurface got = f.snapshot(), want = whole.snapshot();
    int differ = 0, shown = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        differ += got.getPixel(x, y) != want.getPixel(x, y);
        shown += want.getPixel(x, y) == 0xCC3311u;
      }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(shown, 1000) << "it shows";
  }
}

// A plume's surface is clear but for a narrow band, and a displaced liquid
// whose map covers only itself moves nothing beyond its box: each frame
// redraws around what they show, and still matches a whole redraw.
TEST(DamageRegions, MostlyClearSurfacesAndSelfMappedDisplacementRedrawOnlyWhatTheyShow) {
  Clock clock;
  Stage stage(clock, 640, 400);
  auto board = make<Shape>();
  board->graphics().beginFill(0xFFCCFF);
  board->graphics().drawRect(0, 0, 640, 400);
  stage.addChild(board);
  auto liquid = make<Shape>();
  liquid->graphics().beginFill(0xD3E6F1);
  liquid->graphics().drawRect(0, 0, 58, 81);
  liquid->setPosition(243, 230);
  liquid->setBlendMode(BlendMode::Multiply);
  stage.addChild(liquid);
  auto map = std::make_shared<BitmapSurface>(58, 81, false, 0xFF808080);
  auto shake = std::make_shared<DisplacementFilter>(map, Point{0, 0}, Channel::Red, Channel::Green, 10, 60);
  liquid->setFilters({shake});
  auto plume = std::make_shared<BitmapSurface>(160, 180, true, 0);
  auto view = make<BitmapView>(plume, true);
  view->setPosition(220, 100);
  stage.addChild(view);

  const double scale = 3;
  StageFrame kept;
  kept.update(stage, 1920, 1200, scale);
  IntRect dot{50, 150, 10, 10};
  for (int step = 0; step < 6; ++step) {
    plume->fillRect(dot, 0);
    dot.y -= 20;
    plume->fillRect(dot, 0xFF66FF33);
    map->fillRect({0, 0, 58, 40 + step}, 0xFF000000u | (0x10101u * (100 + 20 * step)));
    liquid->setFilters({shake});
    const auto& areas = kept.update(stage, 1920, 1200, scale);
    uint64_t drawn = 0;
    for (auto& r : areas) drawn += static_cast<uint64_t>(r.width) * r.height;
    // The liquid's box and the dot's two places (smoothed: a unit of margin).
    const double most = (58 * 81 + 2 * 12 * 32) * scale * scale + 4000;
    EXPECT_LE(double(drawn), most) << "step " << step;
    StageFrame whole;
    whole.update(stage, 1920, 1200, scale);
    ASSERT_TRUE(samePixels(kept.snapshot(), whole.snapshot())) << "step " << step;
  }
}

// An opaque picture (a video display's) hides what lies beneath it, so the
// kept frame starts there; what it shows must still match a whole redraw,
// also where it is laid faded, beneath something, or over a change.
TEST(DamageRegions, OpaquePicturesHideWhatLiesBeneath) {
  Clock clock;
  Stage stage(clock, 320, 200);
  auto board = make<Shape>();
  GradientFill fill{.type = GradientType::Linear, .colors = {0x3366AA, 0xFFCC00}, .alphas = {1, 1},
                    .ratios = {0, 255}, .matrix = gradientBox(320, 200)};
  board->graphics().beginGradientFill(fill);
  board->graphics().drawRect(0, 0, 320, 200);
  stage.addChild(board);
  auto beneath = make<Shape>();
  beneath->graphics().beginFill(0xFF0000);
  beneath->graphics().drawCircle(0, 0, 20);
  stage.addChild(beneath);
  auto view = make<VideoDisplay>(160, 120);
  view->setPosition(40, 30);
  stage.addChild(view);
  auto over = make<Shape>();
  over->graphics().lineStyle(2, 0x000000);
  over->graphics().drawRect(60, 50, 40, 30);
  stage.addChild(over);
  auto picture = [](uint32_t seed) {
    auto s = std::make_shared<BitmapSurface>(160, 120, false, 0xFF000000);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) s->row(y)[x] = 0xFF000000u | ((x * 7 + seed) & 255) << 16 | ((y * 5) & 255) << 8 | seed;
    return s;
  };
  for (double scale : {1.0, 3.0, 2.5}) {
    int fw = int(std::ceil(320 * scale)), fh = int(std::ceil(200 * scale));
    StageFrame kept;
    kept.update(stage, fw, fh, scale);
    for (int step = 0; step < 6; ++step) {
      view->setFrame(picture(uint32_t(step * 40)));
      beneath->setPosition(60 + step * 20, 60 + step * 8);
      view->setAlpha(step == 3 ? 0.6 : 1);
      kept.update(stage, fw, fh, scale);
      StageFrame whole;
      whole.update(stage, fw, fh, scale);
      ASSERT_TRUE(samePixels(kept.snapshot(), whole.snapshot())) << "scale " << scale << ", step " << step;
    }
  }
}
