// No ghost pixels: random keyboard and pointer carries over every page, and
// after every step the frame kept between steps (only its damaged parts
// drawn again, as the window presents it) against a whole redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "lessons_fixture.h"
#include "platform/render/frame.h"
#include "platform/services/real_services.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

int differing(const BitmapSurface& a, const BitmapSurface& b, int& fx, int& fy) {
  int bad = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.row(y)[x] | 0xFF000000u) != (b.row(y)[x] | 0xFF000000u) && bad++ == 0) fx = x, fy = y;
  return bad;
}

struct Carrier {
  Lessons& t;
  std::mt19937 rng;
  std::string log;
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // A control of the page as it stands, at random.
  DisplayObject* someControl() {
    auto order = t.app->focus().order();
    std::erase_if(order, [](auto& s) {
      return !s.object || accessibleNameOf(*s.object) == "next page" || accessibleNameOf(*s.object) == "continue";
    });
    return order.empty() ? nullptr : order[below(int(order.size()))].object;
  }

  void step() {
    static const Key arrows[] = {Key::Left, Key::Right, Key::Up, Key::Down};
    switch (below(9)) {
      case 0: log += " tab"; t.driver.key(Key::Tab, below(3) == 0); break;
      case 1:  // focus a control and press Space on it: a pick-up where it is draggable
        if (auto* c = someControl()) {
          log += " pick " + accessibleNameOf(*c);
          t.app->focus().focus(c);
          t.driver.key(Key::Space);
        }
        break;
      case 2: case 3: log += " arrow"; t.driver.key(arrows[below(4)], below(2) == 0); break;
      case 4: log += " N"; t.driver.key(Key::Next, below(2) == 0); break;
      case 5: log += below(2) ? " put" : " back"; t.driver.key(below(2) ? Key::Space : Key::Escape); break;
      case 6:  // a pointer carry from a control's middle to anywhere
        if (auto* c = someControl()) {
          Rect r = c->bounds(t.app.get());
          double x = below(640), y = below(400);
          log += " drag " + accessibleNameOf(*c);
          t.driver.drag(r.x + r.width / 2, r.y + r.height / 2, x, y, 1 + below(4));
        }
        break;
      case 7: log += " frames"; t.driver.frames(1 + below(12)); break;
      default: log += " second"; t.driver.advance(1000); break;
    }
  }
};

}  // namespace

TEST(NoGhostPixels, RandomKeyboardAndPointerCarriesOnEveryPageMatchAWholeRedraw) {
  struct Where {
    Page page;
    const char* open;  // a topic or group button pressed first; "" none
  } places[] = {{Page::Introduction, "Effect of heart on salt"}, {Page::Heating, "carbonate salt samples"},
                {Page::Heating, "Sulphate salt samples"},       {Page::Gases, "ammonia gas"},
                {Page::Ions, "Zinc ions"},                      {Page::Confirmation, "chloride ion confirmation test"},
                {Page::Confirmation, "sulphate ion confirmation test"}};
  // The window's own sizes: 960 x 600 at first (one and a half), and a
  // letterboxed one at an offset.
  struct Out {
    double scale;
    Point offset;
  };
  for (Out out : {Out{1, {}}, Out{1.5, {}}, Out{2.37, {13.5, 7.25}}, Out{3, {}}}) {
    const double scale = out.scale;
    for (auto& w : places) {
      SCOPED_TRACE(std::string(w.open) + " at " + std::to_string(scale));
      Lessons t(w.page);
      for (auto& s : t.app->focus().order())
        if (s.object && accessibleNameOf(*s.object) == w.open) t.tapCentre(*s.object);
      Carrier c{t, std::mt19937(uint32_t(w.page) * 31 + uint32_t(scale))};
      const int fw = int(std::ceil(640 * scale + 2 * out.offset.x)), fh = int(std::ceil(400 * scale + 2 * out.offset.y));
      StageFrame kept;
      kept.update(*t.app, fw, fh, scale, out.offset);
      const int steps = scale == 1 ? 100 : 25;
      for (int i = 0; i < steps; ++i) {
        c.log.clear();
        c.step();
        kept.update(*t.app, fw, fh, scale, out.offset);
        StageFrame whole;
        whole.update(*t.app, fw, fh, scale, out.offset);
        int x = -1, y = -1;
        int bad = differing(kept.snapshot(), whole.snapshot(), x, y);
        ASSERT_EQ(bad, 0) << "step " << i << ":" << c.log << ": first at (" << x << ", " << y << ")";
      }
    }
  }
}

// The same in the real window (the toolkit's offscreen screen): what it
// presents after each step, once its queued paints are done, is a whole
// redraw of the stage.
TEST(NoGhostPixels, TheWindowPresentsAfterEveryCarryWhatAWholeRedrawGives) {
  Lessons t(Page::Confirmation);
  StageWindowHandle window(*t.app, 960, 600);
  window.focus();
  auto settle = [] { runEventsUntil([] { return false; }, 30); };
  settle();
  for (const char* panel : {"chloride ion confirmation test", "sulphate ion confirmation test"}) {
    SCOPED_TRACE(panel);
    for (auto& s : t.app->focus().order())
      if (s.object && accessibleNameOf(*s.object) == panel) {
        t.app->focus().focus(s.object);
        t.driver.key(Key::Enter);
        break;
      }
    Carrier c{t, std::mt19937(5)};
    for (int i = 0; i < 40; ++i) {
      c.log.clear();
      c.step();
      settle();
      int x = -1, y = -1;
      BitmapSurface shown = window.presented(), whole = window.wholeRedraw();
      int bad = differing(shown, whole, x, y);
      ASSERT_EQ(bad, 0) << bad << " pixels at step " << i << ":" << c.log << ": first at (" << x << ", " << y << ")";
    }
  }
}
