// A drawing's plain and clear parts, known without reading them: a pad
// gradient's plain end filled as one colour gives every pixel the plain
// fill gives, and the coverage taken from what the drawing knows is the
// coverage read from its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/render/paint_context.h"
#include "platform/render/frame.h"
#include "platform/surface/blur_filter.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

// The drawing's picture at `scale`, its origin `origin` pixels in, as a
// leaf's picture is made (a fresh clear image, one pixel of margin).
Image pictureOf(const Drawing& d, double scale, Point origin, std::vector<KnownPixels>* known) {
  const Rect b = d.bounds();
  const int x0 = static_cast<int>(std::floor(b.x * scale)) - 1, y0 = static_cast<int>(std::floor(b.y * scale)) - 1;
  const int w = static_cast<int>(std::ceil(b.right() * scale)) + 1 - x0;
  const int h = static_cast<int>(std::ceil(b.bottom() * scale)) + 1 - y0;
  Image img(w, h);
  auto c = backend().canvas(img);
  c->setAntialiasing(true);
  const Matrix m{scale, 0, 0, scale, origin.x - x0, origin.y - y0};
  c->setTransform(m);
  paintDrawing(*c, d);
  if (known) *known = knownPixels(d, m);
  return img;
}

std::string differences(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
  int count = 0;
  std::string first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.row(y)[x] != b.row(y)[x] && !count++)
        first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.row(y)[x]) + " vs " +
                std::to_string(b.row(y)[x]);
  return count ? std::to_string(count) + " pixels differ, first " + first : "";
}

void expectSameCoverage(const Coverage& a, const Coverage& b, const std::string& what) {
  EXPECT_EQ(a.runs, b.runs) << what;
  EXPECT_EQ(a.kind, b.kind) << what;
  EXPECT_EQ(a.colour, b.colour) << what;
  EXPECT_EQ(a.rowSpans, b.rowSpans) << what;
  ASSERT_EQ(a.spans.size(), b.spans.size()) << what;
  for (size_t i = 0; i < a.spans.size(); ++i) {
    EXPECT_EQ(a.spans[i].from, b.spans[i].from) << what << ", span " << i;
    EXPECT_EQ(a.spans[i].to, b.spans[i].to) << what << ", span " << i;
    EXPECT_EQ(a.spans[i].kind, b.spans[i].kind) << what << ", span " << i;
    EXPECT_EQ(a.spans[i].colour, b.spans[i].colour) << what << ", span " << i;
  }
  EXPECT_EQ(a.core, b.core) << what;
}

struct Case {
  const char* name;
  double rotation = 0;                 // of the gradient
  // The gradient's box, narrow against the 600 x 340 rectangle.
  double boxWidth = 100, boxHeight = 200, boxX = -29, boxY = 31;
  SpreadMethod spread = SpreadMethod::Pad;
  double farAlpha = 1;                 // the last stop's
  double line = -1;                    // the rectangle's stroke
  bool splits = true;                  // whether a plain part is expected
};

}  // namespace

TEST(DrawingKnown, PadGradientSplitMatchesThePlainFillPixelForPixel) {
  ensureToolkit();
  const double kQuarter = std::acos(0.0);
  const Case cases[] = {
      {.name = "along, far end right"},
      {.name = "against, far end left", .rotation = 2 * kQuarter},
      {.name = "down, far end below", .rotation = kQuarter, .boxWidth = 600, .boxHeight = 80},
      {.name = "up, far end above", .rotation = -kQuarter, .boxWidth = 600, .boxHeight = 80, .boxY = 260},
      {.name = "slanted", .rotation = 0.4},
      {.name = "steep", .rotation = 1.3, .boxWidth = 300, .boxHeight = 60},
      {.name = "near end dominates", .boxX = 420},
      {.name = "reflected", .spread = SpreadMethod::Reflect, .splits = false},
      {.name = "repeated", .spread = SpreadMethod::Repeat, .splits = false},
      {.name = "far end see-through", .farAlpha = 0.5, .splits = false},
      {.name = "stroked", .line = 4},
  };
  for (const Case& k : cases)
    for (double scale : {1.0, 2.5, 3.0, 6.0}) {
      Drawing d;
      if (k.line >= 0) d.lineStyle(k.line, 0x204060);
      d.beginGradientFill({.type = GradientType::Linear,
                           .colors = {0x3366CC, 0x10E020, 0xFFCCFF},
                           .alphas = {1, 1, k.farAlpha},
                           .ratios = {128, 120, 255},
                           .matrix = gradientBox(k.boxWidth, k.boxHeight, k.rotation, k.boxX, k.boxY),
                           .spread = k.spread});
      d.drawRect(-29, 31, 600, 340);
      d.endFill();
      const std::string what = std::string(k.name) + ", scale " + std::to_string(scale);
      const Point origin{0.25 * scale, 0.5};
      std::vector<KnownPixels> known;
      const Image fast = pictureOf(d, scale, origin, &known);
      setPlainRendering(true);
      const Image plain = pictureOf(d, scale, origin, nullptr);
      setPlainRendering(false);
      EXPECT_EQ(differences(fast, plain), "") << what;
      bool plainPart = false;
      for (const KnownPixels& p : known) plainPart |= !p.kept && p.r.width * p.r.height > 64 * 64;
      EXPECT_EQ(plainPart, k.splits) << what;
      expectSameCoverage(*Coverage::of(fast, known), *Coverage::of(plain), what);
    }
}

