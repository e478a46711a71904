// One invariant over every row of the ion panels: each step names what it
// works on, each slot belongs to a panel and stands in its own place, and
// what a click shows is the panel's own equation.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/ion_panels.h"

using namespace saltlab;
using namespace saltlab::ions;

// Picture members are gathered per panel from its equations and extras, and that panel's slots are
// checked against them. The two name sets outlive the panel loop, so a motion or timer name
// repeated under another panel fails too.
TEST(IonRows, EverySlotAndStepNamesWhatItWorksOn) {
  std::set<std::string> motions, timerNames;
  for (const IonPanel& p : ionPanels()) {
    SCOPED_TRACE(p.caption);
    std::vector<ContainerPtr IonPage::*> pictures;
    for (const auto& e : p.equations) pictures.push_back(e.field);
    for (const auto& x : p.extras) pictures.push_back(x.field);
    auto own = [&](ContainerPtr IonPage::*f) {
      return std::find(pictures.begin(), pictures.end(), f) != pictures.end();
    };
    // Restarts at 1 for each panel and rises with every matching row, so table order counts: slots
    // listed 1, 3, 2 fail at the second row, where 3 meets 2.
    int next = 1;
    for (const IonSlot& s : ionSlots()) {
      if (s.panel != p.button) continue;
      SCOPED_TRACE(std::string("slot ") + std::to_string(s.slot));
      EXPECT_EQ(s.slot, next++) << "slots are numbered from the left, each once";
      EXPECT_TRUE(motions.insert(s.motion).second) << s.motion << " names one motion";
      EXPECT_TRUE(s.dropper && *s.dropper);
      for (auto f : s.shows) EXPECT_TRUE(own(f)) << "shows another panel's picture";
      for (auto f : s.hides) EXPECT_TRUE(own(f)) << "hides another panel's picture";
      // The flags below gather over both lists, so an Observe step may stand in either.
      std::vector<const std::vector<Step>*> lists{&s.arrival};
      if (s.timer) lists.push_back(&s.timer->completion);
      bool observes = false, starts = false;
      for (auto* list : lists) {
        for (const Step& st : *list) {
          observes |= st.act == Act::Observe;
          starts |= st.act == Act::StartTimer;
          const bool tints = st.act == Act::TintLiquid || st.act == Act::TintPrecipitate;
          // Hides the outer list of the same name; own() still searches that list, which it
          // captured by reference.
          const bool pictures = st.act == Act::Show || st.act == Act::Hide;
          const bool timed = st.act == Act::StartTimer || st.act == Act::StopTimer;
          EXPECT_TRUE(!tints || st.tint);
          EXPECT_TRUE(!pictures || own(st.object));
          EXPECT_TRUE(!timed || s.timer);
        }
      }
      EXPECT_EQ(observes, s.observation != nullptr) << "an observation is written exactly when it exists";
      EXPECT_EQ(starts, s.timer.has_value()) << "a timer is started by its landing";
      if (s.timer) {
        // Tick and complete names share one set, so a tick equal to any complete name fails.
        EXPECT_TRUE(timerNames.insert(s.timer->tick).second);
        EXPECT_TRUE(timerNames.insert(s.timer->complete).second);
        EXPECT_GE(s.timer->repeats, 5);
        EXPECT_LE(s.timer->repeats, 20);
        EXPECT_TRUE(s.timer->kind != TickKind::Tinting || s.timer->tint);
      }
    }
    // Three slots leave next at 4, hence the minus one.
    EXPECT_GE(next - 1, 2) << "two or three slots";
    EXPECT_LE(next - 1, 3);
  }
}
