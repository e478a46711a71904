// The ion page: its buttons and board, the twelve panels with their drops,
// timed changes, equations and observations, as a pupil meets them.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ion_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = IonPage;
using Eq = ContainerPtr IonPage::*;

// Every equation field of the page by name, for "exactly these show".
const std::vector<std::pair<Eq, const char*>> kAllEquations = {
    {&A::mgco, "mgco"},           {&A::mgion, "mgion"},
    {&A::caion, "caion"},         {&A::alion, "alion"},
    {&A::alionc, "alionc"},       {&A::zeq, "zeq"},
    {&A::zcq, "zcq"},             {&A::znamine, "znamine"},
    {&A::ironiieqn, "ironiieqn"}, {&A::ironoxidationeqn, "ironoxidationeqn"},
    {&A::Ironiiieqn, "Ironiiieqn"}, {&A::pbeqn, "pbeqn"},
    {&A::pbcq, "pbcq"},           {&A::cueqn, "cueqn"},
    {&A::coppercarbonateeqn, "coppercarbonateeqn"}, {&A::coppera, "coppera"},
    {&A::leadsulphat, "leadsulphat"}, {&A::bariumsulphate, "bariumsulphate"},
    {&A::lcppt, "lcppt"},         {&A::ppt, "ppt"}};

// The fields are compared as member pointers, so no page object is needed. A field missing from
// the table gives "?", which `shownEquations` cannot return, and so the comparison fails instead
// of passing unnoticed.
std::string nameOf(Eq e) {
  for (auto& [f, n] : kAllEquations)
    if (f == e) return n;
  return "?";
}

// An equation counts as shown if its field is set and visible. The null check is needed because a
// closed panel leaves these fields empty.
std::set<std::string> shownEquations(const mobileapp& a) {
  std::set<std::string> out;
  for (auto& [e, n] : kAllEquations)
    if (a.*e && (a.*e)->visible()) out.insert(n);
  return out;
}

// Gives a case's list the same form as `shownEquations`, so the two compare by content whatever
// the order in the table.
std::set<std::string> setOf(const std::vector<Eq>& v) {
  std::set<std::string> out;
  for (auto e : v) out.insert(nameOf(e));
  return out;
}

// What a panel must have once it is open. `slots` is 2 or 3, and the slots are filled from 1
// upwards, so a panel of two has nothing in slot 3. `equations` lists those the panel creates,
// which start hidden.
struct PanelCase {
  IonButton button;
  const char* caption;
  int slots;
  std::vector<Eq> equations;
  std::optional<Reads> solution = std::nullopt;  // how the sample reads; none: colourless
};

// Within the cations and within the anions the order is that of the buttons from top to bottom, as
// the build test checks. `panelOf` also looks up a panel's caption and equations here for the
// other tables.
const std::vector<PanelCase> kPanels = {
    {&A::mag, "Magnesium ions", 3, {&A::mgco, &A::mgion}},
    {&A::cal, "Calicium ions", 2, {&A::caion}},
    {&A::alu, "Aluminium ions", 2, {&A::alion, &A::alionc}},
    {&A::zin, "Zinc ions", 2, {&A::zeq, &A::zcq, &A::znamine}},
    {&A::iron22, "iron(II) ions", 2, {&A::ironiieqn, &A::ironoxidationeqn}, Reads::PaleGreen},
    {&A::iron3, "iron(III)", 2, {&A::Ironiiieqn}, Reads::YellowBrown},
    {&A::lead, "lead(II)", 2, {&A::pbeqn, &A::pbcq}},
    {&A::cup, "copper(II)", 3, {&A::cueqn, &A::coppercarbonateeqn, &A::coppera}, Reads::Blue},
    {&A::sulphateion, "sulphate ion", 2, {&A::leadsulphat, &A::bariumsulphate}},
    {&A::chlorideion, "Chloride ion", 3, {&A::lcppt, &A::ppt}},
    {&A::nitrateion, "Nitrate ion", 3, {}},
    {&A::carbonateion, "carbonate ion", 3, {}},
};

// A button counts as a cation unless it is one of the four anions, so a new anion must be added
// here or it will be expected in the left column.
bool isCation(IonButton b) {
  return b != &A::sulphateion && b != &A::chlorideion && b != &A::nitrateion && b != &A::carbonateion;
}

}  // namespace

TEST(IonPage, BuildsTheHiddenBoardTheTitleTwoCaptionsTwelveButtonsAndTheNextButton) {
  Ions i;
  auto& a = i.a;
  EXPECT_EQ(a.output->text(), "indentifcation of cations and anions");
  ASSERT_TRUE(a.blackboard);
  EXPECT_FALSE(a.blackboard->visible());
  EXPECT_EQ(a.blackboard->bounds(&a), (Rect{91, 123, 300, 220}));
  EXPECT_EQ(a.cation->buttonlabel->text(), "Cation tested in o'level");
  EXPECT_EQ(a.anion->buttonlabel->text(), "Anion tested in o'level");
  const size_t board = *a.indexOf(a.blackboard.get());
  // The last y of each column, indexed by `cation` as 0 or 1, so the anion column at x = 342
  // starts its own downward run and isn't compared with the cations at x = 28.
  double lastY[2] = {0, 0};
  for (const auto& p : kPanels) {
    auto& b = a.*p.button;
    ASSERT_TRUE(b) << p.caption;
    EXPECT_EQ(b->buttonlabel->text(), p.caption);
    EXPECT_TRUE(b->visible()) << p.caption;
    EXPECT_GT(*a.indexOf(b.get()), board) << "the board lies beneath every button";
    const bool cation = isCation(p.button);
    EXPECT_EQ(b->x(), cation ? 28 : 342) << p.caption;
    EXPECT_GT(b->y(), lastY[cation]) << p.caption << " stands below the one before it";
    lastY[cation] = b->y();
    EXPECT_GT(b->y(), a.cation->y());
  }
  ASSERT_TRUE(a.nextbuttonfour);
  EXPECT_EQ((Point{a.nextbuttonfour->x(), a.nextbuttonfour->y()}), (Point{361.5, 322}));
  EXPECT_TRUE(a.nextbuttonfour->listens(PointerEventType::Click, "next"));

  // The next page releases the buttons in one call and keeps the board.
  a.ionparts.releaseAll();
  // Releasing the parts also empties the page's own pointers to them. The blackboard doesn't
  // belong to that group and stays on the stage.
  EXPECT_FALSE(a.mag || a.carbonateion || a.cation || a.anion || a.nextbuttonfour);
  EXPECT_TRUE(a.blackboard && a.blackboard->parent() == &a);
}

