// The lessons driven headless from any page: a stage built on inert
// services, brought to a page through the next buttons a student clicks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/mobileapp.h"
#include "platform/random.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"

namespace saltlab::testing_lessons {

// Lines of a lesson; a final line break ends the last line, it adds none.
inline int lessonLines(const std::string& text) {
  if (text.empty()) return 0;
  int n = 1;
  for (size_t i = 0; i + 1 < text.size(); ++i) n += text[i] == '\n';
  return n;
}

// The pages in the order a student reaches them.
enum class Page { Start, Introduction, Heating, Gases, Ions, Confirmation, Classroom, Practical };

struct Lessons {
  Clock clock;
  InertServices services;
  std::shared_ptr<mobileapp> app;
  Driver driver;

  explicit Lessons(Page page = Page::Introduction)
      : app(std::make_shared<mobileapp>(clock, services.services(),
                                        Addresses{"https://d.test/", "https://m.test/", "https://c.test/"})),
        driver(*app) {
    setRandomSeed(7);
    reach(page);
  }

  // Clicks the middle of the left end of a button (its box is 20 high).
  void tap(const DisplayObject& b) {
    Rect r = b.bounds(app.get());
    driver.click(r.x + 4, r.y + 10);
  }
  void tapTopic(std::shared_ptr<videobutton> mobileapp::*button) { tap(*(app.get()->*button)); }
  // Clicks the middle of an object's box.
  void tapCentre(const DisplayObject& o) {
    Rect r = o.bounds(app.get());
    driver.click(r.x + r.width / 2, r.y + r.height / 2);
  }
  // A click on empty board, far from every control.
  void clickBoard() { driver.click(560, 380); }

  // Goes on from the current page to `page` as a student would.
  void reach(Page page) {
    while (at_ < page) {
      next();
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  Page page() const { return at_; }

 private:
  // One step along the pages: the next button of the page shown.
  void next() {
    switch (at_) {
      case Page::Start:
        // The enter button, the monitor finding the address, the continue button.
        ASSERT_TRUE(app->lesson);
        tapCentre(*app->lesson);
        ASSERT_FALSE(services.monitors.empty());
        services.monitors.back()->report(true);
        ASSERT_TRUE(app->continued) << "the lessons did not open";
        tapCentre(*app->continued);
        break;
      case Page::Introduction:
        // The next button shows once a topic has been opened and closed.
        tapTopic(&mobileapp::types);
        tapTopic(&mobileapp::types);
        clickNext(app->gobutton);
        break;
      case Page::Heating: clickNext(app->gobuttontwo); break;
      case Page::Gases: clickNext(app->nextbuttonthree); break;
      case Page::Ions: clickNext(app->nextbuttonfour); break;
      case Page::Confirmation: clickNext(app->nextvideobutton); break;
      case Page::Classroom: clickNext(app->nextpracticalbutton); break;
      case Page::Practical: FAIL() << "the practical test is the last page"; return;
    }
    at_ = static_cast<Page>(static_cast<int>(at_) + 1);
  }
  void clickNext(const ContainerPtr& button) {
    ASSERT_TRUE(button) << "this page has no next button yet";
    ASSERT_TRUE(button->visible()) << "the next button is hidden";
    tapCentre(*button);
  }
  Page at_ = Page::Start;
};

// The introduction-only tests read better with this name.
using Intro = Lessons;

}  // namespace saltlab::testing_lessons
