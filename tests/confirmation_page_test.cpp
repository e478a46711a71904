// The confirmation page: its buttons, the panels' open and close, the drops
// and what their landings show, the burner's rules, the nitrate tube's move
// and the carbonate test's gas.
#include <gtest/gtest.h>

#include "confirmation_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = mobileapp;

// Burner moves, in units, from its start (box x 455..513, y 238..362).
constexpr double kToRightTube = -240;    // box from x 215: the right tube only
constexpr double kToLeftTube = -395;     // box from x 60: the unshifted left tube only
constexpr double kToShiftedLeft = -315;  // box from x 140: where the left tube shifts to, nothing else
constexpr double kAside = -100;          // nothing

}  // namespace

TEST(ConfirmationPage, ReplacesTheIonPageWithFourTestsAndANextButton) {
  Confirmation t;
  auto& a = *t.app;
  EXPECT_EQ(a.output->text(), "comfirmation tests of some anions");
  // Nothing of the ion page stays.
  EXPECT_FALSE(a.blackboard || a.nextbuttonfour || a.cation || a.anion || a.mag || a.cup || a.sulphateion ||
               a.carbonateion);
  EXPECT_TRUE(a.ionparts.empty());
  struct Expected {
    TestButton button;
    const char* caption;
    const char* handler;
  };
  const Expected buttons[] = {
      {&A::chlorideionone, "chloride ion confirmation test", "onchlorideionone"},
      {&A::sulphateionone, "sulphate ion confirmation test", "onsulphateionone"},
      {&A::nitrateionone, "Nitrate ion confirmation test", "onnitrateionone"},
      {&A::carbonateionone, "Carbonate ion confirmation test", "oncarbonateionone"},
  };
  double lastY = 0;
  for (const auto& b : buttons) {
    const auto& button = a.*b.button;
    ASSERT_TRUE(button) << b.caption;
    EXPECT_EQ(button->buttonlabel->text(), b.caption);
    EXPECT_TRUE(button->listens(PointerEventType::Click, b.handler));
    EXPECT_TRUE(button->handCursor() && button->visible());
    // One column at the top left, in this order.
    EXPECT_EQ(button->x(), a.chlorideionone->x());
    EXPECT_GT(button->y(), lastY);
    EXPECT_LT(button->y() + 20, 160);
    EXPECT_LT(button->x(), 320);
    lastY = button->y();
  }
  ASSERT_TRUE(a.nextvideobutton);
  EXPECT_EQ(t.at(*a.nextvideobutton), (Point{218, 319}));
  EXPECT_TRUE(a.nextvideobutton->visible());

  // The classroom page releases the page in one call.
  size_t before = a.numChildren();
  a.confirmparts.releaseAll();
  EXPECT_EQ(a.numChildren(), before - 6) << "the buttons and the page's instruction line";
  EXPECT_FALSE(a.chlorideionone || a.sulphateionone || a.nitrateionone || a.carbonateionone || a.nextvideobutton ||
               a.instruction);
}

TEST(ConfirmationPage, APanelShowsOnlyItsOwnButtonAndItsCloseLeavesThePageAtRest) {
  for (auto self : kTestButtons) {
    Confirmation t;
    auto& a = *t.app;
    const size_t tree = treeSize(a), ticks = a.clock().frameSubscribers();
    t.tap(*(a.*self));
    EXPECT_FALSE(a.showing);
    for (auto other : kTestButtons) EXPECT_EQ((a.*other)->visible(), other == self);
    EXPECT_FALSE(a.nextvideobutton->visible());
    ASSERT_TRUE(a.droppertestone);
    // Play: every dropper clicked, time passes, the burner is moved.
    using Dropper = ContainerPtr A::*;
    for (Dropper d : {Dropper{&A::droppertestone}, Dropper{&A::droppertesttwo}, Dropper{&A::dropperthree}})
      if (a.*d) t.tapCentre(*(a.*d));
    t.ticks(60);
    if (a.fireholder) t.dragBurner(kToRightTube, 0);
    t.driver.advance(3000);

    t.tap(*(a.*self));
    EXPECT_TRUE(a.showing);
    for (auto other : kTestButtons) EXPECT_TRUE((a.*other)->visible());
    EXPECT_TRUE(a.nextvideobutton->visible());
    EXPECT_EQ(treeSize(a), tree);
    EXPECT_EQ(a.clock().frameSubscribers(), ticks);
    EXPECT_EQ(a.clock().runningTimers(), 0u);
    EXPECT_TRUE(a.confirmpanelparts.empty());
    EXPECT_FALSE(a.droppertestone || a.holdernitratesoln || a.holderonesolution || a.fireholder || a.coppergas ||
                 a.firstfall || a.dragtimer || a.groupmove || a.watertile);
    EXPECT_EQ(t.reported(), "");
    EXPECT_EQ(t.sent(), "");
    EXPECT_EQ(a.confirm->text(), "");
  }
}

