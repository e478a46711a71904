// The window's controls read through the toolkit's accessibility interface,
// in process: names, roles, states, actions and what a screen reader hears.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lessons_fixture.h"
#include "platform/qt/accessibility_probe.h"
#include "platform/services/real_services.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using Items = std::vector<std::string>;

// "role name" of each child, in order; what was said lately (the
// notifications after them) left out.
Items rolesAndNames(StageWindow& w) {
  Items out;
  for (auto& c : accessibleChildren(w))
    if (c.role != "notification") out.push_back(c.role + " " + c.name);
  return out;
}

// What was said, in order: the texts of the notifications shown.
Items said(const AccessibilityEvents& events) {
  Items out;
  const std::string shown = "shown notification ";
  for (auto& l : events.lines())
    if (l.rfind(shown, 0) == 0) out.push_back(l.substr(shown.size()));
  return out;
}

bool has(const Items& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The application from its start screen, in a shown window.
struct AccessibleWindow : ::testing::Test {
  Clock clock;
  InertServices services;
  std::shared_ptr<mobileapp> app = std::make_shared<mobileapp>(
      clock, services.services(), Addresses{"https://d.test/", "https://m.test/", "https://c.test/"});
  Driver driver{*app};
  StageWindowHandle window{*app};
  StageWindow& w = window.window();

  // Into the introduction by keyboard alone: the enter button, then continue.
  void enterByKeyboard() {
    ASSERT_TRUE(accessibleAction(w, "Enter the lessons", "SetFocus"));
    driver.key(Key::Enter);
    ASSERT_EQ(services.monitors.size(), 1u);
    services.monitors[0]->report(true);
    ASSERT_TRUE(accessibleAction(w, "continue", "SetFocus"));
    driver.key(Key::Space);
    ASSERT_EQ(app->startState(), mobileapp::StartState::Introduction);
  }
};

}  // namespace

TEST_F(AccessibleWindow, StartScreenAndIntroductionControlsHaveTheirRolesAndNames) {
  EXPECT_EQ(accessibleWindow(w), "window saltlab");
  EXPECT_EQ(rolesAndNames(w),
            (Items{"graphic Qualitative Analysis of Salts: identify cations, anions and gases by simple laboratory tests",
                   "button Video meeting", "button online discussion of chemistry", "button Enter the lessons"}));
  for (auto& c : accessibleChildren(w)) {
    bool control = c.role == "button";
    EXPECT_EQ(c.focusable, control) << c.name;
    EXPECT_EQ(c.actions.empty(), !control) << c.name;
  }

  enterByKeyboard();
  EXPECT_EQ(rolesAndNames(w), (Items{"static text INTRODUCTION", "button Qualitative", "button Types of ions",
                                     "button identification of ions", "button solubility of salts in water",
                                     "button Effect of heart on salt", "button Video meeting"}));

  // The quiz: its groups are pictures, its ball of fire a draggable object.
  ASSERT_TRUE(accessibleAction(w, "Effect of heart on salt", "Press"));
  auto items = accessibleChildren(w);
  auto ball = std::find_if(items.begin(), items.end(), [](auto& c) { return c.name == "ball of fire"; });
  ASSERT_NE(ball, items.end());
  EXPECT_TRUE(ball->movable);
  EXPECT_TRUE(ball->focusable);
  EXPECT_NE(ball->description.find("Space picks it up"), std::string::npos);
  Items names = rolesAndNames(w);
  for (const char* g : {"carbonate salts", "nitrate salts", "chloride salts", "sulphate salts"})
    EXPECT_TRUE(has(names, std::string("graphic ") + g)) << g;

  // Picked up through its press action, it is told as carried.
  ASSERT_TRUE(accessibleAction(w, "ball of fire", "Press"));
  EXPECT_EQ(app->dragged(), app->fireball.get());
  items = accessibleChildren(w);
  ball = std::find_if(items.begin(), items.end(), [](auto& c) { return c.name == "ball of fire"; });
  ASSERT_NE(ball, items.end());
  EXPECT_TRUE(ball->pressed);
  driver.key(Key::Escape);
  EXPECT_EQ(app->dragged(), nullptr);
}

TEST_F(AccessibleWindow, ALessonWrittenAndRewrittenIsAnnouncedAsChangedText) {
  enterByKeyboard();
  AccessibilityEvents events(w);
  ASSERT_TRUE(accessibleAction(w, "Effect of heart on salt", "Press"));
  // Dropped onto the carbonates by keyboard: the lesson appears.
  ASSERT_TRUE(accessibleAction(w, "ball of fire", "SetFocus"));
  driver.key(Key::Space);
  driver.key(Key::Enter);
  for (int n = 0; n < 200 && app->fallmotion->running(); ++n) driver.frames(1);
  events.sync();
  std::string lesson = app->cin->text();
  ASSERT_NE(lesson.find("carbonates"), std::string::npos);
  EXPECT_TRUE(has(events.lines(), "text-inserted static text " + lesson + ": " + lesson));

  // Dropped again onto the nitrates: the same field, its text replaced.
  driver.key(Key::Space);
  for (int i = 0; i < 4; ++i) driver.key(Key::Right, true);
  driver.key(Key::Enter);
  for (int n = 0; n < 200 && app->fallmotion->running(); ++n) driver.frames(1);
  events.sync();
  std::string next = app->cin->text();
  ASSERT_NE(next.find("nitrates"), std::string::npos);
  EXPECT_TRUE(has(events.lines(), "text-updated static text " + next + ": " + next));

  // Closing the topic clears it: the text goes.
  ASSERT_TRUE(accessibleAction(w, "Effect of heart on salt", "Press"));
  events.sync();
  EXPECT_TRUE(has(events.lines(), "text-removed static text " + next + ": " + next));
}