TEST(IonPage, EveryPanelOpensAloneOnTheBoardAndClosesBackToTheRestingPage) {
  Ions i;
  auto& a = i.a;
  // Taken with the page at rest, before the first panel. The same figures are compared after every
  // close, so even one object or frame subscriber left by a panel fails the test.
  const size_t tree = treeSize(a), ticks = a.clock().frameSubscribers();
  for (const auto& p : kPanels) {
    SCOPED_TRACE(p.caption);
    i.open(p.button);
    EXPECT_FALSE(a.showing);
    EXPECT_TRUE(a.blackboard->visible());
    EXPECT_FALSE(a.nextbuttonfour->visible());
    // The panel's own button stays because a second tap on it closes the panel.
    for (auto b : Ions::kButtons) EXPECT_EQ((a.*b)->visible(), b == p.button);
    std::vector<size_t> order;
    for (int s = 1; s <= 3; ++s) {
      const bool has = s <= p.slots;
      // The apparatus must match the slot count in both directions: with two slots, slot 3 must be
      // empty. The assertion stops the test before a missing object is dereferenced below.
      ASSERT_EQ(bool(i.dropper(s)), has) << "slot " << s;
      EXPECT_EQ(bool(a.*Ions::kBeakers[s - 1]), has);
      EXPECT_EQ(bool(i.liquid(s)), has);
      EXPECT_EQ(bool(i.drop(s)), has);
      EXPECT_EQ(bool(i.ppt(s)), has);
      if (!has) continue;
      EXPECT_FALSE(i.ppt(s)->visible());
      EXPECT_EQ(i.ppt(s)->num, 100u);
      // The sample solution in its own colour: copper(II) blue, iron(II)
      // pale green, iron(III) yellow-brown, the others colourless.
      if (p.solution) {
        // `tintOf` returns nothing for an object that isn't flatly tinted, so the tint is asserted
        // before its value is read.
        ASSERT_TRUE(tintOf(*i.liquid(s)));
        EXPECT_TRUE(reads(*tintOf(*i.liquid(s)), *p.solution)) << std::hex << *tintOf(*i.liquid(s));
      } else {
        EXPECT_FALSE(tintOf(*i.liquid(s)));
      }
      EXPECT_EQ(i.liquid(s)->bounds(&a).width, 30);
      EXPECT_EQ(i.liquid(s)->bounds(&a).height, 50);
      EXPECT_EQ(i.drop(s)->bounds(&a).width, 4);
      EXPECT_EQ(i.drop(s)->bounds(&a).height, 6);
      EXPECT_NE(i.dropper(s)->accessibleName().find("dropper"), std::string::npos);
      EXPECT_TRUE(i.dropper(s)->handCursor());
      // The panel's one button, its close control, lies clear of the apparatus.
      const DisplayObject* apparatus[] = {i.dropper(s), i.drop(s), (a.*Ions::kBeakers[s - 1]).get(), i.liquid(s)};
      for (const DisplayObject* o : apparatus)
        EXPECT_FALSE((a.*p.button)->overlaps(*o)) << "slot " << s;
    }
    // Beakers, droppers, liquids, drops, precipitates from the bottom up.
    auto at = [&](const DisplayObject* o) { return *a.indexOf(o); };
    // The first slot stands for the others here, as every panel has one.
    EXPECT_LT(at(a.beakerone.get()), at(a.dropperone.get()));
    EXPECT_LT(at(a.dropperone.get()), at(a.waterdropping.get()));
    EXPECT_LT(at(a.waterdropping.get()), at(a.waterdropone.get()));
    EXPECT_LT(at(a.waterdropone.get()), at(a.whitesolid.get()));
    // Opening a panel creates its equations but shows none of them; that is left to the dropper
    // clicks and the landings.
    EXPECT_TRUE(shownEquations(a).empty());
    for (auto e : p.equations) EXPECT_TRUE(a.*e);

    i.close(p.button);
    EXPECT_TRUE(a.showing);
    EXPECT_FALSE(a.blackboard->visible());
    EXPECT_TRUE(a.nextbuttonfour->visible());
    for (auto b : Ions::kButtons) EXPECT_TRUE((a.*b)->visible());
    // After closing, the slot pointers themselves must be empty, not merely the objects hidden,
    // since other code takes a set pointer to mean that the panel is open.
    for (int s = 1; s <= 3; ++s) EXPECT_FALSE(i.dropper(s) || i.drop(s) || i.liquid(s) || i.ppt(s) || i.fall(s));
    for (auto& [e, n] : kAllEquations) EXPECT_FALSE(a.*e) << n;
    // These three lie outside the slot tables, so they are checked by name.
    EXPECT_FALSE(a.waterorignal || a.brownppt || a.brownppt2);
    EXPECT_EQ(treeSize(a), tree);
    // Frame subscribers go back to the count of the resting page, which need not be zero, while no
    // timer at all may be left running.
    EXPECT_EQ(a.clock().frameSubscribers(), ticks);
    EXPECT_EQ(a.clock().runningTimers(), 0u);
  }
}

TEST(IonPage, EveryDropFallsInTwentyOneTicksFirstThenTwentyTwoTwentyTwoAndTwentyOne) {
  Ions i;
  // Ticks for a second or later drop, by slot number less one. A first drop takes 21 ticks in
  // every slot.
  const int later[3] = {22, 22, 21};
  for (const auto& p : kPanels) {
    i.open(p.button);
    for (int s = 1; s <= p.slots; ++s) {
      SCOPED_TRACE(std::string(p.caption) + " slot " + std::to_string(s));
      // Read before the click, because the first tick already moves the drop 5 down.
      const Point start{i.drop(s)->x(), i.drop(s)->y()};
      i.click(s);
      i.frame();
      EXPECT_EQ((Point{i.drop(s)->x(), i.drop(s)->y()}), (Point{start.x, start.y + 5})) << "straight down";
      // One tick has been used by `frame()` above, so `land` counts the remaining 20.
      EXPECT_EQ(1 + i.land(s), 21);
      // Two further drops are timed, to show that the longer fall stays the same and doesn't grow
      // with each drop.
      EXPECT_EQ(i.dropInto(s), later[s - 1]);
      EXPECT_EQ(i.dropInto(s), later[s - 1]);
    }
    i.close(p.button);
  }
}