TEST(ConfirmationPage, AReopenedPanelStartsFreshWhateverStateItWasClosedIn) {
  struct Case {
    TestButton button;
    void (*play)(Confirmation&);
  };
  const Case cases[] = {
      // Chloride: a drop in flight, the left tube shifted, the right precipitate fading.
      {&A::chlorideionone,
       [](Confirmation& t) {
         t.tapCentre(*t.app->droppertestone);
         t.tapCentre(*t.app->droppertesttwo);
         t.ticks(95);
         t.tapCentre(*t.app->dropperthree);
         t.ticks(10);
         t.dragBurner(kToRightTube, 0);
         t.ticks(2);
       }},
      // Sulphate: the burner put back beside its start, a drop in flight.
      {&A::sulphateionone,
       [](Confirmation& t) {
         t.dragBurner(kToLeftTube, 0);
         t.tapCentre(*t.app->droppertesttwo);
         t.ticks(30);
       }},
      // Nitrate: the tube carried and tilted, the acid drop on its way.
      {&A::nitrateionone,
       [](Confirmation& t) {
         t.tapCentre(*t.app->droppertestone);
         t.ticks(110);
         t.tapCentre(*t.app->droppertesttwo);
         t.ticks(10);
       }},
      // Carbonate: the gas given off, its timer running.
      {&A::carbonateionone,
       [](Confirmation& t) {
         t.tapCentre(*t.app->droppertestone);
         t.ticks(80);
         t.driver.advance(2500);
       }},
  };
  for (const auto& c : cases) {
    Confirmation t;
    auto& a = *t.app;
    t.tap(*(a.*c.button));
    const size_t tree = treeSize(a), ticks = a.clock().frameSubscribers();
    std::vector<Point> dropsAtStart;
    for (auto d : {&A::leadnosone, &A::leadnos, &A::dilnitric, &A::sulphuricaciddrop})
      if (a.*d) dropsAtStart.push_back(t.at(*(a.*d)));
    c.play(t);
    t.tap(*(a.*c.button));
    EXPECT_EQ(a.clock().runningTimers(), 0u);
    t.tap(*(a.*c.button));

    EXPECT_EQ(treeSize(a), tree);
    EXPECT_EQ(a.clock().frameSubscribers(), ticks);
    EXPECT_EQ(a.clock().runningTimers(), 0u);
    std::vector<Point> drops;
    for (auto d : {&A::leadnosone, &A::leadnos, &A::dilnitric, &A::sulphuricaciddrop})
      if (a.*d) drops.push_back(t.at(*(a.*d)));
    EXPECT_EQ(drops, dropsAtStart);
    // Nothing falls until a dropper is clicked.
    t.ticks(3);
    drops.clear();
    for (auto d : {&A::leadnosone, &A::leadnos, &A::dilnitric, &A::sulphuricaciddrop})
      if (a.*d) drops.push_back(t.at(*(a.*d)));
    EXPECT_EQ(drops, dropsAtStart);
    for (auto g : {&A::holdernitratesoln, &A::holderonesolution, &A::fireholder})
      if (auto& group = a.*g) {
        EXPECT_EQ(t.at(*group), (Point{0, 0}));
        EXPECT_EQ(group->rotation(), 0);
      }
    for (auto p : {&A::leadchlorideone, &A::leadchloride, &A::leadsulphateppt, &A::leadsulphateppt2})
      if (auto& ppt = a.*p) {
        EXPECT_FALSE(ppt->visible());
        EXPECT_EQ(ppt->alpha(), 1);
        EXPECT_EQ(ppt->scaleX(), 1);
      }
    for (auto pic : {&A::sliverchloride, &A::bariumsulphateppt, &A::brownringforming, &A::acidreaction})
      if (auto& o = a.*pic) {
        EXPECT_FALSE(o->visible());
      }
    if (a.coppergas) {
      EXPECT_FALSE(a.coppergas->visible());
    }
    if (a.dragtimer) {
      EXPECT_EQ(a.dragtimer->currentCount(), 0);
    }
    EXPECT_EQ(t.sent(), "");
    EXPECT_EQ(t.reported(), "");
  }
}

