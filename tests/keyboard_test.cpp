// Keyboard use of the pages: focus order as the page stands, activation that
// equals a click, and keyboard drags that equal pointer drags.
#include <gtest/gtest.h>

#include <vector>

#include "intro_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_intro;

namespace {

// The names of the focus stops, in order, as Tab visits them from nothing.
std::vector<std::string> tabOrder(Intro& t) {
  t.app->focus().clear();
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    t.driver.key(Key::Tab);
    DisplayObject* f = t.app->focus().focused();
    std::string n = f ? accessibleNameOf(*f) : "?";
    if (!names.empty() && n == names.front()) break;
    names.push_back(n);
  }
  return names;
}

}  // namespace

TEST(KeyboardFocus, Explore) {
  Intro t;
  for (auto& n : tabOrder(t)) std::printf("[%s]\n", n.c_str());
  std::printf("----\n");
  t.tapTopic(&mobileapp::identification);
  for (auto& n : tabOrder(t)) std::printf("[%s]\n", n.c_str());
}