TEST(IonPage, ASecondClickWhileTheDropFallsNeitherSpeedsItNorStartsAnother) {
  Ions i;
  i.open(&A::sulphateion);
  // Counted from before the first click. A restart at the second click, ten ticks in, would put
  // the landing past tick 30, and a doubled speed would bring it well before 21.
  const uint64_t start = i.a.clock().frames();
  i.click(1);
  for (int n = 0; n < 10; ++n) i.frame();
  // The text is emptied so that the second click's writing can be told from the first one's.
  i.a.reporttext->setText("");
  i.click(1);
  EXPECT_EQ(i.a.reporttext->text(), "contains lead(ii) nitrate solution") << "the reagent is written again";
  i.land(1);
  EXPECT_EQ(i.a.clock().frames() - start, 21u);
}

namespace {

// A click from a panel with no equation shown, and from one with all of
// them shown, pins down exactly what it shows and hides.
struct ClickCase {
  IonButton panel;
  int slot;
  const char* reagent;  // nullptr: `reporttext` keeps what it showed
  // An equation in neither list must keep the state it had. In the chloride rows both are empty,
  // so a click there changes no equation.
  std::vector<Eq> shows, hides;
  std::vector<Eq> landingShows = {};  // the chloride panel switches at the landing
};

// These rows describe the moment of the click, with the drop still in the air. For the panels that
// have equations, other than chloride, `shows` and `hides` together name all of the panel's
// equations, which fixes the state completely.
const std::vector<ClickCase> kClicks = {
    {&A::mag, 1, "contains sodium hydroxide solution", {&A::mgion}, {&A::mgco}},
    {&A::mag, 2, "contains ammonia solution", {&A::mgion}, {&A::mgco}},
    {&A::mag, 3, "contains sodium carbonate solution", {&A::mgco}, {&A::mgion}},
    {&A::cal, 1, "contains sodium hydroxide solution", {&A::caion}, {}},
    {&A::cal, 2, "contains ammonia solution", {&A::caion}, {}},
    {&A::alu, 1, "contains sodium hydroxide solution", {&A::alion, &A::alionc}, {}},
    {&A::alu, 2, "contains ammonia solution", {&A::alion}, {&A::alionc}},
    {&A::zin, 1, "contains sodium hydroxide solution", {&A::zeq, &A::zcq}, {&A::znamine}},
    {&A::zin, 2, "contains ammonia solution", {&A::zeq, &A::znamine}, {&A::zcq}},
    {&A::iron22, 1, "contains sodium hydroxide solution", {&A::ironiieqn, &A::ironoxidationeqn}, {}},
    // Its observation points to the oxidation's equation below: shown too.
    {&A::iron22, 2, "contains ammonia solution", {&A::ironiieqn, &A::ironoxidationeqn}, {}},
    {&A::iron3, 1, "contains sodium hydroxide solution", {&A::Ironiiieqn}, {}},
    {&A::iron3, 2, "contains ammonia solution", {&A::Ironiiieqn}, {}},
    {&A::lead, 1, "contains sodium hydroxide\nsolution", {&A::pbeqn, &A::pbcq}, {}},
    {&A::lead, 2, "contains ammonia\nsolution", {&A::pbeqn}, {&A::pbcq}},
    {&A::cup, 1, "contains sodium hydroxide solution", {&A::cueqn}, {&A::coppercarbonateeqn, &A::coppera}},
    {&A::cup, 2, "contains ammonia solution", {&A::cueqn, &A::coppera}, {&A::coppercarbonateeqn}},
    {&A::cup, 3, "contains sodium carbonate solution", {&A::coppercarbonateeqn}, {&A::cueqn, &A::coppera}},
    {&A::sulphateion, 1, "contains lead(ii) nitrate solution", {&A::leadsulphat}, {&A::bariumsulphate}},
    {&A::sulphateion, 2, "contains barium nitrate solution", {&A::bariumsulphate}, {&A::leadsulphat}},
    {&A::chlorideion, 1, "contains lead(II) nitrate solution", {}, {}, {&A::lcppt}},
    {&A::chlorideion, 2, "contains sliver nitrate solution", {}, {}, {&A::ppt}},
    {&A::chlorideion, 3, "contains acidified silver\nnitrate solution", {}, {}, {&A::ppt}},
    {&A::nitrateion, 1, "contains barium nitrate solution", {}, {}},
    {&A::nitrateion, 2, "contains silver nitrate solution", {}, {}},
    {&A::nitrateion, 3, "contains lead(II) nitrate solution", {}, {}},
    {&A::carbonateion, 1, "contains dilute nitric acid", {}, {}},
    {&A::carbonateion, 2, "contains barium nitrate solution", {}, {}},
    {&A::carbonateion, 3, "contains lead(II) nitrate solution", {}, {}},
};

// Returns a reference into the constant table, so it stays valid for the whole run. An unknown
// button throws, since there is no sensible panel to fall back on.
const PanelCase& panelOf(IonButton b) {
  for (const auto& p : kPanels)
    if (p.button == b) return p;
  throw std::logic_error("no such panel");
}

std::string where(IonButton panel, int slot) {
  return std::string(panelOf(panel).caption) + " slot " + std::to_string(slot);
}

}  // namespace

