// The application on a headless stage for the benchmarks: started with a
// fixed random seed, the lessons entered from the start screen as a student
// enters them (so the start screen's pictures are gone, as in a pupil's
// window), then driven by taps and drags as a student makes them.
#pragma once

#include <iterator>
#include <memory>

#include "app/mobileapp.h"
#include "platform/random.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/toolkit.h"

namespace saltlab::benchmarks {

struct Lessons {
  Clock clock{24};
  InertServices services;
  std::shared_ptr<mobileapp> app;
  Driver driver;
  Lessons()
      : app((ensureToolkit(), std::make_shared<mobileapp>(clock, services.services(), Addresses::fromBuild()))),
        driver(*app) {
    setRandomSeed(5);
    enter();
  }
  // The enter button, the availability check answering, and the web
  // panel's continue button.
  void enter() {
    tapCentre(*app->lesson);
    for (auto* m : services.monitors) m->report(true);
    if (app->continued) tapCentre(*app->continued);
  }
  // Near a label button's top left, where its caption begins.
  void tap(const DisplayObject& b) {
    Rect r = b.bounds(app.get());
    driver.click(r.x + 4, r.y + 10);
  }
  void tapCentre(const DisplayObject& o) {
    Rect r = o.bounds(app.get());
    driver.click(r.x + r.width / 2, r.y + r.height / 2);
  }
  // The introduction's topic opened and closed (which brings its next
  // button), then the next buttons of the first `pages` pages pressed in
  // order: 2 reaches the gas page, 4 the confirmation page, 6 the practical test.
  void throughPages(int pages) {
    static constexpr ContainerPtr mobileapp::* kNext[] = {
        &mobileapp::gobutton,        &mobileapp::gobuttontwo,     &mobileapp::nextbuttonthree,
        &mobileapp::nextbuttonfour,  &mobileapp::nextvideobutton, &mobileapp::nextpracticalbutton};
    tap(*app->types);
    tap(*app->types);
    for (int i = 0; i < pages && i < static_cast<int>(std::size(kNext)); ++i) tapCentre(*(app.get()->*kNext[i]));
  }
  // Drags an object by its centre to `to`.
  void carry(const DisplayObject& o, Point to) {
    Rect r = o.bounds(app.get());
    driver.drag(r.x + r.width / 2, r.y + r.height / 2, to.x, to.y);
  }
};

}  // namespace saltlab::benchmarks