TEST(ConfirmationDrops, ADropFallsAUnitATickAndWaitsUnderItsDropperAfterLanding) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.chlorideionone);
  const Point start = t.at(*a.leadnosone);
  EXPECT_EQ(start, (Point{96, 135}));
  t.tapCentre(*a.droppertestone);
  EXPECT_EQ(t.reported(), "it contains sliver nitrate solution");
  t.ticks(3);
  EXPECT_EQ(t.at(*a.leadnosone), (Point{96, 138}));
  // A second click while it falls rewrites the label and leaves the fall as it was.
  a.reporttext->setText("");
  t.tapCentre(*a.droppertestone);
  EXPECT_EQ(t.reported(), "it contains sliver nitrate solution");
  t.ticks(1);
  EXPECT_EQ(t.at(*a.leadnosone), (Point{96, 139}));
  EXPECT_FALSE(a.leadchlorideone->visible());

  // Its box meets the left liquid's top (y 227) on the 89th tick.
  EXPECT_EQ(t.ticksToLand(a.firstfall) + 4, 89);
  EXPECT_EQ(t.at(*a.leadnosone), (Point{95, 134}));
  EXPECT_TRUE(a.leadchlorideone->visible());
  // The left tube group shifts on the tick after, in one step, and stays.
  EXPECT_EQ(t.at(*a.holdernitratesoln), (Point{0, 0}));
  t.ticks(1);
  EXPECT_EQ(t.at(*a.holdernitratesoln), (Point{75, 0}));
  EXPECT_EQ(t.box(*a.sulphatewater), (Rect{161, 227, 30, 50}));
  t.ticks(50);
  EXPECT_EQ(t.at(*a.holdernitratesoln), (Point{75, 0}));

  // Clicked again, the drop misses the shifted liquid and falls off the
  // page; a later click does not bring it back.
  t.tapCentre(*a.droppertestone);
  EXPECT_EQ(t.ticksToLand(a.firstfall), -1);
  EXPECT_GT(t.box(*a.leadnosone).top(), a.stageHeight());
  t.tapCentre(*a.droppertestone);
  t.ticks(20);
  EXPECT_GT(t.box(*a.leadnosone).top(), a.stageHeight());
}

TEST(ConfirmationDrops, EveryDropMeetsTheLiquidItIsMeantFor) {
  struct Case {
    TestButton button;
    ContainerPtr mobileapp::*dropper;
    std::shared_ptr<ReagentDrop> mobileapp::*fall;
    const char* motion;
    int ticks;  // from the click
  };
  const Case cases[] = {
      {&A::chlorideionone, &A::droppertestone, &A::firstfall, "moveleadnosone", 89},
      {&A::chlorideionone, &A::droppertesttwo, &A::secondfall, "moveleadnos", 89},
      {&A::sulphateionone, &A::droppertestone, &A::firstfall, "movestartone", 79},
      {&A::sulphateionone, &A::droppertesttwo, &A::secondfall, "moveleadppttwo", 80},
      {&A::nitrateionone, &A::droppertestone, &A::firstfall, "movenitrateclickone", 104},
      {&A::carbonateionone, &A::droppertestone, &A::firstfall, "movenitricacidsample", 77},
  };
  for (const auto& c : cases) {
    Confirmation t;
    auto& a = *t.app;
    t.tap(*(a.*c.button));
    ASSERT_TRUE(a.*c.fall);
    EXPECT_EQ((a.*c.fall)->name(), c.motion);
    t.tapCentre(*(a.*c.dropper));
    EXPECT_EQ(t.ticksToLand(a.*c.fall), c.ticks) << c.motion;
  }
}

