// The sample groups of the heating page: what an opening makes and in what
// order, closing and reopening, tubes heating together or heated twice, the
// peculiarities of single tubes, and the overlaps that depend on geometry.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/heating_rows.h"
#include "assets/artwork.h"
#include "heating_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = mobileapp;
using Get = std::function<DisplayObject*(A&)>;
// Turns a member pointer into a getter that is applied to an app later on. Page is deduced apart
// from mobileapp, so a field declared in one of its base classes is accepted as well.
template <class T, class Page>
Get f(std::shared_ptr<T> Page::*field) {
  // Captures the member pointer and not an object, so each call reads the field as it is at that
  // moment: the new piece after a reopening, null once the field is empty.
  return [field](A& a) -> DisplayObject* { return (a.*field).get(); };
}

// What one opening is expected to make. The member pointers are resolved against the bench's app
// inside each test, so the same row serves a first opening and a reopening.
struct Opening {
  const char* name;
  ButtonField button;
  std::vector<Get> stacking;  // on the stage, bottom to top
  std::vector<TubeField> tubes;
  // The x is left out because the opening test expects 0 for each strip. The fields also serve to
  // move the strips into the gas.
  std::vector<std::pair<StripField, double>> strips;  // and their y
  std::vector<std::pair<ContainerPtr A::*, Point>> equations;
  bool stripsDraggable = false;
  TubeField holdsButton = nullptr;  // while it heats the group cannot be closed
};

// The expected places are spelled out here and not read from heating::groups(), so a place changed
// in that table has to be changed here too. Designated initializers must keep the order in which
// Opening declares its members.
const Opening kOpenings[] = {
    {.name = "carbonates",
     .button = &A::carbonatef,
     .stacking = {f(&A::candle), f(&A::amq), f(&A::cmq), f(&A::znq), f(&A::redpaper), f(&A::bluepaper),
                  f(&A::redpaper1), f(&A::bluepaper1), f(&A::redpaper2), f(&A::bluepaper2), f(&A::candlefired),
                  f(&A::testone), f(&A::testtwo), f(&A::testthree)},
     .tubes = {&A::testone, &A::testtwo, &A::testthree},
     .strips = {{&A::redpaper, 100}, {&A::bluepaper, 149}, {&A::redpaper1, 186}, {&A::bluepaper1, 220},
                {&A::redpaper2, 257}, {&A::bluepaper2, 290}},
     .equations = {{&A::znq, {207, 291}}, {&A::cmq, {207, 287}}, {&A::amq, {214, 291}}},
     .holdsButton = &A::testone},
    {.name = "nitrates",
     .button = &A::nitratef,
     .stacking = {f(&A::candle), f(&A::redpapertwo), f(&A::redpaper1), f(&A::bluepaper1), f(&A::redpaper2),
                  f(&A::bluepaper2), f(&A::bluepapertwo), f(&A::candlefired), f(&A::testone), f(&A::lcn),
                  f(&A::zcn), f(&A::ccn), f(&A::testtwo), f(&A::testthree)},
     .tubes = {&A::testone, &A::testtwo, &A::testthree},
     .strips = {{&A::redpapertwo, 100}, {&A::bluepapertwo, 149}, {&A::redpaper1, 186}, {&A::bluepaper1, 220},
                {&A::redpaper2, 257}, {&A::bluepaper2, 290}},
     .equations = {{&A::ccn, {155, 319}}, {&A::lcn, {155, 319}}, {&A::zcn, {155, 319}}}},
    {.name = "sulphates",
     .button = &A::sulphatef,
     .stacking = {f(&A::candle), f(&A::am), f(&A::cs), f(&A::zs), f(&A::irons), f(&A::candlefired),
                  f(&A::testone), f(&A::testtwo), f(&A::testthree), f(&A::testfour), f(&A::redpaperthree),
                  f(&A::bluepaperthree), f(&A::redpaper1), f(&A::bluepaper1), f(&A::redpaper2), f(&A::bluepaper2),
                  f(&A::redpaper3), f(&A::bluepaper3)},
     .tubes = {&A::testone, &A::testtwo, &A::testthree, &A::testfour},
     .strips = {{&A::redpaperthree, 100}, {&A::bluepaperthree, 149}, {&A::redpaper1, 186}, {&A::bluepaper1, 220},
                {&A::redpaper2, 257}, {&A::bluepaper2, 290}, {&A::redpaper3, 331}, {&A::bluepaper3, 365}},
     .equations = {{&A::cs, {164, 305}}, {&A::zs, {165, 315}}, {&A::irons, {159, 312}}, {&A::am, {162, 321}}}},
    {.name = "chloride",
     .button = &A::chloridef,
     .stacking = {f(&A::candle), f(&A::candlefired), f(&A::testone), f(&A::redpaperfour), f(&A::bluepaperfour)},
     .tubes = {&A::testone},
     .strips = {{&A::redpaperfour, 186}, {&A::bluepaperfour, 264}},
     .stripsDraggable = true},
};