TEST(IonPage, ADropperClickWritesItsReagentAndSwitchesTheEquationsBeforeTheDropLands) {
  Ions i;
  auto& a = i.a;
  for (const auto& c : kClicks) {
    SCOPED_TRACE(where(c.panel, c.slot));
    i.open(c.panel);
    // A text that no dropper writes, so that what stands here after the click must come from the
    // click.
    a.reporttext->setText("before");
    i.click(c.slot);
    EXPECT_EQ(a.reporttext->text(), c.reagent ? c.reagent : "before");
    // Read straight after the click, before a frame has passed, so the equations can't have waited
    // for the landing.
    EXPECT_EQ(shownEquations(a), setOf(c.shows));
    EXPECT_TRUE(i.fall(c.slot)->falling());
    i.land(c.slot);
    // The landing may add equations but must not take away those the click has shown, so the
    // expected set is the sum of both lists.
    std::set<std::string> landed = setOf(c.shows);
    for (auto e : c.landingShows) landed.insert(nameOf(e));
    EXPECT_EQ(shownEquations(a), landed);

    // With every equation of the panel shown, the click leaves all but its hidden ones.
    for (auto e : panelOf(c.panel).equations) (a.*e)->setVisible(true);
    i.click(c.slot);
    // Starting with everything visible tests the hiding half. For zinc's first dropper the three
    // equations lose `znamine`, which leaves `zeq` and `zcq`; on a freshly opened panel that
    // hiding couldn't be seen, as `znamine` was hidden anyway.
    std::set<std::string> expect = setOf(panelOf(c.panel).equations);
    for (auto e : c.hides) expect.erase(nameOf(e));
    EXPECT_EQ(shownEquations(a), expect);
    i.land(c.slot);
    i.close(c.panel);
    EXPECT_EQ(a.reporttext->text(), "") << "a panel clears what it writes";
  }
}

TEST(IonPage, TheChlorideEquationFollowsTheDropThatLandedLast) {
  Ions i;
  auto& a = i.a;
  i.open(&A::chlorideion);
  i.click(1);
  // One tick between the clicks makes the first drop land a tick before the second, so the page
  // can be looked at between the two landings.
  i.frame();
  i.click(2);
  EXPECT_EQ(a.reporttext->text(), "contains sliver nitrate solution");
  // In this panel the reagent's text changes at the click but the equation waits, so nothing shows
  // while both drops fall.
  EXPECT_TRUE(shownEquations(a).empty());
  // `land` stops at the event that ends this fall, with the second drop still on its way. Its
  // landing then replaces the first equation and leaves the first precipitate where it is.
  i.land(1);
  EXPECT_EQ(shownEquations(a), setOf({&A::lcppt}));
  i.land(2);
  EXPECT_EQ(shownEquations(a), setOf({&A::ppt}));
  EXPECT_TRUE(i.ppt(1)->visible() && i.ppt(2)->visible());
  // Acidified silver nitrate: silver chloride again.
  i.land(1);
  i.dropInto(3);
  EXPECT_EQ(a.reporttext->text(), "contains acidified silver\nnitrate solution");
  EXPECT_EQ(shownEquations(a), setOf({&A::ppt}));
}

namespace {

// Marks a slot that writes no observation. It is negative to keep it apart from 0, which means at
// the landing itself.
constexpr int kNever = -1;

struct ObservationCase {
  IonButton panel;
  int slot;
  int writtenAtMs;  // after the landing
  const char* text;
};

// The texts are compared whole, with their spelling, spaces and line breaks, so a change to the
// page's wording has to be made here as well. The times are 0 for a text written at the landing,
// or the length of the timer that ends with it.
const std::vector<ObservationCase> kObservations = {
    {&A::mag, 1, 0, "white precipiate insoluble in\nexcess sodium hydroxide\nsolution"},
    {&A::mag, 2, 0, "white precipiate insoluble in\nexcess ammonia\nas shown by the equationof reaction below"},
    {&A::mag, 3, 0, "white precipiate formed\nas shown by the equation\nof reaction below"},
    {&A::cal, 1, 0,
     "white precipitate formed\ninsoluble in\nexcess sodium hydroxide\nas shown by the equationof reaction below"},
    {&A::cal, 2, 5000, "white precipitate formed\nafter sometime\nas shown by the equationof reaction below"},
    {&A::alu, 1, 8000,
     "white precipitate soluble in\nexcess sodium hydroxide\nto give colourless\nas shown by the equation ofreaction "
     "below"},
    {&A::alu, 2, 0,
     "white precipitate  insoluble in\nexcess  ammonia solution\nas shown by equation of\nreaction below"},
    {&A::zin, 1, 8000,
     "white precipitate soluble in excess\nsodium hydroxide to give\n acolourless soluiton as shown  by the\nequation "
     "below"},
    {&A::zin, 2, 8000,
     "white precipitate soluble in excess\nammonia solution to give\n acolourless soluiton as shown  by the\nequation "
     "below"},
    {&A::iron22, 1, 8000,
     "a dirty green precipitate insoluble\nin excess sodium hydroxide solution\non standing turns brown at the "
     "surface\nas shown by the equation of reaction below"},
    {&A::iron22, 2, 8000,
     "a dirty green precipitate insoluble\nin excess ammomia solution\non standing turns brown at the surface\nas "
     "shown by the equation of reaction below"},
    {&A::iron3, 1, 8000, "A brown precipitate\ninsoluble in excess sodium hydroxide"},
    {&A::iron3, 2, 8000, "A brown precipitate\ninsoluble in excess ammonia \nsolution"},
    {&A::lead, 1, 8000,
     "white precipitate soluble in\nexcess sodium hydroxide to\nsolution to give acolourless\nsolution"},
    {&A::lead, 2, 0, "white precipitate insoluble in \nexcess ammonia solution\n"},
    {&A::cup, 1, 0, "Apale blue precipitate insoluble in excess\nsodium hydroxide"},
    {&A::cup, 2, 8000, "Apale blue precipitate soluble in excess\nammonia solution to give adeep\nblue solution"},
    {&A::cup, 3, 0, "green precipitate forms"},
    {&A::sulphateion, 1, kNever, ""}, {&A::sulphateion, 2, kNever, ""},
    {&A::chlorideion, 1, kNever, ""}, {&A::chlorideion, 2, kNever, ""}, {&A::chlorideion, 3, kNever, ""},
    {&A::nitrateion, 1, 0,
     "no precipitate with barium\nnitrate: all nitrates are\nsoluble; the brown-ring test\non the next page confirms it"},
    {&A::nitrateion, 2, 0,
     "no precipitate with silver\nnitrate: all nitrates are\nsoluble; the brown-ring test\non the next page confirms it"},
    {&A::nitrateion, 3, 0,
     "no precipitate with lead(II)\nnitrate: all nitrates are\nsoluble; the brown-ring test\non the next page confirms it"},
    {&A::carbonateion, 1, 0, "effervescence: carbon\ndioxide is given off and\nturns limewater milky;\nno precipitate"},
    {&A::carbonateion, 2, 0,
     "white precipitate: barium\ncarbonate; it dissolves in\ndilute acid with\neffervescence"},
    {&A::carbonateion, 3, 0,
     "white precipitate: lead(II)\ncarbonate; it dissolves in\ndilute nitric acid with\neffervescence"},
};

}  // namespace