TEST(ConfirmationDrops, AcidClickedBeforeTheShiftLandsOnlyIfTheShiftMeetsIt) {
  struct Case {
    const char* what;
    int acidFirst;  // ticks the acid falls before the first dropper is clicked
    bool lands;
  };
  // The first drop lands 89 (chloride) or 79 (sulphate) ticks after its
  // click and the shift comes on the tick after; the acid is level with the
  // shifted liquid (y 227 to 277) from its 84th to its 136th tick.
  for (Case c : {Case{"together", 0, true}, Case{"just in time", 45, true}, Case{"too early", 60, false}}) {
    SCOPED_TRACE(c.what);
    for (auto button : {&A::chlorideionone, &A::sulphateionone}) {
      Confirmation t;
      auto& a = *t.app;
      t.tap(*(a.*button));
      t.tapCentre(*a.dropperthree);
      EXPECT_NE(t.reported().find("dilute nitric acid"), std::string::npos);
      t.ticks(c.acidFirst);
      t.tapCentre(*a.droppertestone);
      t.ticks(300);
      EXPECT_EQ(a.thirdfall->falling(), !c.lands);
      EXPECT_EQ(t.sent().find("insoluble in") != std::string::npos, c.lands) << t.sent();
      if (c.lands) continue;
      // Gone for this opening: a later click lets it fall on off the page.
      EXPECT_GT(t.box(*a.dilnitric).top(), a.stageHeight());
      t.tapCentre(*a.dropperthree);
      t.ticks(30);
      EXPECT_GT(t.box(*a.dilnitric).top(), a.stageHeight());
      EXPECT_EQ(t.sent().find("insoluble in"), std::string::npos);
    }
  }
}

TEST(ConfirmationDrops, LabelsStayWhileObservationsReplaceEachOther) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.sulphateionone);
  t.tapCentre(*a.droppertestone);
  t.ticksToLand(a.firstfall);
  EXPECT_EQ(t.sent(), "white precipiate.");
  EXPECT_TRUE(a.leadsulphateppt->visible());
  t.tapCentre(*a.droppertesttwo);
  EXPECT_EQ(t.reported(), "contians barium nitrate solution");
  t.ticksToLand(a.secondfall);
  EXPECT_EQ(t.sent(), "white precipitate formed,try heating it");
  EXPECT_TRUE(a.leadsulphateppt2->visible() && a.bariumsulphateppt->visible());
  // The same drop again: the same observation again.
  a.sendtext->setText("");
  t.tapCentre(*a.droppertesttwo);
  t.ticksToLand(a.secondfall);
  EXPECT_EQ(t.sent(), "white precipitate formed,try heating it");
  EXPECT_EQ(t.reported(), "contians barium nitrate solution");
  t.tapCentre(*a.dropperthree);
  EXPECT_EQ(t.reported(), "contains dilute nitric acid");
  t.ticksToLand(a.thirdfall);
  EXPECT_EQ(t.sent(), "white precipitate is formed insoluble in dilute nitric acid");
  // Every text stands inside the page's frame, clear of the open button.
  for (auto f : {&A::reporttext, &A::sendtext}) {
    Rect r = t.box(*(a.*f));
    EXPECT_GT(r.x, 0);
    EXPECT_LT(r.right(), 560);
    EXPECT_FALSE(r.intersects(t.box(*a.sulphateionone)));
  }
}