// Each TEST_P below runs once per row of kOpenings, with the row's name as suffix. GoogleTest
// accepts letters, digits and underscores there, so a new row's name must keep to them.
class EveryGroup : public ::testing::TestWithParam<Opening> {};

// What the page holds between openings.
struct Baseline {
  // Taken with a Bench already built and compared while that Bench still lives:
  // liveDisplayObjects() takes no app, so the count is not tied to one bench, and another bench
  // built in between could shift it.
  size_t tree, ticks, live;
  explicit Baseline(Bench& t)
      : tree(treeSize(*t.app)), ticks(t.clock.frameSubscribers()), live(liveDisplayObjects()) {}
  // Tree, frame subscribers and live objects are compared with the stored counts, but timers with
  // zero, since a closed page has no heating that could need one.
  void expectBackTo(Bench& t) const {
    EXPECT_EQ(treeSize(*t.app), tree);
    EXPECT_EQ(t.clock.frameSubscribers(), ticks) << "an effect still animates";
    EXPECT_EQ(t.clock.runningTimers(), 0u);
    EXPECT_EQ(liveDisplayObjects(), live);
  }
};

Point at(const DisplayObject& o) { return {o.x(), o.y()}; }

}  // namespace

// Checks a fresh opening against its row: which buttons stay, the order of the pieces, then the
// places of tubes, strips and equations.
TEST_P(EveryGroup, OpeningBuildsTheGroupInItsStackingOrderAndHidesTheOtherButtons) {
  const Opening& o = GetParam();
  Bench t;
  auto& a = t.a();
  t.open(o.button);
  EXPECT_FALSE(a.showing);
  // The open group's own button stays visible because the same button closes the group again.
  for (auto* b : a.groupButtons()) EXPECT_EQ(b->visible(), b == (a.*o.button).get());
  EXPECT_FALSE(a.gobuttontwo->visible());

  size_t last = 0;
  for (size_t i = 0; i < o.stacking.size(); ++i) {
    // The two assertions that follow end the test early if the piece is null or not a direct child
    // of the page, since the index lookup below dereferences its result.
    DisplayObject* obj = o.stacking[i](a);
    ASSERT_TRUE(obj) << i;
    ASSERT_EQ(obj->parent(), &a) << i;
    size_t index = *a.indexOf(obj);
    // Only the relative order counts. Indices such as 12, 15, 16 pass, so other children of the
    // page may lie between the pieces, but a swapped pair fails.
    if (i > 0) {
      EXPECT_GT(index, last) << "piece " << i << " lies above the one before";
    }
    last = index;
  }
  EXPECT_EQ(at(*a.candle), (Point{489, 262}));
  EXPECT_EQ(at(*a.candlefired), (Point{515, 290}));
  // Homes are matched by the tube's position in the row: a group of three uses the first three,
  // the chloride group just 230.
  const Point homes[] = {{230, 125}, {287, 125}, {347, 125}, {395, 125}};
  for (size_t i = 0; i < o.tubes.size(); ++i) {
    auto& tube = *(a.*o.tubes[i]);
    EXPECT_EQ(at(tube), homes[i]);
    EXPECT_EQ(tube.numChildren(), 2u) << "glass and salt; the gas is not attached yet";
    EXPECT_FALSE(tube.accessibleName().empty());
  }
  // The strip sits at x 0 while its visible patch starts at 15, so a strip's position and the
  // place where it can be seen and gripped differ by that inset.
  for (auto [strip, y] : o.strips) {
    auto& s = *(a.*strip);
    EXPECT_EQ(at(s), (Point{0, y}));
    EXPECT_EQ(s.scaleX(), 0.5);
    EXPECT_TRUE(s.visible());
    EXPECT_EQ(s.draggable(), o.stripsDraggable);
    Rect r = s.bounds(&a);
    EXPECT_EQ(r, (Rect{15, y, 50, 25})) << "a 50 by 25 patch at the left edge of the bench";
  }
  // The equations wait hidden at their final places; a tap on a tube or its drop makes the
  // matching one visible.
  for (auto [eq, place] : o.equations) {
    EXPECT_EQ(at(*(a.*eq)), place);
    EXPECT_FALSE((a.*eq)->visible());
  }
  EXPECT_EQ(t.clock.runningTimers(), 0u);
}