// What a drawing knows of its pixels holds however its figures lie: an
// outline's clear inside, a plain rectangle's inside, each only while no
// other figure draws there.
TEST(DrawingKnown, KnownPartsHoldOnlyWhileNothingElseDrawsThere) {
  ensureToolkit();
  struct Layout {
    const char* name;
    void (*draw)(Drawing&);
    size_t known;
  };
  const Layout layouts[] = {
      {"outline alone", [](Drawing& d) { d.lineStyle(10, 0x123456); d.drawRect(-35.75, 30, 600, 340); }, 1},
      {"hairline outline", [](Drawing& d) { d.lineStyle(0, 0x123456); d.drawRect(0, 0, 300, 200); }, 1},
      {"outline over a fill inside it",
       [](Drawing& d) {
         d.beginFill(0x00FF00);
         d.drawRect(100, 100, 50, 50);
         d.endFill();
         d.lineStyle(10, 0x123456);
         d.drawRect(0, 0, 600, 340);
       },
       0},  // the outline's reach is its whole box
      {"plain rectangle", [](Drawing& d) { d.beginFill(0x000000); d.drawRect(10, 10, 300, 220); d.endFill(); }, 1},
      {"plain rectangle, stroked",
       [](Drawing& d) {
         d.lineStyle(6, 0xFF0000);
         d.beginFill(0x000000);
         d.drawRect(10, 10, 300, 220);
         d.endFill();
       },
       1},
      {"plain rectangle under a circle",
       [](Drawing& d) {
         d.beginFill(0x000000);
         d.drawRect(10, 10, 300, 220);
         d.endFill();
         d.beginFill(0xFFFFFF, 0.5);
         d.drawCircle(100, 100, 20);
         d.endFill();
       },
       0},
      {"see-through rectangle", [](Drawing& d) { d.beginFill(0x000000, 0.5); d.drawRect(10, 10, 300, 220); d.endFill(); }, 0},
  };
  for (const Layout& l : layouts)
    for (double scale : {1.0, 3.0, 6.0}) {
      Drawing d;
      l.draw(d);
      const std::string what = std::string(l.name) + ", scale " + std::to_string(scale);
      std::vector<KnownPixels> known;
      const Image fast = pictureOf(d, scale, {0.5, 0.25}, &known);
      setPlainRendering(true);
      const Image plain = pictureOf(d, scale, {0.5, 0.25}, nullptr);
      setPlainRendering(false);
      EXPECT_EQ(differences(fast, plain), "") << what;
      EXPECT_EQ(known.size(), l.known) << what;
      expectSameCoverage(*Coverage::of(fast, known), *Coverage::of(plain), what);
    }
}

// Rows alike one after another are taken together in the search for the
// opaque core: the core is the widest rectangle of opaque runs all the same.
TEST(DrawingKnown, CoreOfAlikeRowsIsTheWidestOpaqueRectangle) {
  constexpr int kRun = Coverage::kRun;
  uint32_t seed = 7;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
  for (int trial = 0; trial < 40; ++trial) {
    const int runs = 1 + next() % 9, rows = 1 + next() % 14;
    std::vector<std::vector<bool>> opaque(rows, std::vector<bool>(runs));
    for (int y = 0; y < rows; ++y)
      for (int k = 0; k < runs; ++k) opaque[y][k] = y > 0 && next() % 3 ? opaque[y - 1][k] : next() % 4 != 0;
    Image img(runs * kRun - static_cast<int>(next() % 5), rows);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < img.width(); ++x) img.row(y)[x] = opaque[y][x / kRun] ? 0xFF102030u + (x & 1) : 0x40000000u;
    int64_t best = 0;
    for (int y0 = 0; y0 < rows; ++y0)
      for (int y1 = y0; y1 < rows; ++y1)
        for (int k0 = 0; k0 < runs; ++k0)
          for (int k1 = k0; k1 < runs; ++k1) {
            bool all = true;
            for (int y = y0; y <= y1 && all; ++y)
              for (int k = k0; k <= k1 && all; ++k) all = opaque[y][k];
            if (all) best = std::max<int64_t>(best, int64_t(std::min(img.width(), (k1 + 1) * kRun) - k0 * kRun) * (y1 - y0 + 1));
          }
    const IntRect core = Coverage::of(img)->core;
    EXPECT_EQ(int64_t(core.width) * core.height, best) << "trial " << trial;
    for (int y = core.y; y < core.bottom(); ++y)
      for (int x = core.x; x < core.right(); ++x) ASSERT_TRUE(opaque[y][x / kRun]) << "trial " << trial;
  }
}

