// A built introduction page driven headless, with the places to click.
#pragma once

#include <memory>
#include <string>

#include "app/mobileapp.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/random.h"

namespace saltlab::testing_intro {

// Lines of a lesson; a final line break ends the last line, it adds none.
inline int lessonLines(const std::string& text) {
  if (text.empty()) return 0;
  int n = 1;
  for (size_t i = 0; i + 1 < text.size(); ++i) n += text[i] == '\n';
  return n;
}

struct Intro {
  Clock clock;
  InertServices services;
  std::shared_ptr<mobileapp> app;
  Driver driver;
  Intro()
      : app(std::make_shared<mobileapp>(clock, services.services(),
                                        Addresses{"https://d.test/", "https://m.test/", "https://c.test/"})),
        driver(*app) {
    setRandomSeed(7);
    app->init();
  }
  // Clicks the middle of the left end of a button (its box is 20 high).
  void tap(const DisplayObject& b) {
    Rect r = b.bounds(app.get());
    driver.click(r.x + 4, r.y + 10);
  }
  void tapTopic(std::shared_ptr<videobutton> mobileapp::*button) { tap(*(app.get()->*button)); }
  // A click on empty board, far from every control.
  void clickBoard() { driver.click(560, 380); }
};

}  // namespace saltlab::testing_intro