// The chloride test's second reagent is lead(II) nitrate: its white
// precipitate, lead(II) chloride, is the one hot water dissolves. The first
// stays silver nitrate, whose precipitate stays in dilute nitric acid.
TEST(ConfirmationChemistry, TheChloridePrecipitateThatDissolvesOnHeatingIsLeadChloride) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.chlorideionone);
  t.tapCentre(*a.droppertestone);
  EXPECT_EQ(t.reported(), "it contains sliver nitrate solution");
  t.tapCentre(*a.droppertesttwo);
  EXPECT_EQ(t.reported(), "it contains lead(II) nitrate solution");
  EXPECT_FALSE(a.sliverchloride->visible() || a.leadchloridecard->visible());
  t.ticksToLand(a.secondfall);
  // The heated tube's card is lead(II) chloride's...
  EXPECT_TRUE(a.leadchloridecard->visible());
  EXPECT_EQ(a.leadchloridecard->name, "pbclion");
  EXPECT_EQ(t.sent(), "white precipitate formed");
  // ...and the silver nitrate tube shows silver chloride's, the test as it is set.
  t.ticksToLand(a.firstfall);
  EXPECT_TRUE(a.sliverchloride->visible());
  EXPECT_EQ(a.sliverchloride->name, "agion");
  // Both cards inside the page's frame, clear of each other and of the tubes.
  const Rect silver = t.box(*a.sliverchloride), lead = t.box(*a.leadchloridecard);
  for (const Rect& r : {silver, lead}) {
    EXPECT_GE(r.left(), -26);
    EXPECT_LE(r.right(), 559);
    EXPECT_LE(r.bottom(), 365);
    EXPECT_FALSE(r.intersects(t.box(*a.sulphatetube)) || r.intersects(t.box(*a.chlorinetube)));
  }
  EXPECT_FALSE(silver.intersects(lead));
}

// Dilute acid on a carbonate: effervescence, and the gas clouds the limewater.
TEST(ConfirmationChemistry, TheCarbonatesGasBubblesIntoLimewaterThatTurnsMilky) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.carbonateionone);
  ASSERT_TRUE(a.limewater && a.limewatertube && a.limewatermilk && a.deliverytube);
  EXPECT_FALSE(a.limewatermilk->visible() || a.limewaterbubbles->visible());
  t.tapCentre(*a.droppertestone);
  t.ticksToLand(a.firstfall);
  EXPECT_EQ(t.sent(), "effervescence");
  a.clock().advance(1000);
  EXPECT_TRUE(a.limewaterbubbles->visible());
  const double first = a.limewatermilk->visible() ? a.limewatermilk->alpha() : 0;
  a.clock().advance(7000);
  EXPECT_GT(a.limewatermilk->alpha(), first) << "milkier each second";
  EXPECT_GE(a.limewatermilk->alpha(), 0.8);
  EXPECT_FALSE(a.limewaterbubbles->visible()) << "no more gas";
  EXPECT_EQ(t.sent(), "effervescence: the gas turns\nlimewater milky: carbon dioxide");
}

// Tilted, the nitrate solution stays level; the brown ring is named.
TEST(ConfirmationChemistry, TheTiltedSolutionLiesLevelAndTheBrownRingIsNamed) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.nitrateionone);
  EXPECT_FALSE(a.levelliquid->visible());
  t.tapCentre(*a.droppertestone);
  t.ticksToLand(a.firstfall);
  a.clock().advance(200);
  ASSERT_EQ(a.holdernitratesoln->rotation(), 45);
  EXPECT_TRUE(a.levelliquid->visible());
  EXPECT_FALSE(a.sulphatewater->visible());
  // Its surface, the drawing's first edge, is level on the page.
  const auto& path = a.levelliquid->graphics().figures().front().path;
  ASSERT_GE(path.size(), 2u);
  const Point p0 = a.levelliquid->localToGlobal({path[0].x, path[0].y});
  const Point p1 = a.levelliquid->localToGlobal({path[1].x, path[1].y});
  EXPECT_NEAR(p0.y, p1.y, 0.5);
  t.tapCentre(*a.droppertesttwo);
  t.ticksToLand(a.secondfall);
  EXPECT_TRUE(a.brownringforming->visible());
  EXPECT_EQ(t.sent(), "a brown ring forms where the acid\nmeets the solution: a nitrate");
}

