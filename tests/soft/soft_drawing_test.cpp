// The software canvas where a fault would hide in a whole frame: holes of
// the even-odd rule, gradient spreads, clips and their restoring, hairlines,
// pictures sampled smooth or not, malformed SVG, PNG round trips, and text
// drawn on several threads at once.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/soft/soft_backend.h"

namespace saltlab {
namespace {

Backend& soft() { return softBackend(); }

uint32_t alphaAt(const Image& img, int x, int y) { return img.row(y)[x] >> 24; }
uint32_t redAt(const Image& img, int x, int y) { return (img.row(y)[x] >> 16) & 0xFF; }

Drawing::Figure path(std::initializer_list<std::initializer_list<Point>> contours) {
  Drawing::Figure f;
  f.kind = Drawing::Figure::Path;
  for (auto& c : contours) {
    bool first = true;
    for (const Point& p : c) {
      f.path.push_back({first ? Drawing::Segment::Move : Drawing::Segment::Line, 0, 0, p.x, p.y});
      first = false;
    }
  }
  return f;
}

Paint solid(uint32_t rgb, double alpha = 1) {
  Paint p;
  p.colour = colour64(rgb, alpha);
  return p;
}

TEST(SoftDrawing, EvenOddLeavesTheInnerSquareOpenAndEdgesHalfCovered) {
  Image img(24, 24);
  auto c = soft().canvas(img);
  c->setAntialiasing(true);
  // Outer square from 2 to 22.5 (its right and bottom edges cut pixels in half), inner 8..16.
  c->fill(path({{{2, 2}, {22.5, 2}, {22.5, 22.5}, {2, 22.5}}, {{8, 8}, {16, 8}, {16, 16}, {8, 16}}}), solid(0xFF0000));
  struct Case {
    int x, y;
    uint32_t alpha;
  } cases[] = {{4, 4, 255}, {12, 12, 0}, {7, 12, 255}, {16, 12, 255}, {22, 12, 128}, {12, 22, 128}, {22, 22, 64}, {1, 1, 0}};
  for (auto& k : cases) EXPECT_NEAR(alphaAt(img, k.x, k.y), k.alpha, 1) << k.x << "," << k.y;
  // The same outline with the inner square wound the other way is still a ring.
  Image again(24, 24);
  soft().canvas(again)->fill(path({{{2, 2}, {22, 2}, {22, 22}, {2, 22}}, {{8, 8}, {8, 16}, {16, 16}, {16, 8}}}),
                             solid(0xFF0000));
  EXPECT_EQ(alphaAt(again, 12, 12), 0u);
  EXPECT_EQ(alphaAt(again, 4, 4), 255u);
}

TEST(SoftDrawing, GradientsSpreadBeyondTheirEnds) {
  // Black at x = 0 to white at x = 10 across forty pixels.
  struct Case {
    SpreadMethod spread;
    int x;
    int red;  // expected, within 3 levels
  } cases[] = {
      {SpreadMethod::Pad, 2, 64},      {SpreadMethod::Pad, 15, 255},     {SpreadMethod::Pad, 35, 255},
      {SpreadMethod::Reflect, 2, 64},  {SpreadMethod::Reflect, 12, 191}, {SpreadMethod::Reflect, 22, 64},
      {SpreadMethod::Repeat, 2, 64},   {SpreadMethod::Repeat, 12, 64},   {SpreadMethod::Repeat, 27, 191},
  };
  for (auto& k : cases) {
    Image img(40, 1);
    Paint p;
    p.kind = Paint::Linear;
    p.stops = {{0, colour64(0x000000)}, {1, colour64(0xFFFFFF)}};
    p.spread = k.spread;
    p.x0 = 0, p.x1 = 10;
    Drawing::Figure f;
    f.kind = Drawing::Figure::Rectangle;
    f.w = 40, f.h = 1;
    soft().canvas(img)->fill(f, p);
    EXPECT_NEAR(int(redAt(img, k.x, 0)), k.red, 3) << "spread " << int(k.spread) << " at " << k.x;
  }
}

TEST(SoftDrawing, RadialGradientsFollowTheirFocalPoint) {
  Image img(41, 41);
  Paint p;
  p.kind = Paint::Radial;
  p.stops = {{0, colour64(0xFFFFFF)}, {1, colour64(0x000000)}};
  p.x0 = p.y0 = 20.5, p.radius = 20;
  p.x1 = 10.5, p.y1 = 20.5;  // the focal point half way to the left edge
  Drawing::Figure f;
  f.kind = Drawing::Figure::Rectangle;
  f.w = f.h = 41;
  soft().canvas(img)->fill(f, p);
  EXPECT_GT(redAt(img, 10, 20), 250u);                         // white at the focal point
  EXPECT_GT(redAt(img, 20, 20), redAt(img, 30, 20));           // darker towards the far side
  EXPECT_LT(redAt(img, 0, 20), 12u);                           // black on the circle
  EXPECT_LT(redAt(img, 40, 20), 12u);
  EXPECT_NEAR(int(redAt(img, 10, 10)), int(redAt(img, 10, 30)), 1);  // symmetric about its axis
}

TEST(SoftDrawing, ClipsIntersectScaleAndComeBackOnRestore) {
  Image img(20, 20);
  auto c = soft().canvas(img);
  EXPECT_FALSE(c->clipped());
  c->save();
  c->setTransform(Matrix::scaling(2, 2));
  c->clipTo({1, 1, 6, 6});   // pixels 2..14
  c->clipTo({4, 0, 10, 10});  // and from 8: 8..14
  EXPECT_TRUE(c->clipped());
  c->fillRect({0, 0, 10, 10}, colour64(0xFF0000));
  c->restore();
  EXPECT_FALSE(c->clipped());
  EXPECT_EQ(alphaAt(img, 7, 10), 0u);
  EXPECT_EQ(alphaAt(img, 8, 10), 255u);
  EXPECT_EQ(alphaAt(img, 13, 13), 255u);
  EXPECT_EQ(alphaAt(img, 14, 13), 0u);
  EXPECT_EQ(alphaAt(img, 10, 1), 0u);
  // In place of the clip so far, in the current (translated) space.
  c->clipTo({0, 0, 2, 2});
  c->setTransform(Matrix::translation(10, 0));
  c->clipToPixels({5, 15, 3, 3});
  c->fillRect({-10, 0, 20, 20}, colour64(0x0000FF));
  EXPECT_EQ(img.row(16)[16] & 0xFF, 255u);
  EXPECT_EQ(img.row(1)[1] & 0xFF, 0u);
  // A turned clip masks by coverage.
  Image turned(20, 20);
  auto t = soft().canvas(turned);
  t->setAntialiasing(true);
  t->setTransform(Matrix::rotation(M_PI / 4).then(Matrix::translation(10, 0)));
  t->clipTo({0, 0, 10, 10});
  t->setTransform({});
  t->fillRect({0, 0, 20, 20}, colour64(0x00FF00));
  EXPECT_EQ(alphaAt(turned, 10, 7), 255u);
  EXPECT_EQ(alphaAt(turned, 1, 1), 0u);
  EXPECT_EQ(alphaAt(turned, 18, 1), 0u);
}

TEST(SoftDrawing, HairlinesAreOnePixelWideAtAnyScale) {
  Image img(40, 40);
  auto c = soft().canvas(img);
  c->setAntialiasing(true);
  c->setTransform(Matrix::scaling(4, 4));
  Pen pen;
  pen.hairline = true;
  pen.colour = colour64(0x000000);
  c->stroke(path({{{1, 5.125}, {9, 5.125}}}), pen);  // along the middle of row 20
  int covered = 0;
  for (int y = 0; y < 40; ++y) covered += alphaAt(img, 20, y);
  EXPECT_NEAR(covered, 255, 3);
  EXPECT_GT(alphaAt(img, 20, 20), 250u);
  // A pen of width 2 in figure space is eight pixels wide here.
  Image wide(40, 40);
  auto w = soft().canvas(wide);
  w->setAntialiasing(true);
  w->setTransform(Matrix::scaling(4, 4));
  pen.hairline = false;
  pen.width = 2;
  w->stroke(path({{{1, 5}, {9, 5}}}), pen);
  covered = 0;
  for (int y = 0; y < 40; ++y) covered += alphaAt(wide, 20, y);
  EXPECT_NEAR(covered, 8 * 255, 3);
}

TEST(SoftDrawing, PicturesAreSampledSmoothOrNearest) {
  Image pic(2, 1);
  pic.row(0)[0] = 0xFF000000u;
  pic.row(0)[1] = 0xFFFFFFFFu;
  for (bool smooth : {false, true}) {
    Image img(8, 4);
    auto c = soft().canvas(img);
    c->setSmoothPictures(smooth);
    c->setTransform(Matrix::scaling(4, 4));
    c->drawPicture(pic);
    std::vector<uint32_t> reds;
    for (int x = 0; x < 8; ++x) reds.push_back(redAt(img, x, 1));
    if (!smooth) {
      EXPECT_EQ(reds, (std::vector<uint32_t>{0, 0, 0, 0, 255, 255, 255, 255}));
    } else {
      EXPECT_EQ(reds.front(), 0u);
      EXPECT_EQ(reds.back(), 255u);
      EXPECT_GT(reds[4], reds[3]);
      EXPECT_GT(reds[3], 0u);
      EXPECT_LT(reds[4], 255u);
    }
  }
  // At whole pixels, the transform aside, at the canvas's opacity.
  Image img(4, 4);
  auto c = soft().canvas(img);
  c->setTransform(Matrix::scaling(3, 3));
  c->setOpacity(0.5);
  c->drawPictureAt(pic, 1, 2);
  EXPECT_NEAR(int(alphaAt(img, 1, 2)), 128, 1);
  EXPECT_EQ(redAt(img, 1, 2), 0u);
  EXPECT_NEAR(int(alphaAt(img, 2, 2)), 128, 1);
  EXPECT_EQ(redAt(img, 2, 2), alphaAt(img, 2, 2));  // white, premultiplied
  EXPECT_EQ(img.row(1)[1], 0u);
}

TEST(SoftDrawing, MalformedSvgDrawsWhatCameBeforeTheFaultAndNeverCrashes) {
  const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\">";
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {head + "<path d=\"M 2 2 L 18 2 L 18 18 L 2 18 Z\" fill=\"#FF0000\"/></svg>", true},
      {head + "<path d=\"M 2 2 L 18 2 L 18 18 L 2 18 Z M 5 x 7\" fill=\"#FF0000\"/></svg>", true},
      {head + "<path d=\"M 2 2 L 18 2 L 18 18 L 2 18 Z L 4\" fill=\"#FF0000\"/><blink/></svg>", true},
      {head + "<rect x=\"2\" y=\"2\" width=\"16\" height=\"16\" fill=\"url(#nowhere)\"/></svg>", true},
      {head + "<path d=\"M 2 2 L 18", false},
      {"<svg viewBox=\"0 0 0 0\"></svg>", false},
      {"<html><svg viewBox=\"0 0 20 20\"/></html>", false},
      {head + std::string(20000, '<'), false},
      {head + "<g attr=novalue></g></svg>", false},
      {"", false},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.text.substr(0, 120));
    auto doc = soft().parseSvg(k.text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->valid(), k.valid);
    Image img(20, 20);
    soft().canvas(img)->drawSvg(*doc, {0, 0, 20, 20});
    if (k.valid && k.text.find("nowhere") == std::string::npos) {
      EXPECT_EQ(img.row(10)[10], 0xFFFF0000u);
    } else {
      EXPECT_EQ(img.row(10)[10], 0u);
    }
  }
  // Deeply nested groups are passed over past a depth, not recursed into.
  std::string deep = head;
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  EXPECT_FALSE(soft().parseSvg(deep)->valid());
}