// Takes one first drop for each row and looks at the text just before and just after it is due.
// Opening and closing the panel for each row keeps one observation from being mistaken for the
// next.
TEST(IonPage, EachObservationIsWrittenAtItsLandingOrAtTheEndOfItsTimer) {
  Ions i;
  auto& a = i.a;
  for (const auto& c : kObservations) {
    SCOPED_TRACE(where(c.panel, c.slot));
    i.open(c.panel);
    i.click(c.slot);
    // A first drop lands on tick 21, so after 20 ticks it is still falling by one step.
    for (int n = 0; n < 20; ++n) i.frame();
    EXPECT_EQ(a.confirm->text(), "") << "nothing before the landing";
    i.land(c.slot);
    if (c.writtenAtMs > 0) {
      // The clock stops 1 ms short of the due time, and `after` goes to 1 ms past it: for 8000 the
      // text must be missing at 7999 and there at 8001.
      i.before(c.writtenAtMs);
      EXPECT_EQ(a.confirm->text(), "");
    }
    // Where no text is expected the wait is 10 seconds, longer than the longest timer in the
    // table, before the field is found empty.
    i.after(c.writtenAtMs == kNever ? 10000 : c.writtenAtMs);
    EXPECT_EQ(a.confirm->text(), c.text);
    i.close(c.panel);
    EXPECT_EQ(a.confirm->text(), "");
  }
}

namespace {

// The ways a precipitate develops. A delayed one stays hidden until second 5; a fading one loses a
// fifth of its opacity each second; a shrinking one also gets narrower; a tinting one keeps the
// same kind of colour throughout, with the liquid matching it.
enum class Change { None, DelayedAppearance, Fading, ShrinkingFading, Tinting };

struct ChangeCase {
  IonButton panel;
  int slot;
  Change change;
  // Set for the tinting rows and read for them alone. Copper's colours are checked by its panel
  // instead.
  std::optional<Reads> colour = {};  // the liquid's and the precipitate's
};

const std::vector<ChangeCase> kChanges = {
    {&A::cal, 2, Change::DelayedAppearance},
    {&A::alu, 1, Change::Fading},
    {&A::zin, 1, Change::Fading},
    {&A::zin, 2, Change::Fading},
    {&A::lead, 1, Change::ShrinkingFading},
    {&A::cup, 2, Change::ShrinkingFading},
    {&A::iron22, 1, Change::Tinting, Reads::DirtyGreen},
    {&A::iron22, 2, Change::Tinting, Reads::DirtyGreen},
    {&A::iron3, 1, Change::Tinting, Reads::RedBrown},
    {&A::iron3, 2, Change::Tinting, Reads::RedBrown},
};

}  // namespace

TEST(IonPage, TimedChangesUnfoldSecondBySecondAfterTheLanding) {
  Ions i;
  auto& a = i.a;
  for (const auto& c : kChanges) {
    SCOPED_TRACE(where(c.panel, c.slot));
    i.open(c.panel);
    i.dropInto(c.slot);
    whiteppt& ppt = *i.ppt(c.slot);
    // The width at the landing, before the first timer step, from which the shrinking is measured.
    const double w0 = i.width(c.slot);
    EXPECT_EQ(ppt.visible(), c.change != Change::DelayedAppearance);
    EXPECT_EQ(ppt.alpha(), 1);
    // Copper has to be tested first: its change is a shrinking fade, so it would otherwise reach
    // the last branch and be expected white.
    if (c.panel == &A::cup) {
      ASSERT_TRUE(tintOf(*i.liquid(c.slot)) && tintOf(ppt));
      EXPECT_TRUE(reads(*tintOf(ppt), Reads::PaleBlue)) << "pale blue at once";
    } else if (c.change == Change::Tinting) {
      ASSERT_TRUE(tintOf(ppt) && tintOf(*i.liquid(c.slot)));
      EXPECT_TRUE(reads(*tintOf(ppt), *c.colour)) << "in its own colour from the start";
    } else {
      EXPECT_FALSE(tintOf(ppt) || tintOf(*i.liquid(c.slot))) << "white at the landing";
    }
    for (int sec = 1; sec <= 8; ++sec) {
      // Each look is 1 ms after a whole second from the landing, when that second's step has been
      // taken.
      i.after(sec * 1000.0);
      SCOPED_TRACE("second " + std::to_string(sec));
      // At second 3 this gives 1 - 0.6 = 0.4. It reaches 0 at second 5, and seconds 6 to 8 check
      // that the opacity stays there and doesn't go below.
      const double faded = std::max(0.0, 1 - 0.2 * sec);
      switch (c.change) {
        case Change::DelayedAppearance: EXPECT_EQ(ppt.visible(), sec >= 5); break;
        case Change::Fading:
          EXPECT_NEAR(ppt.alpha(), faded, 1e-9);
          EXPECT_NEAR(i.width(c.slot), w0, 1e-9);
          break;
        case Change::ShrinkingFading:
          EXPECT_NEAR(ppt.alpha(), faded, 1e-9);
          // The narrowing doesn't end with the fade: at second 8 the width is 1.6 less than at the
          // landing, although the precipitate has been transparent since second 5.
          EXPECT_NEAR(i.width(c.slot), w0 - 0.2 * sec, 1e-9);
          break;
        case Change::Tinting:
          ASSERT_TRUE(tintOf(ppt) && tintOf(*i.liquid(c.slot)));
          EXPECT_TRUE(reads(*tintOf(ppt), *c.colour)) << std::hex << *tintOf(ppt);
          // Liquid and precipitate must have exactly the same tint, not just two colours that read
          // alike.
          EXPECT_EQ(*tintOf(*i.liquid(c.slot)), *tintOf(ppt));
          EXPECT_TRUE(ppt.visible());
          break;
        case Change::None: break;
      }
    }
    if (c.panel == &A::iron22) {
      // Both brown surfaces exist in the open panel, so the one over the other beaker must be
      // checked to be still hidden.
      EXPECT_EQ(a.brownppt->visible(), c.slot == 1) << "the brown surface over that beaker only";
      EXPECT_EQ(a.brownppt2->visible(), c.slot == 2);
    }
    if (c.panel == &A::cup) {
      // When the copper change ends, the precipitate is hidden outright and not left on the stage
      // with zero opacity, and the liquid has turned from pale to deep blue.
      EXPECT_FALSE(ppt.visible());
      ASSERT_TRUE(tintOf(*i.liquid(2)));
      EXPECT_TRUE(reads(*tintOf(*i.liquid(2)), Reads::DeepBlue)) << std::hex << *tintOf(*i.liquid(2));
    }
    i.close(c.panel);
  }
}

