// The lesson core on the toolkit-free backend: a frame of each page asks the
// backend's canvas to draw its outlines, and a second frame of the page as
// it stands reuses every picture (the recording backend counts the calls).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/testing/test_backend.h"
#include "tests/lessons_fixture.h"

namespace saltlab {
namespace {
using namespace testing_lessons;

TEST(CoreBackend, AFrameOfEachPagePaintsThroughTheCanvasOnceOnly) {
  for (Page page : {Page::Start, Page::Introduction, Page::Heating, Page::Gases, Page::Ions, Page::Confirmation}) {
    Lessons t(page);
    auto outlines = [] {
      const auto& calls = recordedPaintCalls();
      return std::count(calls.begin(), calls.end(), "fill") + std::count(calls.begin(), calls.end(), "stroke");
    };
    recordedPaintCalls().clear();
    t.driver.render(2.5);
    EXPECT_GT(outlines(), 0) << "page " << int(page);
    recordedPaintCalls().clear();
    t.driver.render(2.5);
    EXPECT_EQ(outlines(), 0) << "page " << int(page);
  }
}

}  // namespace
}  // namespace saltlab
