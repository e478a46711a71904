// The practical test's apparatus: a tube with a dropper over it, in which
// a solution test is made drop by drop (the confirmation page's tube and
// dropper, the ion page's reagents), and the heating bench (the heating
// page's burner, flame, tube and litmus strips). Each writes its result
// through `record`, which the page (app/practical.cpp) keeps in its table.
#pragma once

#include <string>
#include <vector>

#include "app/mobileapp.h"
#include "app/practical_rows.h"
#include "platform/geometry.h"

namespace saltlab::practical {

// What a panel is.
enum class Kind { Water, Heat, Reagent, Table, Conclusion };

// A button of a test panel: its caption and the test a press makes.
struct Action {
  const char* caption;
  Test test;
};

struct TestPanel {
  std::shared_ptr<videobutton> PracticalPage::*button;
  const char* caption;
  const char* handler;
  Kind kind;
  std::vector<Action> actions = {};
  bool needsSolution = false;  // an insoluble salt is dissolved first
  const char* instruction = "";
};

// Opens the panel's apparatus; what it makes is kept in `practicalpanelparts`.
void openSolutionPanel(mobileapp& app, const TestPanel& p);
void openHeatingPanel(mobileapp& app, const TestPanel& p);

// Defined by the page: the unknown's name ("salt K"); `text` broken into
// lines of at most `columns` characters, the later ones after `indent`;
// the result of test `t` written into `confirm` at `at`, spoken, and put
// into the table (a test made again replaces its row).
std::string saltName(const mobileapp& app);
std::string wrap(const std::string& text, size_t columns, const std::string& indent = "");
void record(mobileapp& app, Test t, Point at, int columns);

}  // namespace saltlab::practical