TEST(SoftDrawing, SvgGradientsInTheShapesBoundsAndStrokesWithTheirCaps) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 20\"><defs>"
      "<linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"><stop offset=\"0\" stop-color=\"#000000\"/>"
      "<stop offset=\"1\" stop-color=\"#FFFFFF\" stop-opacity=\"1\"/></linearGradient></defs>"
      "<rect x=\"20\" y=\"0\" width=\"20\" height=\"10\" fill=\"url(#g)\"/>"
      "<path d=\"M4,15 L16,15\" stroke=\"#0000FF\" stroke-width=\"4\" stroke-linecap=\"round\" fill=\"none\"/></svg>";
  auto doc = soft().parseSvg(svg);
  ASSERT_TRUE(doc->valid());
  Image img(80, 40);
  soft().canvas(img)->drawSvg(*doc, {0, 0, 80, 40});  // twice the view box
  EXPECT_LT(redAt(img, 41, 10), 16u);   // the gradient starts at the rectangle's left
  EXPECT_GT(redAt(img, 78, 10), 240u);  // and ends at its right
  EXPECT_NEAR(int(redAt(img, 60, 10)), 128, 8);
  // Round caps reach half the width beyond each end.
  EXPECT_GT(img.row(30)[5] & 0xFF, 200u);
  EXPECT_EQ(img.row(30)[1] & 0xFF, 0u);
}