TEST(ChlorideBurner, HeatingTheRightTubeDissolvesItsPrecipitateAndTakingItAwayBringsItBack) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.chlorideionone);
  ASSERT_TRUE(a.fireholder->draggable());
  t.tapCentre(*a.droppertesttwo);
  t.ticksToLand(a.secondfall);
  auto& ppt = *a.leadchloride;
  ASSERT_TRUE(ppt.visible());
  const double width = t.box(ppt).width;

  t.dragBurner(kToRightTube, 0);
  EXPECT_EQ(t.sent(), "white precipitate soluble on heating");
  ASSERT_TRUE(a.makeleadchlorideappear->running());
  t.ticks(2);
  EXPECT_NEAR(ppt.alpha(), 0.6, 1e-9);
  EXPECT_NEAR(t.box(ppt).width, width - 0.4, 1e-9);
  t.ticks(3);
  EXPECT_EQ(ppt.alpha(), 0);  // gone after five ticks
  t.ticks(200);
  EXPECT_EQ(ppt.alpha(), 0);
  EXPECT_GE(ppt.scaleX(), 0);

  // Taken away: the precipitate is back, whole, at 8 by 8 units.
  t.dragBurner(-kToRightTube, 0);
  EXPECT_FALSE(a.makeleadchlorideappear->running());
  EXPECT_EQ(ppt.alpha(), 1);
  EXPECT_NEAR(t.box(ppt).width, 8, 1e-9);
  EXPECT_NEAR(t.box(ppt).height, 8, 1e-9);
  t.ticks(5);
  EXPECT_EQ(ppt.alpha(), 1);
}

TEST(ChlorideBurner, HeatedBeforeTheDropLandsThePrecipitateShowsAlreadyDissolved) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.chlorideionone);
  t.dragBurner(kToRightTube, 0);
  EXPECT_EQ(t.sent(), "white precipitate soluble on heating");
  t.tapCentre(*a.droppertesttwo);
  t.ticksToLand(a.secondfall);
  EXPECT_TRUE(a.leadchloride->visible());
  EXPECT_EQ(a.leadchloride->alpha(), 0);
  EXPECT_EQ(t.sent(), "white precipitate formed");
}

TEST(ChlorideBurner, TouchingTheLeftTubeAtAPressPutsItBackOnceAndForAll) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.chlorideionone);
  // Left where the left tube is about to shift to: nothing happens yet.
  t.dragBurner(kToShiftedLeft, 0);
  EXPECT_EQ(t.at(*a.fireholder), (Point{kToShiftedLeft, 0}));
  t.tapCentre(*a.droppertestone);
  t.ticksToLand(a.firstfall);
  t.ticks(1);
  ASSERT_TRUE(a.fireholder->overlaps(*a.holdernitratesoln));

  // Pressed now, it goes back beside its start; released, it stays there.
  t.dragBurner(0, 0);
  EXPECT_EQ(t.at(*a.fireholder), (Point{10, 0}));
  EXPECT_FALSE(a.fireholder->listens(PointerEventType::Press, "startdragconfirmone"));
  EXPECT_FALSE(a.fireholder->draggable());
  // From then on it cannot be picked up.
  t.dragBurner(kToRightTube, 0);
  EXPECT_EQ(t.at(*a.fireholder), (Point{10, 0}));
  EXPECT_NE(t.sent(), "white precipitate soluble on heating");
}

TEST(ChlorideBurner, ReleasedOverTheLeftTubeItGoesBackBesideItsStartAndCanBeDraggedAgain) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.chlorideionone);
  t.dragBurner(kToLeftTube, 0);
  EXPECT_EQ(t.at(*a.fireholder), (Point{10, 0}));
  EXPECT_EQ(t.sent(), "");
  t.dragBurner(kAside, 0);
  EXPECT_EQ(t.at(*a.fireholder), (Point{10 + kAside, 0}));
}