TEST(IonPage, CopperWithSodiumHydroxideIsPaleBlueAndWithSodiumCarbonateBlueGreenGrowingAtEachDrop) {
  Ions i;
  i.open(&A::cup);
  i.dropInto(1);
  // The casts give the list one element type; the precipitate and the liquid have different
  // classes, from which the loop couldn't deduce one.
  for (DisplayObject* o : {static_cast<DisplayObject*>(i.ppt(1)), static_cast<DisplayObject*>(i.liquid(1))}) {
    ASSERT_TRUE(tintOf(*o));
    EXPECT_TRUE(reads(*tintOf(*o), Reads::PaleBlue)) << std::hex << *tintOf(*o);
  }
  i.dropInto(3);
  // Measured after the first drop, so the growth below comes from the two further drops, 0.2 in
  // width between them.
  const double w1 = i.width(3);
  for (DisplayObject* o : {static_cast<DisplayObject*>(i.ppt(3)), static_cast<DisplayObject*>(i.liquid(3))}) {
    ASSERT_TRUE(tintOf(*o));
    EXPECT_TRUE(reads(*tintOf(*o), Reads::BlueGreen)) << std::hex << *tintOf(*o);
  }
  i.dropInto(3);
  i.dropInto(3);
  EXPECT_NEAR(i.width(3), w1 + 0.2, 1e-9);
  // The height on the stage equals the object's own height times its scale, so no parent adds a
  // scaling of its own. The next check then shows that the precipitate has grown past its natural
  // height.
  EXPECT_NEAR(i.ppt(3)->bounds(&i.a).height, i.ppt(3)->bounds().height * i.ppt(3)->scaleY(), 1e-9);
  EXPECT_GT(i.ppt(3)->scaleY(), 1);
}

namespace {

// What a further drop does once the change is over. `Rewritten` writes the observation again a
// second later and leaves the look alone, `Nothing` writes no text, and `CopperAgain` writes it
// too but first turns the liquid pale blue and then back.
enum class Again { Rewritten, Nothing, CopperAgain };

struct FurtherCase {
  IonButton panel;
  int slot;
  Again again;
};

// These are slots whose first drop sets off a timed change, which is the case where something may
// remain subscribed for the next drop.
const std::vector<FurtherCase> kFurther = {
    {&A::cal, 2, Again::Rewritten},    {&A::zin, 1, Again::Rewritten},   {&A::zin, 2, Again::Rewritten},
    {&A::iron22, 1, Again::Rewritten}, {&A::iron22, 2, Again::Rewritten}, {&A::iron3, 1, Again::Rewritten},
    {&A::iron3, 2, Again::Rewritten},  {&A::lead, 1, Again::Rewritten},  {&A::alu, 1, Again::Nothing},
    {&A::cup, 2, Again::CopperAgain},
};

// What the pupil sees of a beaker: the liquid, and the precipitate if it shows.
struct Look {
  std::optional<uint32_t> liquid;
  bool shows;
  // The zeros stand for a precipitate that can't be seen, so two such looks are equal as long as
  // their liquids are.
  double alpha = 0, width = 0;
  std::optional<uint32_t> ppt;
  // Compares member by member and without tolerance, so opacity and width must come back to
  // exactly the same numbers.
  bool operator==(const Look&) const = default;
};

Look lookOf(const Ions& i, int slot) {
  const whiteppt& p = *i.ppt(slot);
  // A hidden precipitate and one faded to nothing look the same to the pupil, so both give the
  // same result. Width and tint are left out, as they may still change while nothing is seen.
  if (!p.visible() || p.alpha() == 0) return {tintOf(*i.liquid(slot)), false};
  return {tintOf(*i.liquid(slot)), true, p.alpha(), i.width(slot), tintOf(p)};
}

}  // namespace

TEST(IonPage, AFurtherDropAfterTheChangeHasFinishedPlaysOutWhatStaysSubscribed) {
  Ions i;
  auto& a = i.a;
  for (const auto& c : kFurther) {
    SCOPED_TRACE(where(c.panel, c.slot));
    i.open(c.panel);
    i.dropInto(c.slot);
    // The longest change takes 8 seconds, so at 9 it is over and the look taken below is the final
    // one.
    i.after(9000);
    const std::string observation = a.confirm->text();
    ASSERT_FALSE(observation.empty());
    const Look finished = lookOf(i, c.slot);
    // Emptied so that the same observation, when it is written again, can be noticed.
    a.confirm->setText("");

    // This landing resets `landedAt`, so the times below count from the second drop.
    i.dropInto(c.slot);
    if (c.again == Again::CopperAgain) {
      ASSERT_TRUE(tintOf(*i.liquid(c.slot)));
      EXPECT_TRUE(reads(*tintOf(*i.liquid(c.slot)), Reads::PaleBlue)) << "pale blue again at the landing";
    } else {
      EXPECT_EQ(lookOf(i, c.slot), finished) << "the beaker keeps its look at the landing";
    }
    // The first drop needed up to 8 seconds, but after a finished change the completion comes at
    // the first one-second step: missing at 999 ms, there at 1001.
    i.before(1000);
    EXPECT_EQ(a.confirm->text(), "");
    i.after(1000);
    EXPECT_EQ(a.confirm->text(), c.again == Again::Nothing ? "" : observation);
    // For copper this is the return from pale blue to the deep blue it had before; for the others
    // nothing may have moved.
    EXPECT_EQ(lookOf(i, c.slot), finished);
    i.after(10000);
    EXPECT_EQ(a.confirm->text(), c.again == Again::Nothing ? "" : observation) << "one completion, no more";
    // The same text written twice would look like one writing, so the timer count is what shows
    // that the change has stopped.
    EXPECT_EQ(a.clock().runningTimers(), 0u);
    i.close(c.panel);
  }
}