// Closes a group in the middle of its heatings, then checks that nothing made by the opening
// survives, that no timer fires afterwards, and that a second opening starts from untouched
// pieces.
TEST_P(EveryGroup, ClosingWhileEveryTubeHeatsEndsItAllAndReopeningIsFresh) {
  const Opening& o = GetParam();
  Bench t;
  auto& a = t.a();
  a.colortext->setText("kept");  // another page's field: the group leaves it alone
  // Must come before the opening, so that the counts describe the page with its buttons alone.
  Baseline before(t);
  t.open(o.button);
  // Weak pointers watch the pieces without owning them, so an expired one proves that neither the
  // page, a listener nor an effect still holds the piece.
  std::vector<std::weak_ptr<DisplayObject>> made;
  for (auto& g : o.stacking) made.push_back(g(a)->weak_from_this());
  // The tube in holdsButton is left at home: from its first tick to its end the group's button has
  // no click listener, and the close below would do nothing.
  for (auto tube : o.tubes)
    if (tube != o.holdsButton) t.putOnFlame(tube);
  // Each drop shows its own tube's pair and hides the others, so the visibility test leaves just
  // the strips that can be dragged: the last tube's pair, or both chloride strips.
  for (auto [strip, y] : o.strips)
    if ((a.*strip)->visible()) t.moveStrip(strip, Bench::inPlume(*a.testone, {-40, -60}, 0));
  // Two ticks have passed and the third is half a second away. The shortest heating lasts 8
  // seconds, so every tube put on the flame is still heating at the close.
  t.seconds(2.5);
  t.close(o.button);
  EXPECT_TRUE(a.showing);
  for (auto* b : a.groupButtons()) EXPECT_TRUE(b->visible());
  EXPECT_TRUE(a.gobuttontwo->visible());
  EXPECT_EQ(a.reporttext->text(), "");
  EXPECT_EQ(a.sendtext->text(), "");
  EXPECT_EQ(a.confirm->text(), "");
  EXPECT_EQ(a.colortext->text(), "kept");
  for (auto& w : made) EXPECT_TRUE(w.expired()) << "released";
  EXPECT_FALSE(a.candle || a.candlefired || a.testone || a.testfour);
  // Longer than the longest heating, 20 seconds, so a timer that outlived the close would have run
  // to its completion by now and written or changed something.
  t.seconds(30);  // no tick or completion of the heatings under way
  EXPECT_EQ(a.confirm->text() + a.sendtext->text() + a.reporttext->text(), "");
  before.expectBackTo(t);

  t.open(o.button);
  // A drop makes its pair draggable and the gas may tint it. Neither may carry over: the strips
  // must have their opening state again.
  for (auto [strip, y] : o.strips) {
    EXPECT_TRUE(untinted(*(a.*strip)));
    EXPECT_EQ((a.*strip)->draggable(), o.stripsDraggable);
  }
  for (auto tube : o.tubes) {
    // Child 0 is the glass and child 1 the salt; the gas would come on top of them at the first
    // tick.
    auto& salt = *(a.*tube)->childAt(1);
    EXPECT_TRUE(salt.colorTransform().redMultiplier > 0) << "untinted";
    EXPECT_GT(salt.scaleX(), 0.25) << "at full size";
  }
  t.close(o.button);
  before.expectBackTo(t);
}

