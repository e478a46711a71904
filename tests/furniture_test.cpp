// The stage object's shared furniture: start screen construction, panel
// toggling and release, next buttons, the click tracer.
#include <gtest/gtest.h>

#include "app/mobileapp.h"
#include "lessons_fixture.h"
#include "platform/diagnostics.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"

using namespace saltlab;

namespace {
// Checks what the app object offers its pages: the start screen, panel toggling and release, the
// next button, the click tracer and the title line. Each test makes its own App, so nothing
// carries over between tests. The members must stay in this order, since the app is built from the
// clock and the services, and the driver from the app. Tests act through the driver or call the
// app directly, then read its public members. The last test uses the lessons fixture instead,
// because it needs pages beyond the start screen.
struct App {
  Clock clock;
  InertServices services;
  std::shared_ptr<mobileapp> app =
      std::make_shared<mobileapp>(clock, services.services(), Addresses{"https://d.test/", "https://m.test/", "https://c.test/"});
  Driver driver{*app};
};
}  // namespace

TEST(Furniture, ConstructionShowsTheStartScreenOnly) {
  App a;
  ASSERT_TRUE(a.app->showstart && a.app->lesson && a.app->onlineclassroom && a.app->zclass);
  EXPECT_EQ(a.app->numChildren(), 4u);
  EXPECT_EQ(a.app->lesson->x(), 167);
  EXPECT_EQ(a.app->onlineclassroom->y(), 36);
  EXPECT_EQ(a.app->zclass->x(), 400);
  EXPECT_FALSE(a.app->output);  // no title field before the lessons
  EXPECT_EQ(a.app->quality(), RenderQuality::Low);
}

TEST(Furniture, TogglePanelHidesAndShowsSiblingsAndFlipsTheFlag) {
  App a;
  bool flag = true;
  auto s1 = make<Container>(), s2 = make<Container>();
  int opened = 0, closed = 0;
  // The flag goes in as a variable that togglePanel flips, so calling the same lambda twice makes
  // a full round. The counters only show that each callback ran once over the round, not which
  // half ran it.
  auto toggle = [&] { a.app->togglePanel(flag, {s1.get(), s2.get()}, [&] { ++opened; }, [&] { ++closed; }); };
  toggle();
  EXPECT_FALSE(flag);
  EXPECT_FALSE(s1->visible());
  EXPECT_FALSE(s2->visible());
  toggle();
  EXPECT_TRUE(flag);
  EXPECT_TRUE(s1->visible() && s2->visible());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
}

TEST(Furniture, PanelContentsReleaseEverythingOnceAndStopMotions) {
  App a;
  PanelContents panel;
  ContainerPtr picture = make<Container>();
  std::weak_ptr<Container> weak = picture;
  a.app->addChild(panel.keep(picture));
  int steps = 0;
  auto motion = std::make_unique<FrameHandler>(a.clock, [&] { ++steps; });
  motion->start();
  panel.keep(motion);
  auto timer = std::make_unique<Timer>(a.clock, 1000, 5);
  timer->start();
  panel.keep(timer);
  a.clock.advance(100);
  // Counted while the motion is still subscribed, so that releasing it must lower the number by
  // exactly one.
  size_t before = a.clock.frameSubscribers();
  panel.releaseAll();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(picture);
  EXPECT_FALSE(motion);
  EXPECT_FALSE(timer);
  EXPECT_EQ(a.clock.frameSubscribers(), before - 1);
  // At 100 ms the timer is far from its five runs of 1000 ms, so only the release can have stopped
  // it.
  EXPECT_EQ(a.clock.runningTimers(), 0u);
  int stepsThen = steps;
  a.clock.advance(5000);
  EXPECT_EQ(steps, stepsThen);
  panel.releaseAll();  // closing twice does nothing
  // Releasing a pointer that is already null must be harmless too.
  release(picture);
}

TEST(Furniture, NextButtonRunsItsBuilderAndShowsAHand) {
  App a;
  int built = 0;
  auto next = a.app->makeNextButton(16, 345, [&] { ++built; });
  // The click point comes from the button's box in the app's coordinates, so the test holds
  // whatever the button's size.
  Rect r = next->bounds(a.app.get());
  a.driver.click(r.x + r.width / 2, r.y + r.height / 2);
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(a.app->handCursorAt({r.x + r.width / 2, r.y + r.height / 2}));
}

TEST(Furniture, ClickTracerLogsThePointerPosition) {
  App a;
  std::vector<std::string> lines;
  // The capture writes into lines, so lines is declared first and outlives it.
  DiagnosticCapture capture([&](const std::string& l) { lines.push_back(l); });
  a.app->registerClickTracer();
  a.driver.click(12.5, 300);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "12.5 300");
}

TEST(Furniture, SharedFieldsHaveTheLessonFormats) {
  App a;
  a.app->init();
  ASSERT_TRUE(a.app->output && a.app->cin && a.app->cout);
  EXPECT_EQ(a.app->output->text(), "INTRODUCTION");
  const TextStyle& t = a.app->output->style();
  EXPECT_EQ(t.font, "san");
  EXPECT_EQ(t.size, 24);
  EXPECT_TRUE(t.bold && t.italic);
  const TextStyle& l = a.app->cin->style();
  EXPECT_EQ(l.font, "arial");
  EXPECT_EQ(l.size, 12);
  EXPECT_TRUE(l.bold);
  EXPECT_FALSE(l.italic);
  EXPECT_EQ(a.app->cin->x(), 191.6);
  EXPECT_EQ(a.app->cout->y(), 318.45);
}

namespace {
// Nothing drawn above the title or the meeting button covers them, and the
// title ends before the button.
void expectTopEdgeWhole(mobileapp& app) {
  for (const DisplayObject* top : {static_cast<DisplayObject*>(app.zclass.get()), static_cast<DisplayObject*>(app.output.get())}) {
    Rect box = top->bounds(&app);
    // The search starts one above the object, as later children are drawn over earlier ones. The
    // object must be a child of the app, or there is no index to read.
    for (size_t i = *app.indexOf(top) + 1; i < app.numChildren(); ++i) {
      const auto& above = app.childAt(i);
      auto* field = dynamic_cast<const TextField*>(above.get());
      bool drawsNothing = !above->visible() || (field && field->text().empty());
      // The title and the button are left out here because the last check compares them with each
      // other.
      if (!drawsNothing && above.get() != app.zclass.get() && above.get() != app.output.get()) {
        EXPECT_FALSE(above->bounds(&app).intersects(box)) << above->name;
      }
    }
  }
  EXPECT_LE(app.output->bounds(&app).right(), app.zclass->bounds(&app).x);
}
}  // namespace

TEST(Furniture, TheTitleAndTheMeetingButtonAreWholeOnEveryPage) {
  testing_lessons::Lessons t(testing_lessons::Page::Introduction);
  expectTopEdgeWhole(*t.app);
  t.reach(testing_lessons::Page::Heating);
  expectTopEdgeWhole(*t.app);
  for (const char* title : {"identification of gases in the laboratory", "indentifcation of cations and anions",
                            "comfirmation tests of some anions", "online video conference classroom"}) {
    t.app->setTitle(title);
    EXPECT_EQ(t.app->output->text(), title);
    expectTopEdgeWhole(*t.app);
    EXPECT_GT(t.app->output->scaleX(), 0.85);  // narrowed a little, still legible
  }
  t.app->setTitle("sample heating of same salts");
  // A short title after the long ones must return to full width, so the narrowing may not stick
  // from one title to the next.
  EXPECT_EQ(t.app->output->scaleX(), 1);
}
