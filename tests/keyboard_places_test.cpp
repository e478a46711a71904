// A pupil without a mouse: where a carried object or an aim is, told and
// shown as it changes; N / Shift+N to the places a drag names; timed steps
// that wait while the keyboard carries something.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "heating_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using Names = std::vector<std::string>;

// A pupil at one key a second: every key is followed by a second of time.
struct SlowPupil {
  Lessons& t;
  int keys = 0;
  bool key(Key k, bool shift = false) {
    bool used = t.driver.key(k, shift);
    ++keys;
    t.driver.advance(1000);
    return used;
  }
  std::string focused() const {
    DisplayObject* f = t.app->focus().focused();
    return f ? accessibleNameOf(*f) : "-";
  }
  // Tab (Shift+Tab) until `name` has focus, the shorter way round.
  void tabTo(const std::string& name) {
    auto order = t.app->focus().order();
    int here = -1, there = -1;
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i].object && accessibleNameOf(*order[i].object) == name) there = int(i);
      if (order[i].object && order[i].object == t.app->focus().focused()) here = int(i);
    }
    ASSERT_GE(there, 0) << "no " << name << " in the keyboard order";
    int n = int(order.size());
    int forward = here < 0 ? there + 1 : (there - here + n) % n;
    int back = here < 0 ? n - there : (here - there + n) % n;
    for (int i = 0; i < std::min(forward, back); ++i) key(Key::Tab, back < forward);
    ASSERT_EQ(focused(), name);
  }
  // Arrow keys (Shift for long steps) until the carried object's middle is
  // within a step of `to`.
  void arrowsTo(Point to) {
    for (int i = 0; i < 100; ++i) {
      Rect r = t.app->focus().carried()->bounds(t.app.get());
      double dx = to.x - (r.x + r.width / 2), dy = to.y - (r.y + r.height / 2);
      if (std::abs(dx) < 5 && std::abs(dy) < 5) return;
      bool across = std::abs(dx) >= std::abs(dy);
      double d = across ? dx : dy;
      key(across ? (d < 0 ? Key::Left : Key::Right) : (d < 0 ? Key::Up : Key::Down), std::abs(d) >= 25);
    }
  }
};

std::vector<std::string> heard(Lessons& t) {
  auto& a = t.app->announcements();
  return {a.begin(), a.end()};
}

bool saidLast(Lessons& t, const std::string& s) {
  auto& a = t.app->announcements();
  return !a.empty() && a.back() == s;
}

}  // namespace

TEST(KeyboardPace, AKeyboardPupilAtOneKeyASecondHeatsATubeWithBothStrips) {
 for (bool byArrows : {false, true}) {
  SCOPED_TRACE(byArrows ? "strips carried by arrows" : "strips carried by N");
  Bench t;
  mobileapp& a = t.a();
  SlowPupil pupil{t};
  pupil.tabTo("carbonate salt samples");
  pupil.key(Key::Enter);
  ASSERT_TRUE(a.testone);
  pupil.tabTo("zinc carbonate tube");
  int before = pupil.keys;
  pupil.key(Key::Space);
  pupil.key(Key::Next);  // straight onto the flame
  EXPECT_EQ(a.focus().label(), "over the flame");
  EXPECT_TRUE(saidLast(t, "over the flame"));
  pupil.key(Key::Space);
  EXPECT_EQ(pupil.keys - before, 3) << "tube to flame in three keys";
  ASSERT_TRUE(a.timer->running()) << "the heating started";
  for (const char* strip : {"red litmus paper", "blue litmus paper"}) {
    SCOPED_TRACE(strip);
    pupil.tabTo(strip);
    pupil.key(Key::Space);
    ASSERT_TRUE(a.focus().carried());
    if (byArrows) {
      // Well inside the plume, one strip beside the other.
      Rect gas = a.gasone->bounds(t.app.get());
      pupil.arrowsTo({gas.x + gas.width * (strip[0] == 'r' ? 0.35 : 0.65), gas.y + gas.height / 2});
    } else {
      pupil.key(Key::Next);
    }
    EXPECT_EQ(a.focus().label(), "in the gas of zinc carbonate");
    EXPECT_TRUE(saidLast(t, "in the gas of zinc carbonate"));
    pupil.key(Key::Space);
  }
  EXPECT_LT(a.timer->currentCount(), 10) << "the heating is still under way after " << pupil.keys << " keys";
  for (int i = 0; i < 15 && a.timer->running(); ++i) t.seconds(1);
  EXPECT_FALSE(a.timer->running());
  EXPECT_TRUE(tintedTo(*a.bluepaper, 0xFF0000)) << "blue litmus turned red";
  EXPECT_EQ(a.sendtext->text(), "is has no effect");  // the red strip's test came last: it was in the gas too
 }
}