TEST(SulphateBurner, HeatingChangesNothingButTheObservation) {
  struct Case {
    double dx;
    Point ends;
    const char* sent;
  };
  for (Case c : {Case{kToRightTube, {kToRightTube, 0}, "white precipitate insoluble on heating"},
                 Case{kAside, {kAside, 0}, "white precipitate formed,try heating it"},
                 Case{kToLeftTube, {10, 0}, "white precipitate formed,try heating it"}}) {
    Confirmation t;
    auto& a = *t.app;
    t.tap(*a.sulphateionone);
    t.tapCentre(*a.droppertesttwo);
    t.ticksToLand(a.secondfall);
    t.dragBurner(c.dx, 0);
    EXPECT_EQ(t.at(*a.fireholder), c.ends);
    EXPECT_EQ(t.sent(), c.sent);
    t.ticks(10);
    EXPECT_EQ(a.leadsulphateppt2->alpha(), 1);
    EXPECT_EQ(a.leadsulphateppt2->scaleX(), 1);
    // It can always be picked up again.
    EXPECT_TRUE(a.fireholder->draggable());
    t.dragBurner(30, 0);
    EXPECT_EQ(t.at(*a.fireholder).x, c.ends.x + 30);
  }
}

TEST(NitrateTest, TheTubeIsCarriedRightAndTiltedAndTheAcidMakesTheBrownRing) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.nitrateionone);
  t.tapCentre(*a.droppertestone);
  EXPECT_EQ(t.sent(), "contains freshly prepared iron(II) sulphate solution");
  t.ticksToLand(a.firstfall);
  EXPECT_EQ(t.at(*a.leadnos), (Point{93, 111}));
  EXPECT_EQ(a.holdernitratesoln->rotation(), 0);
  t.ticks(1);
  EXPECT_EQ(t.at(*a.holdernitratesoln), (Point{400, 0}));
  EXPECT_EQ(a.holdernitratesoln->rotation(), 45);
  Rect liquid = t.box(*a.sulphatewater);
  EXPECT_NEAR(liquid.x, 265, 1);
  EXPECT_NEAR(liquid.y, 221, 1);
  EXPECT_NEAR(liquid.right(), 322, 1);
  EXPECT_NEAR(liquid.bottom(), 278, 1);

  t.tapCentre(*a.droppertesttwo);
  EXPECT_EQ(t.sent(), "contains concentrated sulphuric acid");
  t.ticks(1);
  EXPECT_EQ(t.at(*a.sulphuricaciddrop), (Point{343, 194}));
  EXPECT_DOUBLE_EQ(a.sulphuricaciddrop->rotation(), 2.35);
  EXPECT_FALSE(a.brownringforming->visible());
  EXPECT_EQ(t.ticksToLand(a.secondfall) + 1, 25);
  EXPECT_EQ(t.at(*a.sulphuricaciddrop), (Point{344, 194}));
  EXPECT_TRUE(a.brownringforming->visible());
  EXPECT_EQ(a.confirm->text(), "");

  // Again, from its rest a unit lower: the drop runs and lands again, and the ring stays.
  t.tapCentre(*a.droppertesttwo);
  EXPECT_EQ(t.ticksToLand(a.secondfall), 24);
  EXPECT_TRUE(a.brownringforming->visible());
  // The first dropper's drop now falls where the tube stood, off the page.
  t.tapCentre(*a.droppertestone);
  EXPECT_EQ(t.ticksToLand(a.firstfall), -1);
  EXPECT_GT(t.box(*a.leadnos).top(), a.stageHeight());
  EXPECT_EQ(t.at(*a.holdernitratesoln), (Point{400, 0}));
}

TEST(NitrateTest, AcidClickedBeforeTheTiltMakesTheRingOnlyIfTheTiltMeetsIt) {
  // The tilt comes 105 ticks after the first click; the acid drop crosses the
  // tilted liquid's box from its 25th to its 83rd tick.
  struct Case {
    int acidAfter;  // ticks between the first click and the acid's
    bool ring;
  };
  for (Case c : {Case{50, true}, Case{0, false}}) {
    Confirmation t;
    auto& a = *t.app;
    t.tap(*a.nitrateionone);
    t.tapCentre(*a.droppertestone);
    t.ticks(c.acidAfter);
    t.tapCentre(*a.droppertesttwo);
    t.ticks(300);
    EXPECT_EQ(a.brownringforming->visible(), c.ring) << c.acidAfter;
    EXPECT_EQ(a.secondfall->falling(), !c.ring);
    if (!c.ring) {
      EXPECT_GT(t.box(*a.sulphuricaciddrop).top(), a.stageHeight());
    }
  }
}