INSTANTIATE_TEST_SUITE_P(Heating, EveryGroup, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- heatings that meet ----

TEST(HeatingGroup, ADropOnAHeatingTubeNeitherRestartsNorLengthensItsHeating) {
  // Follows one heating through a second drop. The tube goes on the flame at 0 s, is dropped again
  // at 5.5 s, and must still end at 10 s.
  Bench t;
  auto& a = t.a();
  t.open(&A::nitratef);
  t.putOnFlame(&A::testtwo);  // lead(II) nitrate, 10 seconds
  t.seconds(4);
  // Put in the gas after the fourth tick, so the fifth, at 5 s, is the first to test it. The clock
  // then stands at 5.5 s, between two ticks.
  t.moveStrip(&A::bluepaper1, Bench::inPlume(*a.testtwo, {-40, -60}, 1));
  t.seconds(1.5);
  ASSERT_EQ(a.confirm->text(), "it changes blue litmus paper to red");
  // The copper(II) nitrate pair shows (its tube put on the flame clear of the
  // other, which would take the release), then the lead(II) nitrate tube
  // goes on the flame again.
  t.moveTube(&A::testone, {510, 170});
  // The copper(II) nitrate drop has swapped the visible pair for its own, which gives the second
  // lead(II) nitrate drop something to bring back.
  EXPECT_FALSE(a.bluepaper1->visible());
  t.moveTube(&A::testtwo, kAside);
  t.putOnFlame(&A::testtwo);
  EXPECT_TRUE(a.bluepaper1->visible() && a.redpaper1->visible()) << "the drop shows its pair again";
  EXPECT_FALSE(a.bluepapertwo->visible());
  // Five ticks before the second drop and still five after it. A restarted timer would count from
  // 0 here.
  EXPECT_EQ(a.leadtimer->currentCount(), 5);
  // 5.5 + 4.5 = 10 seconds since the first drop, so the tenth tick and the completion have just
  // run.
  t.seconds(4.5);
  EXPECT_FALSE(a.leadgas) << "ended ten seconds after the first drop";
  EXPECT_FALSE(a.leadtimer->running());
  EXPECT_TRUE(a.testtwo->listens(PointerEventType::Press, "dragtesttwoleadagain"));
}

TEST(HeatingGroup, TwoTubesHeatTogetherEachTestingItsOwnPair) {
  // Two heatings run at once, with the copper(II) nitrate's strip lying in both gases. Each timer
  // must test its own pair and no other, whichever pair is visible.
  Bench t;
  auto& a = t.a();
  t.open(&A::nitratef);
  t.putOnFlame(&A::testone);  // copper(II) nitrate, 8 s
  t.moveStrip(&A::bluepapertwo, Bench::inPlume(*a.testone, {-40, -60}, 1));
  // Dropped slightly off the first tube, so that both stand on the flame and the second gas also
  // covers the strip already lying there.
  t.moveTube(&A::testtwo, {kOnFlame.x + 12, kOnFlame.y + 4});  // lead(II) nitrate, its gas over the same strip
  t.seconds(1);
  EXPECT_EQ(a.nitrogengas->parent(), a.testone.get());
  EXPECT_EQ(a.leadgas->parent(), a.testtwo.get());
  // Only the last tube's pair shows, but the hidden strip is still tested by its own tube.
  EXPECT_FALSE(a.bluepapertwo->visible());
  EXPECT_TRUE(a.bluepaper1->visible());
  EXPECT_TRUE(tintedTo(*a.bluepapertwo, 0xFF0000));
  EXPECT_EQ(a.confirm->text(), "it changes blue litmus paper to red");
  // The place tells which tube wrote the text: copper(II) nitrate writes at 175, 108 and lead(II)
  // nitrate at 183, 91, although their words for blue litmus are the same.
  EXPECT_EQ((Point{a.confirm->x(), a.confirm->y()}), (Point{175, 108}));
  EXPECT_TRUE(untinted(*a.bluepaper1)) << "the lead(II) nitrate pair stayed at the edge of the bench";
  // 1 + 7 = 8 seconds ends the copper(II) nitrate. The lead(II) nitrate has two more to go, which
  // the next step lets pass.
  t.seconds(7);
  EXPECT_FALSE(a.nitrogengas);
  EXPECT_TRUE(a.leadgas);
  t.seconds(2);
  EXPECT_FALSE(a.leadgas);
}

// The flame matters at the drop alone. Once started, the timer runs on wherever the tube is, and
// the gas, a child of the tube, moves along with it.
TEST(HeatingGroup, AHeatingTubeTakenOffTheFlameKeepsHeatingAndTestsWhereItsGasIs) {
  Bench t;
  auto& a = t.a();
  t.open(&A::sulphatef);
  t.putOnFlame(&A::testone);  // copper(II) sulphate
  t.seconds(2);
  t.moveTube(&A::testone, {300, 200});
  // The place is worked out from the tube after its move; one taken while it stood on the flame
  // would miss the gas.
  t.moveStrip(&A::bluepaperthree, Bench::inPlume(*a.testone, {-40, -60}, 1));
  t.seconds(1);
  EXPECT_TRUE(tintedTo(*a.bluepaperthree, 0xFF0000));
  EXPECT_EQ(a.confirm->text(), "damp blue litmus paper turns to red");
  EXPECT_EQ((Point{a.confirm->x(), a.confirm->y()}), (Point{181, 96}));
  // 2 + 1 + 7 = 10 seconds, the full heating, most of it spent away from the flame.
  t.seconds(7);
  EXPECT_FALSE(a.coppergas) << "it heated to its end off the flame";
  EXPECT_TRUE(tintedTo(*a.coppersulphate, 0x000000));
}

// ---- single tubes ----

TEST(HeatingGroup, WhileZincCarbonateHeatsItsGroupButtonDoesNothing) {
  // The first tick takes the click listener off the group's button and the completion puts it
  // back. Both ends of that span are tested: closing during it and closing just before it starts.
  Bench t;
  auto& a = t.a();
  t.open(&A::carbonatef);
  t.putOnFlame(&A::testone);
  t.seconds(1);
  EXPECT_FALSE(a.carbonatef->listens(PointerEventType::Click, "oncarbonatef"));
  t.close(&A::carbonatef);
  EXPECT_FALSE(a.showing) << "still open";
  EXPECT_TRUE(a.testone);
  // With the second already passed this makes ten, so the completion has run and the button works
  // again.
  t.seconds(9);
  EXPECT_TRUE(a.carbonatef->listens(PointerEventType::Click, "oncarbonatef"));
  t.close(&A::carbonatef);
  EXPECT_TRUE(a.showing);
  // Between the drop and the first tick the button still closes the group.
  t.open(&A::carbonatef);
  t.putOnFlame(&A::testone);
  // Half a second is short of the first tick, so the listener is still there and the close goes
  // through.
  t.seconds(0.5);
  t.close(&A::carbonatef);
  EXPECT_TRUE(a.showing);
  // Past the moment of the first tick. Had the closed group's timer lived on, it would have taken
  // the listener away and left the button dead.
  t.seconds(2);
  EXPECT_TRUE(a.carbonatef->listens(PointerEventType::Click, "oncarbonatef"));
}

TEST(HeatingGroup, CopperSulphateStripsCannotBePickedUpAfterItsHeating) {
  Bench t;
  auto& a = t.a();
  t.open(&A::sulphatef);
  t.putOnFlame(&A::testone);
  // Nine of the ten ticks, so that the strip can be pressed just before the completion makes it
  // undraggable.
  t.seconds(9);
  // A drag under way at the completion still ends at its release.
  Point p = t.patch(*a.redpaperthree);
  t.driver.press(p.x, p.y);
  ASSERT_EQ(t.app->dragged(), a.redpaperthree.get());
  t.seconds(1);
  // The tenth tick fell between press and release. The strip still follows the pointer, from x 0
  // to 100, so losing its draggable state does not cut off a drag already begun.
  t.driver.release(p.x + 100, p.y);
  EXPECT_FALSE(t.app->dragged());
  EXPECT_EQ(a.redpaperthree->x(), 100);
  for (auto strip : {&A::redpaperthree, &A::bluepaperthree}) {
    Point q = t.patch(*(a.*strip));
    t.driver.press(q.x, q.y);
    EXPECT_FALSE(t.app->dragged());
    t.driver.release(q.x, q.y);
    EXPECT_FALSE((a.*strip)->draggable());
  }
  // The strips of another tube put on the flame still can.
  t.moveTube(&A::testone, kAside);
  // This drop shows the third tube's pair and makes it draggable, so the ban stays with the
  // copper(II) sulphate's own strips.
  t.putOnFlame(&A::testthree);
  Point q = t.patch(*a.bluepaper2);
  t.driver.press(q.x, q.y);
  EXPECT_EQ(t.app->dragged(), a.bluepaper2.get());
  t.driver.release(q.x, q.y);
}

TEST(HeatingGroup, TheChlorideStripsCarryFromTheStartAndShowAmmoniaFirstThenHydrogenChloride) {
  // Ticks 1 to 5 act as ammonia and tick 6 as hydrogen chloride. The red strip lies in the gas
  // from the start, the blue one from the second tick on.
  Bench t;
  auto& a = t.a();
  t.open(&A::chloridef);
  // Moved before the tube is on the flame, which works because these strips are draggable from the
  // opening on.
  t.moveStrip(&A::redpaperfour, {200, 100});
  EXPECT_EQ(t.patch(*a.redpaperfour), (Point{200, 100}));
  t.putOnFlame(&A::testone);
  // Ammonia, the lighter gas, reaches the red strip first: it turns blue.
  t.moveStrip(&A::redpaperfour, Bench::inPlume(*a.testone, {-40, -60}, 0));
  t.seconds(1);
  ASSERT_TRUE(a.redpaperfour->overlaps(*a.ammoniumchloridegas));
  EXPECT_TRUE(tintedTo(*a.redpaperfour, 0x0000FF));
  EXPECT_EQ(a.confirm->text(), "ammonia reaches it first:\ndamp red litmus paper turns blue");
  // A blue strip in the gas while only ammonia reaches it stays blue.
  t.moveStrip(&A::bluepaperfour, Bench::inPlume(*a.testone, {-40, -60}, 1));
  // The clock stands at 5 s: the blue strip has been through four ticks of ammonia without a
  // change.
  t.seconds(4);
  EXPECT_TRUE(untinted(*a.bluepaperfour));
  // Then the hydrogen chloride turns blue litmus red.
  t.seconds(1);
  EXPECT_TRUE(tintedTo(*a.bluepaperfour, 0xFF0000));
  // The red strip, turned blue by the ammonia, is turned back to red by the acid gas at the sixth
  // tick.
  EXPECT_TRUE(tintedTo(*a.redpaperfour, 0xFF0000));
  EXPECT_EQ(a.confirm->text(), "then hydrogen chloride turns\ndamp blue litmus paper red");
  EXPECT_TRUE(a.redpaperfour->visible() && a.bluepaperfour->visible());
  EXPECT_EQ(a.sendtext->text(), "");
  EXPECT_NE(a.reporttext->text(), "");
}

// ---- geometry ----

// Below the tubes, a strip lying in the gas is still what a press picks up:
// the pointer goes through the gas to it, not to the tube behind.
TEST(HeatingGroup, BelowTheTubesAStripInTheGasIsPickedUpBeforeTheTubeBehindIt) {
  // In these two groups the strips lie below the tubes in the stacking, so a tube could take a
  // press meant for a strip. The red strip of each group's first tube stands for the rest.
  for (auto group : {&A::carbonatef, &A::nitratef}) {
    Bench t;
    auto& a = t.a();
    t.open(group);
    t.putOnFlame(&A::testone);
    t.seconds(1);
    // Both texts are emptied so that a drop run a second time would show: the click that ends a
    // drop writes the tube's description to reporttext again.
    a.sendtext->setText("");
    a.reporttext->setText("");
    StripField red = group == &A::carbonatef ? &A::redpaper : &A::redpapertwo;
    // The gas hangs 40 units higher on a carbonate's tube than on a nitrate's, so the strip has to
    // be aimed differently.
    Point off = group == &A::carbonatef ? Point{-40, -100} : Point{-40, -60};
    Point into = Bench::inPlume(*a.testone, off, 0);
    ASSERT_NE(t.app->targetAt(into), a.testone.get()) << "the gas takes no pointer";
    t.moveStrip(red, into);
    EXPECT_EQ(t.patch(*(a.*red)), into) << "the strip stays where it was let go";
    // The strip took the release: the tube's drop did not run again.
    EXPECT_EQ(a.reporttext->text(), "");
    EXPECT_EQ(a.sendtext->text(), "");
    t.driver.press(into.x, into.y);
    EXPECT_EQ(t.app->dragged(), (a.*red).get());
    t.driver.release(into.x, into.y);
  }
}

TEST(HeatingGroup, AboveTheTubesAStripInTheGasIsPickedUpItself) {
  // The sulphate strips lie above the tubes in the stacking, so here the strip wins the press by
  // its own position.
  Bench t;
  auto& a = t.a();
  t.open(&A::sulphatef);
  t.putOnFlame(&A::testone);
  t.seconds(1);
  Point into = Bench::inPlume(*a.testone, {-40, -60}, 0);
  t.moveStrip(&A::redpaperthree, into);
  t.driver.press(into.x, into.y);
  EXPECT_EQ(t.app->dragged(), a.redpaperthree.get());
  t.driver.release(into.x, into.y);
}

TEST(HeatingGroup, AHiddenStripCannotBePressed) {
  Bench t;
  auto& a = t.a();
  t.open(&A::carbonatef);
  t.putOnFlame(&A::testtwo);  // shows the second pair, hides the first
  // The hidden strip still has a place, so the press lands exactly where it would have been
  // gripped.
  Point p = t.patch(*a.bluepaper);
  t.driver.press(p.x, p.y);
  EXPECT_NE(t.app->dragged(), a.bluepaper.get());
  t.driver.release(p.x, p.y);
}

TEST(HeatingGroup, TheFlamesInvisibleBaseStripCounts) {
  // The flame's box runs from y 218 to its base strip at 290..291, x 500..540.
  struct Case {
    // Where the tube's own position ends up, which the cases treat as its top left corner.
    Point tubeAt;
    bool heats;
  };
  // At 290.5 just half a unit of the base strip is covered and that is enough; at 291 the edges
  // merely touch and nothing starts. At 541 the tube is right of the box, and from 150 it reaches
  // down into it.
  for (Case c : {Case{{520, 290.5}, true}, Case{{520, 291}, false}, Case{{541, 200}, false},
                 Case{{511, 150}, true}}) {
    SCOPED_TRACE(testing::Message() << c.tubeAt.x << "," << c.tubeAt.y);
    // A new bench for each case, since a heating started by one would still be running in the
    // next.
    Bench t;
    t.open(&A::chloridef);
    t.moveTube(&A::testone, c.tubeAt);
    EXPECT_EQ(t.a().ammoniumchloridetimer->running(), c.heats);
  }
}

// Compares what each group's table stacks with what it releases. The order of release is not
// checked, only that both hold the same pieces equally often.
TEST(HeatingGroup, TheGroupsReleaseEverythingTheyMakeExactlyOnce) {
  using heating::Piece;
  for (const heating::GroupRow* g : heating::groups()) {
    SCOPED_TRACE(g->listener);
    std::vector<Piece> expected = g->stacking;
    // The stacking lists what goes straight on the stage. Salts and plumes live inside the tubes,
    // so they are added by hand: three tubes bring six more pieces.
    for (size_t i = 0; i < g->tubes.size(); ++i) {
      expected.push_back(heating::salt(static_cast<int>(i)));
      expected.push_back(heating::plume(static_cast<int>(i)));
    }
    auto key = [](const Piece& p) { return std::tuple(int(p.kind), p.index, int(p.paper)); };
    // Multisets keep duplicates, so a piece released twice fails here just as one left out does.
    std::multiset<std::tuple<int, int, int>> made, released;
    for (auto& p : expected) made.insert(key(p));
    for (auto& p : g->release) released.insert(key(p));
    EXPECT_EQ(made, released);
  }
}

TEST(HeatingGroup, EquationCardsStayOnTheBoardAtTheirPlaces) {
  // The frame's inner bottom edge; full size only before a carbonate's drop.
  constexpr double kBoardBottom = 365, kStageRight = 640;
  for (const heating::GroupRow* g : heating::groups())
    for (auto& e : g->equations) {
      SCOPED_TRACE(e.artwork);
      auto card = artwork(e.artwork);
      // Bounds in the card's own units, taken at full size. Adding the card's place gives its far
      // edges on the stage; a card shown at 0.5 or 0.6 reaches less far.
      Rect r = card->bounds();
      EXPECT_LE(e.at.y + r.bottom(), kBoardBottom);
      EXPECT_LE(e.at.x + r.right(), kStageRight);
    }
}
