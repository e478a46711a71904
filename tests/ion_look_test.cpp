// What a pupil sees in the ion panels, read off rendered pictures: each
// precipitate shows in its own colour, and each liquid reads as the solution
// it stands for, not as a black hole on the board.
#include <gtest/gtest.h>

#include <cmath>

#include "ion_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = IonPage;
constexpr double kScale = 2;

// Centre of a slot's precipitate cloud, and a point of its liquid above it
// clear of the glass's highlights.
constexpr Point kCloud[3] = {{133.1, 306.8}, {212.5, 306.8}, {330.5, 306.8}};
constexpr Point kLiquid[3] = {{133, 290}, {212, 290}, {333, 290}};

struct Hsv {
  double h, s, v;
};
Hsv hsv(uint32_t rgb) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double h = 0;
  if (d > 0) {
    if (mx == r) h = 60 * std::fmod((g - b) / d + 6, 6);
    else if (mx == g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  return {h, mx > 0 ? d / mx : 0, mx};
}

uint32_t pixel(const BitmapSurface& s, Point p) {
  return s.getPixel(static_cast<int>(p.x * kScale), static_cast<int>(p.y * kScale));
}

struct LookCase {
  IonButton panel;
  int slot;
  double waitMs;        // after the landing
  const char* cloud;    // how the precipitate reads; nullptr: none shows
  double hueLow, hueHigh;  // the liquid's hue (degrees, low > high wraps through red)
};

bool hueIn(double h, double lo, double hi) { return lo <= hi ? (h >= lo && h <= hi) : (h >= lo || h <= hi); }

const std::vector<LookCase> kLooks = {
    {&A::iron22, 1, 8500, "dirty green", 75, 140},
    {&A::iron22, 2, 8500, "dirty green", 75, 140},
    {&A::iron3, 1, 1500, "red-brown", 350, 30},
    {&A::iron3, 2, 1500, "red-brown", 350, 30},
    {&A::cup, 1, 100, "pale blue", 195, 225},
    {&A::cup, 2, 8500, nullptr, 215, 250},  // dissolved: the deep blue solution
    {&A::cup, 3, 100, "blue-green", 150, 190},
};

Reads readsOf(const std::string& name) {
  if (name == "dirty green") return Reads::DirtyGreen;
  if (name == "red-brown") return Reads::RedBrown;
  if (name == "pale blue") return Reads::PaleBlue;
  return Reads::BlueGreen;
}

}  // namespace

TEST(IonLooks, ColouredPrecipitatesAndSolutionsReadAsTheirColoursOnTheBoard) {
  for (const auto& c : kLooks) {
    SCOPED_TRACE(std::string(c.cloud ? c.cloud : "solution") + ", slot " + std::to_string(c.slot));
    Ions i;
    i.open(c.panel);
    i.dropInto(c.slot);
    i.after(c.waitMs);
    const BitmapSurface s = i.t.driver.render(kScale);
    if (c.cloud) {
      const uint32_t p = pixel(s, kCloud[c.slot - 1]);
      EXPECT_TRUE(reads(p, readsOf(c.cloud))) << std::hex << p;
    }
    const uint32_t l = pixel(s, kLiquid[c.slot - 1]);
    const Hsv v = hsv(l);
    EXPECT_TRUE(hueIn(v.h, c.hueLow, c.hueHigh)) << std::hex << l << " hue " << v.h;
    EXPECT_GT(v.s, 0.3) << std::hex << l;
    // Darkened through the glass on the black board, yet a colour, not black.
    EXPECT_GT(v.v, 0.12) << std::hex << l << ": the solution must not read as black";
  }
}

TEST(IonLooks, WhitePrecipitatesShowWhiteInAClearSolution) {
  Ions i;
  i.open(&A::mag);
  for (int s = 1; s <= 3; ++s) i.dropInto(s);
  const BitmapSurface pic = i.t.driver.render(kScale);
  for (int s = 0; s < 3; ++s) {
    const uint32_t cloud = pixel(pic, kCloud[s]), liquid = pixel(pic, kLiquid[s]);
    EXPECT_GT(hsv(cloud).v, 0.9) << std::hex << cloud;
    EXPECT_LT(hsv(cloud).s, 0.1) << std::hex << cloud;
    // Clear and light through the glass, and well apart from the cloud.
    EXPECT_GT(hsv(liquid).v, 0.3) << std::hex << liquid;
    EXPECT_LT(hsv(liquid).s, 0.35) << std::hex << liquid;
  }
}
