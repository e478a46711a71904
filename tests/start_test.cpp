// The start screen with stand-in services: the enter button, the offline
// message, entering the lessons, the web panel's navigation rules and the
// two link buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/mobileapp.h"
#include "platform/diagnostics.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"

using namespace saltlab;

namespace {

const Addresses kAddresses{"https://talk.example.test/chem/", "https://meet.example.test/j/42?pwd=x",
                           "https://talk.example.test/"};

// The clock and the fakes are declared before the app and so outlive it; the driver comes last
// because it acts on the app. Keep this order when adding members.
struct StartFixture : ::testing::Test {
  Clock clock{24};
  InertServices fakes;
  std::unique_ptr<mobileapp> app;
  std::unique_ptr<Driver> driver;

  void SetUp() override { make(); }
  // Builds the app from the fakes as they stand now, then a driver for that app. A test that
  // changes the fakes calls it again, so that a new app starts with them.
  void make() {
    app = std::make_unique<mobileapp>(clock, fakes.services(), kAddresses);
    driver = std::make_unique<Driver>(*app);
  }
  // Bounds are asked for in the app's own coordinates, the ones the driver's clicks and targetAt()
  // use, so a nested object also gives a usable point.
  Point centre(const DisplayObject& o) {
    Rect r = o.bounds(app.get());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void clickOn(const DisplayObject& o) {
    Point p = centre(o);
    driver->click(p.x, p.y);
  }
  // Finds what a click at the centre would hit and climbs its parents, since the hit may be a part
  // inside the button. It gives false when something else lies on top there.
  bool reachable(const DisplayObject& o) {
    DisplayObject* t = app->targetAt(centre(o));
    for (; t; t = t->parent())
      if (t == &o) return true;
    return false;
  }
  // Call it only after the enter button was clicked, as the monitor is made then. It also fails
  // the test if a second monitor was ever made.
  ScriptedMonitor& monitor() {
    EXPECT_EQ(fakes.monitors.size(), 1u);
    return *fakes.monitors.back();
  }
  // Leaves the app in the WebPanel state: the click makes the monitor, and the report opens the
  // lessons.
  void enter() {
    clickOn(*app->lesson);
    monitor().report(true);
  }
  // Worked out at each call from app->local, which is set on entering, so call it after enter().
  std::string localUrl() { return fakes.files.urlOf(app->local); }
  // Counts by identity, so an object added twice gives 2 and one that was removed gives 0.
  size_t countChild(const DisplayObject* o) {
    return std::count_if(app->children().begin(), app->children().end(),
                         [o](const ObjectPtr& c) { return c.get() == o; });
  }
};

TEST_F(StartFixture, ConstructionShowsOnlyTheStartScreen) {
  EXPECT_EQ(app->startState(), mobileapp::StartState::Start);
  ASSERT_EQ(app->numChildren(), 4u);
  EXPECT_EQ(app->children()[0], app->showstart);
  EXPECT_EQ(app->children()[1], app->lesson);
  EXPECT_EQ(app->children()[2], app->onlineclassroom);
  EXPECT_EQ(app->children()[3], app->zclass);
  EXPECT_EQ(app->quality(), RenderQuality::Low);
  EXPECT_EQ((Point{app->lesson->x(), app->lesson->y()}), (Point{167, 343}));
  EXPECT_EQ((Point{app->onlineclassroom->x(), app->onlineclassroom->y()}), (Point{243, 36}));
  EXPECT_EQ((Point{app->zclass->x(), app->zclass->y()}), (Point{400, 2}));
  EXPECT_FALSE(app->output);
  // The connection is checked only after the click, so no monitor may exist yet.
  EXPECT_TRUE(fakes.monitors.empty());
}

TEST_F(StartFixture, EnterButtonWorksOnce) {
  // Taken before the click, because app->lesson is null afterwards and the later clicks need the
  // same spot.
  Point p = centre(*app->lesson);
  driver->click(p.x, p.y);
  EXPECT_FALSE(app->lesson);
  ASSERT_EQ(fakes.monitors.size(), 1u);
  EXPECT_TRUE(fakes.monitors[0]->running());
  EXPECT_EQ(app->startState(), mobileapp::StartState::Checking);
  driver->click(p.x, p.y);
  driver->click(p.x, p.y);
  EXPECT_EQ(fakes.monitors.size(), 1u);
  // Four children at the start, less the enter button.
  EXPECT_EQ(app->numChildren(), 3u);
  EXPECT_TRUE(fakes.browser.opened.empty());
}

TEST_F(StartFixture, OfflineMessageShownOnceHoweverManyReports) {
  clickOn(*app->lesson);
  // One report makes the message; the other four must neither add a second nor change the state.
  for (int i = 0; i < 5; ++i) monitor().report(false);
  ASSERT_TRUE(app->timeroutput);
  EXPECT_EQ(app->startState(), mobileapp::StartState::Offline);
  EXPECT_EQ(app->numChildren(), 4u);  // background, two link buttons, message
  EXPECT_EQ(countChild(app->timeroutput.get()), 1u);
  const TextField& m = *app->timeroutput;
  EXPECT_EQ(m.text(),
            "you need internet connection \n  in order to view the content\nfrom the server loaded into the app");
  EXPECT_EQ(m.numLines(), 3);
  EXPECT_EQ((Point{m.x(), m.y()}), (Point{60, 317}));
  EXPECT_TRUE(m.background());
  EXPECT_EQ(m.autoSize(), AutoSize::Left);
  EXPECT_EQ(m.style().size, 18);
  EXPECT_EQ(m.style().color, 0x0000FFu);
  EXPECT_TRUE(m.style().bold);
  EXPECT_TRUE(m.style().italic);
  EXPECT_EQ(m.style().font, "_san");
  EXPECT_TRUE(app->showstart);
  EXPECT_TRUE(fakes.panels.empty());
  EXPECT_FALSE(app->output);
}

TEST_F(StartFixture, OfflineThenOnlineEntersWithoutAClick) {
  clickOn(*app->lesson);
  monitor().report(false);
  // Held here so that the checks below can tell the same object from a new one with the same text.
  auto message = app->timeroutput;
  monitor().report(true);

  EXPECT_EQ(app->startState(), mobileapp::StartState::WebPanel);
  EXPECT_FALSE(app->showstart);
  ASSERT_TRUE(app->output);
  EXPECT_EQ(app->output->text(), "INTRODUCTION");
  ASSERT_EQ(fakes.panels.size(), 1u);
  InertWebPanel& panel = *fakes.panels[0];
  EXPECT_EQ(panel.viewport, (Rect{20, 20, 320, 50}));
  ASSERT_FALSE(app->local.empty());
  ASSERT_EQ(fakes.files.copies.size(), 1u);
  // The panel shows a copy: practical.html is copied to app->local, and the address loaded is that
  // of the copy.
  EXPECT_EQ(fakes.files.copies[0].first, fakes.files.resolve("practical.html"));
  EXPECT_EQ(fakes.files.copies[0].second, app->local);
  EXPECT_EQ(panel.loads, std::vector<std::string>{localUrl()});
  ASSERT_TRUE(app->continued);
  EXPECT_EQ((Point{app->continued->x(), app->continued->y()}), (Point{94, 350}));
  EXPECT_EQ(app->children().back(), app->continued);  // above the introduction page
  // The message stays in the tree, beneath what the introduction added.
  ASSERT_EQ(app->timeroutput, message);
  EXPECT_EQ(countChild(message.get()), 1u);
  EXPECT_LT(std::find(app->children().begin(), app->children().end(), message) - app->children().begin(),
            std::find(app->children().begin(), app->children().end(), app->output) - app->children().begin());
}

TEST_F(StartFixture, ReportsAfterEnteringChangeNothing) {
  enter();
  // Compared by pointer and order, so even a child replaced by an identical one would show.
  std::vector<ObjectPtr> before = app->children();
  // The mix matters: a false must not bring up the offline message, and a true must not open a
  // second panel.
  for (bool available : {false, true, false, false, true}) monitor().report(available);
  EXPECT_EQ(app->children(), before);
  EXPECT_FALSE(app->timeroutput);
  EXPECT_EQ(fakes.panels.size(), 1u);
  EXPECT_EQ(fakes.panels[0]->loads.size(), 1u);
  EXPECT_TRUE(fakes.monitors[0]->running());  // never stopped
}

TEST_F(StartFixture, LinksInThePageGoToTheBrowserAndThePanelKeepsTheLocalPage) {
  enter();
  InertWebPanel& panel = *fakes.panels[0];
  // The panel's own first load reports the local page: nothing happens.
  panel.onLocationChanged(localUrl());
  EXPECT_TRUE(fakes.browser.opened.empty());
  EXPECT_EQ(panel.loads.size(), 1u);

  LocationChange click{"https://www.hse.gov.uk/coshh/"};
  panel.onLocationChanging(click);
  // The app answers through the object it was handed: setting cancelled keeps the panel where it
  // is while the address goes to the browser.
  EXPECT_TRUE(click.cancelled);
  EXPECT_EQ(fakes.browser.opened, std::vector<std::string>{"https://www.hse.gov.uk/coshh/"});

  // A navigation that got through anyway is sent out and the page reloaded.
  panel.onLocationChanged("https://en.wikipedia.org/wiki/Laboratory_safety");
  EXPECT_EQ(fakes.browser.opened.back(), "https://en.wikipedia.org/wiki/Laboratory_safety");
  // The first entry is the load made on entering, the second the reload.
  EXPECT_EQ(panel.loads, (std::vector<std::string>{localUrl(), localUrl()}));
}

TEST_F(StartFixture, ViewErrorsGoToTheDiagnosticLogOnly) {
  enter();
  std::vector<std::string> lines;
  // Set up after enter(), so lines logged while entering are not counted.
  DiagnosticCapture capture([&](const std::string& l) { lines.push_back(l); });
  std::vector<ObjectPtr> before = app->children();
  fakes.panels[0]->onError("web panel: loading failed");
  EXPECT_EQ(lines, std::vector<std::string>{"web panel: loading failed"});
  EXPECT_EQ(app->children(), before);
}

TEST_F(StartFixture, ContinueRemovesOnlyItselfAndThePanel) {
  enter();
  std::vector<ObjectPtr> before = app->children();
  // Keeps the button alive past the click, when the app drops its own pointer; the filter below
  // compares against it.
  auto button = app->continued;
  clickOn(*button);
  std::vector<ObjectPtr> expected;
  std::copy_if(before.begin(), before.end(), std::back_inserter(expected),
               [&](const ObjectPtr& c) { return c != button; });
  // The panel is not a child of the stage, so the button alone is missing from the list.
  EXPECT_EQ(app->children(), expected);
  EXPECT_FALSE(app->continued);
  EXPECT_FALSE(app->view);
  EXPECT_EQ(app->startState(), mobileapp::StartState::Introduction);
  EXPECT_TRUE(app->output && app->cin && app->cout);
}

TEST_F(StartFixture, ContinueDisposesThePanelBeforeDroppingIt) {
  struct Record {
    bool disposed = false, disposedBeforeDrop = false, dropped = false;
  };
  // Shared with the panel, so what its destructor notes can still be read once the panel is gone.
  auto record = std::make_shared<Record>();
  struct WatchedPanel : InertWebPanel {
    std::shared_ptr<Record> r;
    void dispose() override { r->disposed = true; }
    ~WatchedPanel() override {
      // Copied at the moment of destruction, so it is true only if dispose() came first.
      r->disposedBeforeDrop = r->disposed;
      r->dropped = true;
    }
  };
  Services s = fakes.services();
  s.makeWebPanel = [record] {
    auto p = std::make_unique<WatchedPanel>();
    p->r = record;
    return p;
  };
  // Built anew because the app takes its services when constructed; the one from SetUp() has the
  // plain panel.
  app = std::make_unique<mobileapp>(clock, s, kAddresses);
  driver = std::make_unique<Driver>(*app);
  enter();
  // Entering alone must keep the panel, or the check after the click would prove nothing.
  EXPECT_FALSE(record->dropped);
  clickOn(*app->continued);
  EXPECT_TRUE(record->dropped);
  EXPECT_TRUE(record->disposedBeforeDrop);
}

// A page whose copy cannot be made leaves the panel empty; the lessons open
// and the continue button still closes the panel.
TEST_F(StartFixture, UnusableLocalPageSkipsLoadingThePanel) {
  for (int failure = 0; failure < 2; ++failure) {
    SCOPED_TRACE(failure == 0 ? "no temporary file" : "copy fails");
    // Fresh fakes clear the panels counted in the round before; the flags must be set before
    // make() and enter(), as the copy is made on entering.
    fakes = InertServices{};
    fakes.files.failTemporary = failure == 0;
    fakes.files.failCopy = failure == 1;
    make();
    enter();
    ASSERT_EQ(fakes.panels.size(), 1u);
    EXPECT_TRUE(fakes.panels[0]->loads.empty());
    // Stays empty in both rounds, so no path is left that names a page which was never written.
    EXPECT_TRUE(app->local.empty());
    EXPECT_EQ(app->startState(), mobileapp::StartState::WebPanel);
    EXPECT_TRUE(app->output);
    ASSERT_TRUE(app->continued);
    clickOn(*app->continued);
    EXPECT_FALSE(app->view);
    EXPECT_EQ(app->startState(), mobileapp::StartState::Introduction);
  }
}

TEST_F(StartFixture, WithoutAWebEngineTheLessonsStillOpen) {
  fakes = InertServices{};
  Services s = fakes.services();
  // A null panel stands for a system with no web engine; the app must enter and continue without
  // one.
  s.makeWebPanel = [] { return std::unique_ptr<WebPanel>(); };
  app = std::make_unique<mobileapp>(clock, s, kAddresses);
  driver = std::make_unique<Driver>(*app);
  enter();
  EXPECT_FALSE(app->view);
  EXPECT_TRUE(app->output);
  ASSERT_TRUE(app->continued);
  clickOn(*app->continued);
  EXPECT_FALSE(app->continued);
  EXPECT_EQ(app->startState(), mobileapp::StartState::Introduction);
}

// In every state of the start screen each link button that can be reached
// opens exactly its own address; the meeting button can always be reached,
// the discussion button before the lessons open.
TEST_F(StartFixture, LinkButtonsOpenTheirAddressesWhereverReachable) {
  struct Step {
    const char* state;
    std::function<void(StartFixture&)> reach;
    // False only drops the demand: once the lessons are open the button may be covered, and the
    // loop then checks whichever case it finds.
    bool discussionMustBeReachable;
  };
  // Each step starts from the state the one before left, so the rows can't be reordered: offline
  // needs the monitor made by checking, and introduction needs the continue button made by the web
  // panel.
  std::vector<Step> steps = {
      {"start", [](StartFixture&) {}, true},
      {"checking", [](StartFixture& f) { f.clickOn(*f.app->lesson); }, true},
      {"offline", [](StartFixture& f) { f.monitor().report(false); }, true},
      {"web panel", [](StartFixture& f) { f.monitor().report(true); }, false},
      {"introduction", [](StartFixture& f) { f.clickOn(*f.app->continued); }, false},
  };
  for (auto& step : steps) {
    SCOPED_TRACE(step.state);
    step.reach(*this);
    ASSERT_TRUE(reachable(*app->zclass));
    // Cleared before each click, so the list holds what this one click opened.
    fakes.browser.opened.clear();
    clickOn(*app->zclass);
    EXPECT_EQ(fakes.browser.opened, std::vector<std::string>{kAddresses.meeting});

    // Asked before the click, since the click itself could change what lies on top.
    bool canReach = reachable(*app->onlineclassroom);
    if (step.discussionMustBeReachable) {
      EXPECT_TRUE(canReach);
    }
    fakes.browser.opened.clear();
    clickOn(*app->onlineclassroom);
    if (canReach)
      EXPECT_EQ(fakes.browser.opened, std::vector<std::string>{kAddresses.discussion});
    else
      EXPECT_TRUE(fakes.browser.opened.empty());
  }
}


// ---- a build that names no address ----

// The names of the stage's children, bottom to top.
std::vector<std::string> childNames(const mobileapp& a) {
  std::vector<std::string> names;
  for (auto& c : a.children()) names.push_back(c->name);
  return names;
}

TEST(StartWithoutAddresses, EnterOpensTheLessonsAsAFirstAvailableReportWould) {
  Clock clock{24};
  // Separate services, so the monitors and panels of the two apps are counted apart.
  InertServices gated, open;
  mobileapp withCheck(clock, gated.services(), kAddresses);
  mobileapp without(clock, open.services(), Addresses{});
  Driver(withCheck).click(withCheck.lesson->x() + 10, withCheck.lesson->y() + 10);
  ASSERT_EQ(gated.monitors.size(), 1u);
  gated.monitors[0]->report(true);
  Driver(without).click(without.lesson->x() + 10, without.lesson->y() + 10);

  EXPECT_TRUE(open.monitors.empty()) << "nothing to check";
  EXPECT_EQ(without.startState(), mobileapp::StartState::WebPanel);
  // Names are compared because the two apps hold different objects; equal lists mean the same
  // children in the same order.
  EXPECT_EQ(childNames(without), childNames(withCheck));
  ASSERT_EQ(open.panels.size(), 1u);
  EXPECT_EQ(open.panels[0]->viewport, gated.panels[0]->viewport);
  EXPECT_EQ(open.panels[0]->loads.size(), 1u);
  EXPECT_FALSE(without.lesson);
  EXPECT_FALSE(without.showstart);
  EXPECT_FALSE(without.timeroutput);

  ASSERT_TRUE(without.continued);
  Rect r = without.continued->bounds(&without);
  Driver(without).click(r.x + r.width / 2, r.y + r.height / 2);
  EXPECT_EQ(without.startState(), mobileapp::StartState::Introduction);
  ASSERT_TRUE(without.output);
  EXPECT_EQ(without.output->text(), "INTRODUCTION");
}

// Only the check address is set, so entering still goes through a monitor while both link buttons
// have nowhere to go. SetUp() builds the app itself because make() would give it every address.
struct NoLinkAddress : StartFixture {
  void SetUp() override {
    app = std::make_unique<mobileapp>(clock, fakes.services(), Addresses{.check = kAddresses.check});
    driver = std::make_unique<Driver>(*app);
  }
  // The note is up, on top, where the offline message goes.
  void expectNote() {
    ASSERT_TRUE(app->noaddress);
    EXPECT_EQ(app->children().back(), app->noaddress);
    EXPECT_EQ((Point{app->noaddress->x(), app->noaddress->y()}), (Point{60, 317}));
    EXPECT_NE(app->noaddress->text().find("no web address was set"), std::string::npos);
  }
};

TEST_F(NoLinkAddress, EachButtonSaysSoInsteadOfOpeningAndStaysUsable) {
  // The second round starts after the note has gone by itself, and shows that it can come back.
  for (int round = 0; round < 2; ++round) {
    for (DisplayObject* button : std::vector<DisplayObject*>{app->zclass.get(), app->onlineclassroom.get()}) {
      size_t spoken = app->announcements().size();
      clickOn(*button);
      expectNote();
      // Each press is announced once, even when the note is already up from the other button.
      EXPECT_EQ(app->announcements().size(), spoken + 1);
      EXPECT_TRUE(fakes.browser.opened.empty());
      EXPECT_TRUE(reachable(*button));
    }
    // A press restarts its time; then it goes by itself.
    clock.advance(4000);
    // Pressed 4000 after the last press. At 8000 the note is still up, only 4000 since this press;
    // 1100 more makes 5100, and it is gone. Without the restart it would have gone before 8000.
    clickOn(*app->zclass);
    clock.advance(4000);
    expectNote();
    clock.advance(1100);
    EXPECT_FALSE(app->noaddress);
    EXPECT_EQ(app->numChildren(), 4u);
  }
  EXPECT_EQ(app->startState(), mobileapp::StartState::Start);
}

TEST_F(NoLinkAddress, TakesTheOfflineMessagesPlaceForAWhileAndGivesItBack) {
  clickOn(*app->lesson);
  monitor().report(false);
  ASSERT_TRUE(app->timeroutput);
  clickOn(*app->onlineclassroom);
  expectNote();
  // The offline message is hidden, not removed, so it can be shown again when the note goes.
  EXPECT_FALSE(app->timeroutput->visible());
  clock.advance(6000);
  EXPECT_FALSE(app->noaddress);
  EXPECT_TRUE(app->timeroutput->visible());
  EXPECT_EQ(app->startState(), mobileapp::StartState::Offline);

  // The offline message arriving while the note is up takes its place.
  NoLinkAddress::SetUp();
  // Drops the first app's monitor, since monitor() expects exactly one.
  fakes.monitors.clear();
  clickOn(*app->zclass);
  clickOn(*app->lesson);
  monitor().report(false);
  // The note goes at once here, with no time passed on the clock.
  EXPECT_FALSE(app->noaddress);
  ASSERT_TRUE(app->timeroutput);
  EXPECT_TRUE(app->timeroutput->visible());
}

TEST_F(NoLinkAddress, OnALessonPageTooTheMeetingButtonSaysSo) {
  clickOn(*app->lesson);
  monitor().report(true);
  clickOn(*app->continued);
  // Pressed after the panel is closed, with the introduction on the stage: the button must still
  // be reachable and the note must lie above the lesson.
  clickOn(*app->zclass);
  expectNote();
  EXPECT_TRUE(fakes.browser.opened.empty());
  clock.advance(6000);
  EXPECT_FALSE(app->noaddress);
}

}  // namespace