TEST(IonPage, DropsOfTwoDroppersFallTogetherAndTheLastCompletionStays) {
  Ions i;
  auto& a = i.a;
  i.open(&A::zin);
  i.click(1);
  // Six ticks between the clicks keep both drops in the air together and their landings six ticks
  // apart.
  for (int n = 0; n < 6; ++n) i.frame();
  i.click(2);
  EXPECT_TRUE(i.fall(1)->falling() && i.fall(2)->falling());
  i.land(1);
  EXPECT_TRUE(i.ppt(1)->visible());
  EXPECT_FALSE(i.ppt(2)->visible());
  // This sets `landedAt` to the second landing, and the two waits below count from there.
  i.land(2);
  EXPECT_TRUE(i.ppt(2)->visible());
  i.after(3000);  // both fading side by side, the first a little ahead
  // The steps come once a second, so the two opacities may be equal at this moment. The small
  // margin allows for that but not for the first being behind.
  EXPECT_LT(i.ppt(1)->alpha(), i.ppt(2)->alpha() + 1e-9);
  // Three steps of 0.2 from 1 leave 0.4.
  EXPECT_NEAR(i.ppt(2)->alpha(), 0.4, 1e-9);
  i.after(9000);
  // Both slots write to the same field. The second one ends later, so its ammonia text replaces
  // the sodium hydroxide one.
  EXPECT_EQ(a.confirm->text(),
            "white precipitate soluble in excess\nammonia solution to give\n acolourless soluiton as shown  by "
            "the\nequation below");
  i.close(&A::zin);

  i.open(&A::mag);
  // No tick passes between these clicks, so all three first drops land on the same tick, 21 ticks
  // on. The 25 ticks below are enough for that.
  for (int s = 1; s <= 3; ++s) i.click(s);
  for (int n = 0; n < 25; ++n) i.frame();
  for (int s = 1; s <= 3; ++s) {
    EXPECT_TRUE(i.ppt(s)->visible()) << s;
    EXPECT_FALSE(i.fall(s)->falling()) << s;
  }
  // With three landings on one tick, the text left standing is that of the third dropper.
  EXPECT_EQ(a.confirm->text(), "white precipiate formed\nas shown by the equation\nof reaction below");
}

TEST(IonPage, ClosingDuringAFallOrATimerLeavesNothingToComeAndReopensFresh) {
  Ions i;
  auto& a = i.a;
  const size_t ticks = a.clock().frameSubscribers();
  i.open(&A::iron22);
  i.click(1);
  // Ten of the 21 ticks, so the panel is closed with the drop in mid-fall.
  for (int n = 0; n < 10; ++n) i.frame();
  i.close(&A::iron22);
  // Ten seconds is enough for a fall and a whole timed change, so a drop or timer that had
  // outlived its panel would have written its text by now.
  a.clock().advance(10000);
  EXPECT_EQ(a.confirm->text(), "");
  EXPECT_EQ(a.reporttext->text(), "");
  EXPECT_EQ(a.clock().frameSubscribers(), ticks);

  i.open(&A::iron22);
  EXPECT_EQ((Point{i.drop(1)->x(), i.drop(1)->y()}), (Point{133, 168})) << "the drop starts under its dropper";
  i.dropInto(1);
  i.dropInto(2);
  i.after(3000);
  ASSERT_TRUE(tintOf(*i.liquid(1)));
  // One timer for each slot: the second landing must neither take over nor stop the first one's
  // timer. Closing the panel then has to stop both.
  EXPECT_EQ(a.clock().runningTimers(), 2u);
  i.close(&A::iron22);
  EXPECT_EQ(a.clock().runningTimers(), 0u);
  a.clock().advance(10000);
  EXPECT_EQ(a.confirm->text(), "");
  EXPECT_EQ(a.clock().frameSubscribers(), ticks);

  i.open(&A::iron22);
  EXPECT_FALSE(a.brownppt->visible() || a.brownppt2->visible());
  for (int s = 1; s <= 2; ++s) {
    EXPECT_FALSE(i.ppt(s)->visible());
    // The precipitate starts without a tint, while the liquid must have lost the dirty green of
    // the last run and be back to the sample's colour.
    EXPECT_FALSE(tintOf(*i.ppt(s)));
    ASSERT_TRUE(tintOf(*i.liquid(s)));
    EXPECT_TRUE(reads(*tintOf(*i.liquid(s)), Reads::PaleGreen)) << "the fresh sample again";
  }
  EXPECT_EQ(a.confirm->text(), "");
  EXPECT_EQ(a.reporttext->text(), "");
  EXPECT_TRUE(shownEquations(a).empty());
}

// Which anion beakers show a precipitate: none of a nitrate, and no
// carbonate with the acid (it effervesces instead).
bool anionPrecipitates(IonButton b, int slot) {
  return b != &A::nitrateion && !(b == &A::carbonateion && slot == 1);
}

TEST(IonPage, AnionPanelsGiveWhitePrecipitatesExceptTheSolubleNitratesAndTheAcid) {
  Ions i;
  auto& a = i.a;
  for (IonButton b : {&A::sulphateion, &A::chlorideion, &A::nitrateion, &A::carbonateion}) {
    const auto& p = panelOf(b);
    SCOPED_TRACE(p.caption);
    i.open(b);
    // All drops are started before the first lands, so one round covers the whole panel. `land`
    // simply returns 0 for a slot whose drop is already down.
    for (int s = 1; s <= p.slots; ++s) i.click(s);
    for (int s = 1; s <= p.slots; ++s) i.land(s);
    i.after(10000);
    for (int s = 1; s <= p.slots; ++s) {
      EXPECT_EQ(i.ppt(s)->visible(), anionPrecipitates(b, s)) << "slot " << s;
      // The tint is checked on hidden precipitates too, as the colour is a property of the object
      // and doesn't depend on its being shown.
      EXPECT_FALSE(tintOf(*i.ppt(s))) << "precipitates stay white";
    }
    // The nitrate and carbonate panels say what each drop gives.
    const bool observes = b == &A::nitrateion || b == &A::carbonateion;
    // The sulphate and chloride panels write no observation, so there the field must still be
    // empty after ten seconds.
    EXPECT_EQ(a.confirm->text().empty(), !observes);
    EXPECT_EQ(a.clock().runningTimers(), 0u);
    i.close(b);
  }
}