TEST_F(AccessibleWindow, WhatAppearsInASpokenFieldAndWhatIsAnnouncedIsSaidOnceAsOneNotification) {
  enterByKeyboard();
  AccessibilityEvents events(w);
  // A topic opens: its lesson and its hint, in reading order, as one.
  ASSERT_TRUE(accessibleAction(w, "Qualitative", "Press"));
  events.sync();
  EXPECT_EQ(said(events), (Items{app->cin->text() + "\n" + app->cout->text()}));
  app->cout->setText(app->cout->text());  // written again, unchanged: nothing new
  events.sync();
  EXPECT_EQ(said(events).size(), 1u);
  ASSERT_TRUE(accessibleAction(w, "Qualitative", "Press"));  // closed: the texts go, unsaid
  events.sync();
  EXPECT_EQ(said(events).size(), 1u);

  // A keyboard carry: picked up, put back with Escape; picked up, put down
  // with what that writes.
  ASSERT_TRUE(accessibleAction(w, "Effect of heart on salt", "Press"));
  events.sync();
  size_t before = said(events).size();
  ASSERT_TRUE(accessibleAction(w, "ball of fire", "SetFocus"));
  driver.key(Key::Space);
  events.sync();
  driver.key(Key::Escape);
  events.sync();
  driver.key(Key::Space);
  events.sync();
  driver.key(Key::Enter);  // over the group it starts above: it falls onto it
  for (int n = 0; n < 200 && app->fallmotion->running(); ++n) driver.frames(1);
  events.sync();
  Items all = said(events), heard(all.begin() + static_cast<long>(before), all.end());
  ASSERT_EQ(heard.size(), 4u) << ::testing::PrintToString(heard);
  EXPECT_EQ(heard[0], "picked up ball of fire");
  EXPECT_EQ(heard[1], "put back ball of fire");
  EXPECT_EQ(heard[2], "picked up ball of fire");
  EXPECT_EQ(heard[3].rfind("put down ball of fire over the carbonate group.\n", 0), 0u) << heard[3];
  EXPECT_NE(heard[3].find(app->cin->text()), std::string::npos) << heard[3];
}

TEST_F(AccessibleWindow, TheShootersPlayingAreaIsACanvasThatTellsTheRuleAHitWrites) {
  enterByKeyboard();
  const std::string area = "shooter: arrows aim, Enter fires";
  auto find = [&](const std::string& name) {
    auto items = accessibleChildren(w);
    auto i = std::find_if(items.begin(), items.end(), [&](auto& c) { return c.name == name; });
    return i == items.end() ? std::optional<AccessibleItem>() : std::optional<AccessibleItem>(*i);
  };
  EXPECT_FALSE(find(area));
  ASSERT_TRUE(accessibleAction(w, "solubility of salts in water", "Press"));
  ASSERT_EQ(rolesAndNames(w).front(), "canvas " + area);
  auto canvas = find(area);
  EXPECT_TRUE(canvas->focusable);
  EXPECT_EQ(canvas->actions, (Items{"Press", "SetFocus"}));
  EXPECT_EQ(canvas->description, "the arrow keys move the pointer (Shift: further), Enter or Space clicks where it is");

  // Aimed under the chloride ball from the middle by keys, fired.
  AccessibilityEvents events(w);
  ASSERT_TRUE(accessibleAction(w, area, "SetFocus"));
  EXPECT_EQ(app->focus().focused(), app.get());
  for (int i = 0; i < 2; ++i) driver.key(Key::Left, true);
  for (int i = 0; i < 4; ++i) driver.key(Key::Left);
  driver.frames(1);
  driver.key(Key::Enter);
  for (int n = 0; n < 20 && app->stone; ++n) driver.frames(1);
  events.sync();
  std::string rule = app->cin->text();
  ASSERT_EQ(rule.rfind("all chlorides are soluble", 0), 0u) << rule;
  EXPECT_TRUE(has(events.lines(), "text-inserted static text " + rule + ": " + rule));
  // Said with what the aim is under, in one notification.
  const Items heard = said(events);
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const std::string& l) { return l.find(rule) != l.npos; }))
      << ::testing::PrintToString(heard);
  EXPECT_TRUE(has(events.lines(), "description-changed canvas " + area));
  EXPECT_EQ(find(area)->description, rule);  // the focused area tells it

  // Closed: the area goes, and is no stop any more.
  ASSERT_TRUE(accessibleAction(w, "solubility of salts in water", "Press"));
  events.sync();
  EXPECT_TRUE(has(events.lines(), "destroyed canvas " + area));
  EXPECT_FALSE(find(area));
}