TEST(KeyboardPace, AHeatingWaitsWhileTheKeyboardCarriesAndNeverForThePointer) {
  Bench t;
  mobileapp& a = t.a();
  t.open(&mobileapp::carbonatef);
  t.putOnFlame(&mobileapp::testone);
  ASSERT_TRUE(a.timer->running());
  t.seconds(3.5);
  EXPECT_EQ(a.timer->currentCount(), 3);
  // A pointer drag of a strip: the heating goes on meanwhile.
  Point from = t.patch(*a.redpaper);
  t.driver.press(from.x, from.y);
  t.seconds(1);
  EXPECT_EQ(a.timer->currentCount(), 4);
  t.driver.release(from.x, from.y);
  // A keyboard carry: the heating waits, however long, and goes on from the
  // half second it had left.
  a.focus().focus(a.redpaper.get());
  t.driver.key(Key::Space);
  ASSERT_TRUE(a.focus().carried());
  t.seconds(60);
  EXPECT_EQ(a.timer->currentCount(), 4);
  t.driver.key(Key::Escape);
  t.seconds(0.4);
  EXPECT_EQ(a.timer->currentCount(), 4);
  t.seconds(0.2);
  EXPECT_EQ(a.timer->currentCount(), 5);
  // A pointer release that ends a keyboard carry frees the heating too.
  t.driver.key(Key::Space);
  t.seconds(5);
  t.driver.release(from.x, from.y);
  t.seconds(1);
  EXPECT_EQ(a.timer->currentCount(), 6);
}

TEST(KeyboardPlaces, NextAndPreviousGoRoundThePlacesAndArrowsTellWhereTheObjectIs) {
  Bench t;
  mobileapp& a = t.a();
  t.open(&mobileapp::carbonatef);
  t.putOnFlame(&mobileapp::testone);
  t.moveTube(&mobileapp::testone, kAside);  // it heats on, its plume apart from the next one's
  t.putOnFlame(&mobileapp::testtwo);
  t.seconds(1.5);  // both plumes rise
  a.focus().focus(a.redpaper1.get());  // the pair the second tube showed
  t.driver.key(Key::Space);
  EXPECT_FALSE(a.focus().label());  // on the bench: over nothing
  t.driver.key(Key::Next);
  EXPECT_EQ(a.focus().label(), "in the gas of zinc carbonate");
  t.driver.key(Key::Next);
  EXPECT_EQ(a.focus().label(), "in the gas of copper(II) carbonate");
  t.driver.key(Key::Next);
  EXPECT_EQ(a.focus().label(), "in the gas of zinc carbonate");  // round again
  t.driver.key(Key::Next, true);
  EXPECT_EQ(a.focus().label(), "in the gas of copper(II) carbonate");
  // Arrow keys away: it is told once when it leaves.
  size_t told = a.announcements().size();
  for (int i = 0; i < 12; ++i) t.driver.key(Key::Down, true);
  EXPECT_FALSE(a.focus().label());
  EXPECT_EQ(a.announcements().size(), told + 1);
  EXPECT_TRUE(saidLast(t, "over nothing"));
  t.driver.key(Key::Escape);
  EXPECT_FALSE(a.focus().label());
}

TEST(KeyboardPlaces, TheBallOfFireFallsOnTheGroupNChoseAndTheShooterAimsUnderABall) {
  Intro t;
  t.tapTopic(&mobileapp::effect);
  t.app->focus().focus(t.app->fireball.get());
  t.driver.key(Key::Space);
  for (int i = 0; i < 3; ++i) t.driver.key(Key::Next);  // from the carbonates, where it starts
  EXPECT_EQ(t.app->focus().label(), "over the sulphate group");
  EXPECT_TRUE(saidLast(t, "over the sulphate group"));
  t.driver.key(Key::Space);
  for (int n = 0; n < 300 && t.app->fallmotion->running(); ++n) t.driver.frames(1);
  EXPECT_EQ(t.app->cin->text().rfind("Most sulphates", 0), 0u) << t.app->cin->text();
  t.tapTopic(&mobileapp::effect);

  t.tapTopic(&mobileapp::swater);
  t.app->focus().focus(t.app.get());
  // The aim starts in the middle, under the sulphates.
  t.driver.key(Key::Next);
  EXPECT_EQ(t.app->focus().label(), "under the carbonates ball");
  for (int i = 0; i < 3; ++i) t.driver.key(Key::Next, true);
  EXPECT_EQ(t.app->focus().label(), "under the nitrates ball");
  t.driver.key(Key::Next, true);
  EXPECT_EQ(t.app->focus().label(), "under the metal hydroxides ball");  // round the end
  t.driver.frames(1);
  t.driver.key(Key::Enter);
  for (int n = 0; n < 20 && t.app->stone; ++n) t.driver.frames(1);
  EXPECT_EQ(t.app->cin->text().rfind("all hydroxides", 0), 0u) << t.app->cin->text();
  EXPECT_EQ(heard(t), (Names{"picked up ball of fire", "over the nitrate group", "over the chloride group",
                             "over the sulphate group", "put down ball of fire over the sulphate group",
                             "under the carbonates ball", "under the sulphates ball", "under the chlorides ball",
                             "under the nitrates ball", "under the metal hydroxides ball"}));
}