namespace {

std::string frameDifferences(const BitmapSurface& a, const BitmapSurface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
  int count = 0;
  std::string first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.row(y)[x] | 0xFF000000u) != (b.row(y)[x] | 0xFF000000u) && !count++)
        first = "at " + std::to_string(x) + "," + std::to_string(y);
  return count ? std::to_string(count) + " pixels differ, first " + first : "";
}

}  // namespace

// A backdrop of a pad gradient, a thick outline and a plain board, over and
// under other pictures: made in pieces around their plain or clear insides,
// the frames are those of every picture made whole; and so they stay when
// the pictures are faded or drawn inside a filtered layer, which take them
// whole.
TEST(DrawingKnown, PicturesMadeInPiecesGiveTheFramesOfWholePictures) {
  ensureToolkit();
  Clock clock;
  Stage stage(clock, 640, 400);
  auto under = make<Shape>();
  under->graphics().beginFill(0x336699);
  under->graphics().drawCircle(320, 200, 150);
  under->graphics().endFill();
  stage.addChild(under);
  auto holder = make<Container>();
  stage.addChild(holder);
  auto backdrop = make<Container>();
  backdrop->graphics().beginGradientFill({.type = GradientType::Linear,
                                          .colors = {0x3366CC, 0x10E020, 0xFFCCFF},
                                          .alphas = {1, 1, 1},
                                          .ratios = {128, 120, 255},
                                          .matrix = gradientBox(100, 200, 0, -29, 31)});
  backdrop->graphics().drawRect(-29, 31, 600, 340);
  backdrop->graphics().endFill();
  holder->addChild(backdrop);
  auto outline = make<Shape>();
  outline->graphics().lineStyle(10, 0x804020);
  outline->graphics().drawRect(-35.75, 30, 600, 340);
  holder->addChild(outline);
  auto board = make<Shape>();
  board->graphics().beginFill(0x000000);
  board->graphics().drawRect(40, 60, 300, 220);
  board->graphics().endFill();
  board->setPosition(120.3, 20.6);
  holder->addChild(board);
  auto over = make<Shape>();
  over->graphics().beginFill(0xFFFFFF, 0.5);
  over->graphics().drawEllipse(100, 100, 400, 120);
  over->graphics().endFill();
  stage.addChild(over);

  const std::vector<std::pair<const char*, void (*)(Container&, Shape&)>> states = {
      {"as made", [](Container&, Shape&) {}},
      {"outline faded", [](Container&, Shape& outline) { outline.setAlpha(0.6); }},
      {"in a blurred layer", [](Container& holder, Shape& outline) {
         outline.setAlpha(1);
         holder.setFilters({std::make_shared<BlurFilter>(3, 3)});
       }},
      {"out of the layer again", [](Container& holder, Shape&) { holder.setFilters({}); }},
  };
  for (double scale : {1.0, 3.0, 6.0}) {
    forgetPictures();
    const int w = static_cast<int>(640 * scale), h = static_cast<int>(400 * scale);
    StageFrame fast;
    for (const auto& [name, change] : states) {
      change(*holder, *outline);
      fast.update(stage, w, h, scale);
      // The reference makes its own pictures, and the fast frame its own again.
      forgetPictures();
      setPlainRendering(true);
      StageFrame plain;
      plain.update(stage, w, h, scale);
      setPlainRendering(false);
      forgetPictures();
      EXPECT_EQ(frameDifferences(fast.snapshot(), plain.snapshot()), "") << name << ", scale " << scale;
    }
    // Made anew at this scale, as made: five steps, one a picture, but for
    // the megapixel pictures, in four pieces each around the part left out
    // (the outline's clear, not laid; the backdrop's and board's plain, one
    // step each). The backdrop and the outline are in pieces from scale 3, the
    // board at 6.
    forgetPictures();
    std::vector<FrameItem> items;
    recordStage(stage, w, h, scale, {}, items);
    const size_t steps = scale == 1 ? 5 : scale == 3 ? 5 + 4 + 3 : 5 + 4 + 3 + 4;
    EXPECT_EQ(items.size(), steps) << "scale " << scale;
  }
}