TEST(CarbonateTest, TheGasComesOffForEightSecondsAndForOneOnALaterLanding) {
  Confirmation t;
  auto& a = *t.app;
  t.tap(*a.carbonateionone);
  ASSERT_TRUE(a.dragtimer);
  EXPECT_FALSE(a.coppergas->visible() || a.acidreaction->visible());
  EXPECT_EQ(a.dragtimer->repeatCount(), 8);
  EXPECT_TRUE(a.dragtimer->hasTick("ondragtimer") && a.dragtimer->hasComplete("ondragtimercomplete"));
  t.tapCentre(*a.droppertestone);
  EXPECT_EQ(t.reported(), "contains dilute nitric acid");
  t.ticksToLand(a.firstfall);
  const double landed = t.clock.now();
  EXPECT_EQ(t.at(*a.leadnos), (Point{92, 146}));
  EXPECT_TRUE(a.coppergas->visible());
  EXPECT_TRUE(a.dragtimer->running());
  // The gas rises from inside the liquid.
  EXPECT_TRUE(t.box(*a.sulphatewater).contains(96, 255));
  EXPECT_EQ(a.coppergas->localToGlobal({50, 155}), (Point{96, 255}));

  t.clock.advanceTo(landed + 999);
  EXPECT_FALSE(a.acidreaction->visible());
  t.clock.advanceTo(landed + 1001);
  EXPECT_TRUE(a.acidreaction->visible());
  // A landing while the timer runs leaves it running.
  t.tapCentre(*a.droppertestone);
  t.ticksToLand(a.firstfall);
  EXPECT_EQ(a.dragtimer->currentCount(), 4);
  t.clock.advanceTo(landed + 7995);
  EXPECT_TRUE(a.coppergas->visible());
  t.clock.advanceTo(landed + 8005);
  EXPECT_FALSE(a.coppergas->visible());
  EXPECT_FALSE(a.dragtimer->running());
  EXPECT_TRUE(a.acidreaction->visible());

  // Once more: the timer is not reset, so the gas shows for one second.
  t.tapCentre(*a.droppertestone);
  t.ticksToLand(a.firstfall);
  const double again = t.clock.now();
  EXPECT_TRUE(a.coppergas->visible());
  t.clock.advanceTo(again + 995);
  EXPECT_TRUE(a.coppergas->visible());
  t.clock.advanceTo(again + 1005);
  EXPECT_FALSE(a.coppergas->visible());
  EXPECT_TRUE(a.acidreaction->visible());
}

// The burner's flame is seen behind the tubes: the burner lies below both
// tube groups, and each liquid stands on a backing inside its glass, so the
// flame does not show through the solution.
TEST(ConfirmationLook, TheFlameLiesBehindTheTubesLiquidAndGlass) {
  for (auto button : {&A::chlorideionone, &A::sulphateionone}) {
    Confirmation t;
    auto& a = *t.app;
    t.tap(*(a.*button));
    ASSERT_TRUE(a.fireholder && a.holdernitratesoln && a.holderonesolution);
    EXPECT_LT(*a.indexOf(a.fireholder.get()), *a.indexOf(a.holderonesolution.get()));
    EXPECT_LT(*a.indexOf(a.fireholder.get()), *a.indexOf(a.holdernitratesoln.get()));
    EXPECT_LT(*a.holdernitratesoln->indexOf(a.leftliquidback.get()), *a.holdernitratesoln->indexOf(a.sulphatewater.get()));
    EXPECT_LT(*a.holderonesolution->indexOf(a.rightliquidback.get()), *a.holderonesolution->indexOf(a.chloridewater.get()));
    // The backing lies inside the liquid's box.
    EXPECT_TRUE(t.box(*a.chloridewater).contains(t.box(*a.rightliquidback).x + 1, t.box(*a.rightliquidback).y + 1));
  }
}
