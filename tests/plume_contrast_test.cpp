// Every gas a pupil is shown stands out from what lies behind it: at its
// most visible pixel the plume differs from the same picture without it by
// a contrast of at least 1.5:1, and it stays inside the page's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/gas_tests.h"
#include "heating_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = mobileapp;

double luminance(uint32_t argb) {
  auto lin = [](uint32_t c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin((argb >> 16) & 0xFF) + 0.7152 * lin((argb >> 8) & 0xFF) + 0.0722 * lin(argb & 0xFF);
}

double contrast(uint32_t a, uint32_t b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Seen {
  double best = 1;  // the plume's strongest contrast against what lies behind it
  Rect drawn;       // where it changes the picture, in stage units
};

// The stage drawn with and without `plume`, compared pixel for pixel.
Seen plumeAsSeen(Lessons& t, DisplayObject& plume) {
  BitmapSurface with = t.driver.render(1);
  plume.setVisible(false);
  BitmapSurface without = t.driver.render(1);
  plume.setVisible(true);
  Seen s;
  int l = with.width(), r = -1, top = with.height(), bottom = -1;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) {
      const uint32_t p = with.getPixel32(x, y), q = without.getPixel32(x, y);
      if (p == q) continue;
      s.best = std::max(s.best, contrast(p, q));
      l = std::min(l, x), r = std::max(r, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (r >= l) s.drawn = Rect{double(l), double(top), double(r - l + 1), double(bottom - top + 1)};
  return s;
}

void expectSeen(const Seen& s, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_GE(s.best, 1.5) << "the gas hardly shows";
  ASSERT_FALSE(s.drawn.empty());
}

}  // namespace

TEST(PlumeContrast, EveryHeatingGasShowsOnTheBench) {
  struct Case {
    ButtonField group;
    TubeField tube;
    std::shared_ptr<gas> A::*plume;
    const char* what;
  };
  for (const Case& c : {Case{&A::carbonatef, &A::testone, &A::gasone, "white gas of a carbonate"},
                        Case{&A::nitratef, &A::testtwo, &A::leadgas, "brown gas of a nitrate"},
                        Case{&A::chloridef, &A::testone, &A::ammoniumchloridegas, "white fumes of the chloride"}}) {
    Bench t;
    t.open(c.group);
    t.putOnFlame(c.tube);
    t.seconds(3);
    ASSERT_TRUE(t.a().*c.plume);
    const Seen s = plumeAsSeen(t, *(t.a().*c.plume));
    expectSeen(s, c.what);
    EXPECT_GE(s.drawn.top(), 35) << c.what << ": below the frame's top, clear of the title and meeting button";
  }
}

TEST(PlumeContrast, EveryGasOfTheGasPageShowsInItsTube) {
  for (const GasTest& g : gasTests()) {
    Lessons t(Page::Gases);
    t.tap(*(t.app.get()->*g.button));
    t.driver.advance(3000);
    ASSERT_TRUE(t.app->generalgas);
    const Seen s = plumeAsSeen(t, *t.app->generalgas);
    expectSeen(s, g.caption);
    EXPECT_GE(s.drawn.top(), 35) << g.caption << ": inside the frame";
  }
}

TEST(PlumeContrast, TheCarbonatesGasShowsAndStaysInsideTheFrame) {
  Lessons t(Page::Confirmation);
  t.tap(*t.app->carbonateionone);
  t.tapCentre(*t.app->droppertestone);
  t.driver.advance(6000);
  ASSERT_TRUE(t.app->coppergas && t.app->coppergas->visible());
  const Seen s = plumeAsSeen(t, *t.app->coppergas);
  expectSeen(s, "carbon dioxide");
  EXPECT_GE(s.drawn.top(), 35) << "below the title and the meeting button";
}