TEST(IonPage, EveryTextAndEquationStandsRightOfTheBoardWithinTheStageWithoutOverlapping) {
  Ions i;
  auto& a = i.a;
  // The letters stand inside the field's box by a gutter on the left and right, so the box may
  // reach past a limit that the letters keep. The sides are trimmed for this; top and bottom stay
  // those of the box.
  auto ink = [&](const TextField& f) {
    Rect r = f.bounds(&a);
    return Rect{r.x + TextField::gutter, r.y, r.width - 2 * TextField::gutter, r.height};
  };
  for (const auto& p : kPanels) {
    SCOPED_TRACE(p.caption);
    i.open(p.button);
    for (int s = 1; s <= p.slots; ++s) {
      i.dropInto(s);
      // Past the 8 seconds of the longest timer, so the late observations, among the longest
      // texts, are measured as well.
      i.after(9000);
      for (const TextField* f : {a.reporttext.get(), a.confirm.get()}) {
        // An empty field has no letters that could lie in the wrong place.
        if (f->text().empty()) continue;
        SCOPED_TRACE(f->text());
        const Rect r = ink(*f);
        // The blackboard starts at x = 91 and is 300 wide, so its right edge is at 391.
        EXPECT_GE(r.left(), 391) << "clear of the board";
        EXPECT_LE(r.right(), 640) << "on the stage";
      }
      if (!a.reporttext->text().empty() && !a.confirm->text().empty()) {
        EXPECT_LE(a.reporttext->bounds(&a).bottom(), a.confirm->bounds(&a).top());
      }
      for (auto e : p.equations) {
        // The place of an equation is checked even while it is hidden, since another dropper may
        // show it.
        const Rect r = (a.*e)->bounds(&a);
        EXPECT_GE(r.left(), 391);
        EXPECT_LE(r.right(), 640);
        EXPECT_LE(r.bottom(), 395);
        if (!a.confirm->text().empty()) {
          // The equations must begin below the end of the observation, so a text with more lines
          // takes room from them.
          EXPECT_GE(r.top(), a.confirm->bounds(&a).bottom());
        }
        for (auto f : p.equations) {
          // Two equations may share a place as long as they don't show together, so the overlap
          // counts for visible pairs alone.
          if (f != e && (a.*e)->visible() && (a.*f)->visible()) {
            EXPECT_FALSE((a.*e)->overlaps(*(a.*f))) << "two shown equations " << nameOf(e) << " " << (a.*e)->bounds(&a).y << "+" << (a.*e)->bounds(&a).height << " " << nameOf(f) << " " << (a.*f)->bounds(&a).y;
          }
        }
      }
    }
    i.close(p.button);
  }
}

namespace {

// The smallest text of a card as shown: its letters' size times the card's
// height scale (the card's own parts are unscaled).
double smallestText(const DisplayObject& card) {
  // Stays this large for something that isn't a container or holds no text field, so such a card
  // meets any minimum size.
  double smallest = 1e9;
  const auto* c = dynamic_cast<const Container*>(&card);
  if (!c) return smallest;
  // Looks at the card's direct children and not at those further down. Letters of size 16 on a
  // card scaled to 0.5 in height count as 8.
  for (size_t i = 0; i < c->numChildren(); ++i)
    if (const auto* f = dynamic_cast<const TextField*>(c->childAt(i).get()))
      smallest = std::min(smallest, f->style().size * card.scaleY());
  return smallest;
}

}  // namespace

TEST(IonPage, EveryEquationCardAsShownLiesInsideTheFrameAndReadsAtEightPixels) {
  Ions i;
  auto& a = i.a;
  for (const auto& p : kPanels) {
    SCOPED_TRACE(p.caption);
    // No drop is needed here: opening the panel creates its cards, and their bounds can be
    // measured while they are hidden.
    i.open(p.button);
    for (auto e : p.equations) {
      SCOPED_TRACE(nameOf(e));
      const Rect r = (a.*e)->bounds(&a);
      EXPECT_GE(r.left(), 391) << "clear of the board";
      // Narrower limits than the stage's 640 and 395 in the test before: here a card must also
      // keep within the frame around the page.
      EXPECT_LE(r.right(), 559) << "inside the frame";
      EXPECT_LE(r.bottom(), 365) << "inside the frame";
      EXPECT_GE(smallestText(*(a.*e)), 8);
      // The width is limited separately, because the size above follows the height scale alone,
      // and a card could pass it while its letters were pressed together sideways.
      EXPECT_GE((a.*e)->scaleX(), 0.55) << "not squeezed past reading";
    }
    i.close(p.button);
  }
}

TEST(IonPage, TubesSayTheirIonAndUnlabelledDroppersTheirPlace) {
  struct Case {
    IonButton button;
    const char* tube;
    // Names by slot number less one, with nullptr for a slot the panel doesn't have. The loop
    // skips those, since there is no dropper to ask for its name.
    std::array<const char*, 3> droppers;
  };
  const Case cases[] = {
      {&IonPage::zin, "test tube of zinc ions", {"sodium hydroxide dropper", "ammonia dropper", nullptr}},
      {&IonPage::sulphateion, "test tube of sulphate ions", {"lead(II) nitrate dropper", "barium nitrate dropper", nullptr}},
      {&IonPage::nitrateion, "test tube of nitrate ions", {"barium nitrate dropper", "silver nitrate dropper", "lead(II) nitrate dropper"}},
  };
  Ions t;
  for (const Case& c : cases) {
    t.open(c.button);
    // The tube's name is read from the first beaker, which is there in every panel.
    EXPECT_EQ(t.a.beakerone->accessibleName(), c.tube);
    for (int slot = 1; slot <= 3; ++slot)
      if (c.droppers[slot - 1]) {
        EXPECT_EQ(t.dropper(slot)->accessibleName(), c.droppers[slot - 1]) << c.tube << slot;
      }
    t.close(c.button);
  }
}