TEST(SoftDrawing, PngsRoundTripUnpremultiplied) {
  Image img(3, 1);
  img.row(0)[0] = 0xFF336699u;
  img.row(0)[1] = 0x80402010u;  // half transparent, premultiplied
  img.row(0)[2] = 0;
  const std::string file = (std::filesystem::temp_directory_path() / "saltlab-soft-png-test.png").string();
  ASSERT_TRUE(soft().savePng(img, file));
  bool alpha = false;
  Image back = soft().loadPng(file, alpha);
  std::filesystem::remove(file);
  ASSERT_FALSE(back.null());
  EXPECT_TRUE(alpha);
  for (int x = 0; x < 3; ++x)
    for (int s = 0; s < 32; s += 8)
      EXPECT_NEAR(int((back.row(0)[x] >> s) & 0xFF), int((img.row(0)[x] >> s) & 0xFF), 1) << x;
  bool unused = false;
  EXPECT_TRUE(soft().loadPng("/nonexistent/picture.png", unused).null());
}

TEST(SoftDrawing, TextOnSeveralThreadsAtOnceDrawsAsOnOne) {
  auto draw = [](Image& img, int size) {
    auto c = soft().canvas(img);
    c->setTransform(Matrix::scaling(3, 3));
    c->drawText({"Liberation Sans", size, size % 2 == 0, false}, {2, 20}, "CuSO\u2084 \u2192 CuO + SO\u2083", colour64(0x102030));
  };
  std::vector<Image> alone, together;
  for (int i = 0; i < 6; ++i) {
    alone.emplace_back(600, 90);
    together.emplace_back(600, 90);
  }
  // Together first, while the faces and glyphs are yet to be loaded.
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) threads.emplace_back([&, i] { draw(together[i], 11 + i); });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 6; ++i) draw(alone[i], 11 + i);
  for (int i = 0; i < 6; ++i) {
    int inked = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 600; ++x) {
        ASSERT_EQ(alone[i].row(y)[x], together[i].row(y)[x]) << i << " at " << x << "," << y;
        inked += alone[i].row(y)[x] != 0;
      }
    EXPECT_GT(inked, 500) << i;
  }
}

}  // namespace
}  // namespace saltlab