// ---- focus follows the page ----

namespace {

std::string focusedName(Lessons& t) {
  DisplayObject* f = t.app->focus().focused();
  return f ? accessibleNameOf(*f) : "-";
}

}  // namespace

TEST(FocusFollowsThePage, ContinueAndEveryNextButtonLeaveFocusOnTheNewPagesFirstControl) {
  Lessons t(Page::Start);
  SlowPupil pupil{t};
  pupil.tabTo("Enter the lessons");
  pupil.key(Key::Enter);
  for (auto* m : t.services.monitors) m->report(true);
  pupil.tabTo("continue");
  pupil.key(Key::Enter);
  EXPECT_EQ(focusedName(t), "Qualitative");
  EXPECT_TRUE(t.app->focus().ring());
  // The introduction's next button shows once a topic has been opened and closed.
  pupil.key(Key::Tab);
  pupil.key(Key::Enter);
  pupil.key(Key::Enter);
  struct {
    ContainerPtr mobileapp::*next;
    const char* first;
  } pages[] = {{&mobileapp::gobutton, "carbonate salt samples"},
               {&mobileapp::gobuttontwo, "carbondioxide gas"},
               {&mobileapp::nextbuttonthree, "Magnesium ions"},
               {&mobileapp::nextbuttonfour, "chloride ion confirmation test"},
               {&mobileapp::nextvideobutton, "joining classroom"}};
  for (auto& p : pages) {
    SCOPED_TRACE(p.first);
    ASSERT_TRUE(t.app.get()->*p.next);
    t.app->focus().focus((t.app.get()->*p.next).get());
    pupil.key(Key::Enter);
    auto order = t.app->focus().order();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(t.app->focus().focused(), order.front().object);
    EXPECT_TRUE(t.app->focus().ring());
    EXPECT_NE(std::find_if(order.begin(), order.end(),
                           [&](auto& s) { return s.object && accessibleNameOf(*s.object) == p.first; }),
              order.end());
  }
  // Joining: the button answers no more, the ring leaves it.
  pupil.tabTo("joining classroom");
  pupil.key(Key::Enter);
  EXPECT_NE(focusedName(t), "joining classroom");
  for (int i = 0; i < 4; ++i) {
    pupil.key(Key::Tab);
    EXPECT_NE(focusedName(t), "joining classroom");
  }
}

TEST(FocusFollowsThePage, ATopicOpenedByKeyKeepsFocusAndTheNextTabGoesIntoItsPanel) {
  Intro t;
  t.app->focus().focus(t.app->identification.get());
  t.driver.key(Key::Enter);
  EXPECT_EQ(focusedName(t), "identification of ions");
  t.driver.key(Key::Tab);
  EXPECT_EQ(focusedName(t), "white solution");
  t.driver.key(Key::Tab, true);
  EXPECT_EQ(focusedName(t), "identification of ions");
  // The same order for a screen reader.
  std::vector<std::string> tab, tree;
  for (auto& s : t.app->focus().order()) tab.push_back(s.object ? accessibleNameOf(*s.object) : "native");
  for (auto& n : t.app->focus().nodes())
    if (n.role == AccessibleRole::Button || n.role == AccessibleRole::Draggable) tree.push_back(n.name);
  EXPECT_EQ(tab, tree);
  // Closed again: focus stays on the topic's button, the plain order again.
  t.driver.key(Key::Enter);
  EXPECT_EQ(focusedName(t), "identification of ions");
  t.driver.key(Key::Tab);
  EXPECT_EQ(focusedName(t), "solubility of salts in water");
}

TEST(FocusFollowsThePage, TheIonPageReadsEachColumnDownInOneOrderForTabAndTheTree) {
  Lessons t(Page::Ions);
  std::vector<std::string> tab, tree;
  for (auto& s : t.app->focus().order()) tab.push_back(s.object ? accessibleNameOf(*s.object) : "native");
  for (auto& n : t.app->focus().nodes())
    if (n.role == AccessibleRole::Button || n.role == AccessibleRole::Draggable) tree.push_back(n.name);
  EXPECT_EQ(tab, tree);
  auto at = [&](const std::string& name) { return std::find(tab.begin(), tab.end(), name) - tab.begin(); };
  EXPECT_EQ(at("copper(II)") - at("Magnesium ions"), 7) << "the cations one after another";
  EXPECT_EQ(at("sulphate ion"), at("copper(II)") + 1) << "then the anions";
  EXPECT_EQ(at("carbonate ion") - at("sulphate ion"), 3);
}
