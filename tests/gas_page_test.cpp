// The gas page and its seven gas test panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gas_tests.h"
#include "lessons_fixture.h"
#include "platform/render/render.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

// Works the gas page as a pupil does, by taps and drags, and reads the results from the app's
// public members. GasLab starts on the gas page and adds the gestures; the tests run them over the
// entries of gasTests(), which supply the expected texts, tints and fields. A panel has to be
// opened before its strips, nose or eye can be used, and the same button closes it again. Many
// tests therefore note child, frame step or timer counts first and compare them after closing. The
// last tests check the liquid's ripple and the layout of the observations.
constexpr Rect kPlumeBox{220, 100, 160, 180};

// The gas page, with helpers for what a pupil does in a panel.
struct GasLab : Lessons {
  GasLab() : Lessons(Page::Gases) {}
  // Bound to the base's app, which is already built when this member is initialised.
  mobileapp& a = *app;

  // The table names each button by a pointer to member, so one entry works on whichever app the
  // test has made. The same tap opens a closed panel and closes an open one, which is why tests
  // call this twice.
  void open(const GasTest& g) { tap(*(a.*g.button)); }
  // Drags an object by the middle of its box so that its middle lands on `to`.
  void carry(const DisplayObject& o, Point to) {
    // The box is read at the moment of the drag, so an object can be carried again from wherever
    // it was last put down.
    Rect r = o.bounds(app.get());
    driver.drag(r.x + r.width / 2, r.y + r.height / 2, to.x, to.y);
  }
  // The plume covers x 220 to 380 and y 100 to 280, so the default point lies well inside it.
  void dropInGas(const std::shared_ptr<litmus>& strip, Point to = {270, 200}) { carry(*strip, to); }
  // A strip 50 wide centred on x 120 ends at 145, well short of the plume's left edge at 220.
  void dropBeside(const std::shared_ptr<litmus>& strip) { carry(*strip, {120, 250}); }
  void showNose() { tap(*a.smelltest); }
  // The nose is carried by its picture, the right end of its box.
  void noseTo(Point to) {
    // Here the target is where the gripped point lands, not the middle of the box as in carry: the
    // box's right edge ends 15 to the right of it and its top 20 above.
    Rect r = a.nosep->bounds(app.get());
    driver.drag(r.right() - 15, r.y + 20, to.x, to.y);
  }
  void noseInGas() { noseTo({285, 130}); }
};

// Gives the colour a strip shows: its own while it has no transform, otherwise the transform's
// offsets packed as RGB, so offsets 255, 0, 0 read as 0xFF0000. The multipliers are not looked at,
// so the answer holds only for a tint that replaces the colour entirely, with offsets from 0 to
// 255.
uint32_t colourOf(const litmus& strip) {
  const ColorTransform& t = strip.colorTransform();
  if (t.identity()) return strip._color;
  return (uint32_t(t.redOffset) << 16) | (uint32_t(t.greenOffset) << 8) | uint32_t(t.blueOffset);
}

std::string textOf(const mobileapp& a, TextFieldPtr mobileapp::*field) { return (a.*field)->text(); }

// The fields an observation can be written to. Tests walk the list to show that a result went to
// its own field and left the others empty.
TextFieldPtr mobileapp::*const kFields[] = {&mobileapp::reporttext, &mobileapp::sendtext,
                                                  &mobileapp::colortext, &mobileapp::confirm};

void expectFieldsEmpty(const mobileapp& a, const std::string& why) {
  for (auto f : kFields) EXPECT_EQ(textOf(a, f), "") << why;
}

// The panel's objects, none of which may outlive it.
bool anyPanelObject(const mobileapp& a) {
  // One leftover is enough to make this true, so expecting false demands that all of them are
  // gone. A true result does not mean that a panel is complete.
  return a.oxygenbeaker || a.waterclipping || a.waterbitmapdata || a.waterstill || a.waterdisplacement ||
         a.watereffect || a.generalgas || a.redlitmuspapergas || a.bluelitmuspapergas || a.confirmatorytest ||
         a.smelltest || a.eyecolor || a.eyetestgas || a.nosep || a.bluelitmustimer || a.redlitmustimer ||
         !a.bleachingtimers.empty();
}

}  // namespace

TEST(GasPage, ReplacesTheHeatingButtonsWithTheSevenGasesAndANextButton) {
  Lessons t(Page::Gases);
  auto& a = *t.app;
  // The pointers are joined with "or", so a single one still set fails the check.
  EXPECT_FALSE(a.carbonatef || a.nitratef || a.sulphatef || a.chloridef || a.gobuttontwo);
  EXPECT_TRUE(a.heatingparts.empty());
  EXPECT_TRUE(a.boundtwo && a.linetwo && a.reporttext && a.sendtext && a.colortext && a.confirm);
  EXPECT_EQ(a.output->text(), "identification of gases in the laboratory");

  struct Expected {
    std::shared_ptr<videobutton> mobileapp::*button;
    const char* caption;
    const char* handler;
  };
  const Expected buttons[] = {
      {&mobileapp::oxtext, "Oxygen gas", "ontextclick"},
      {&mobileapp::carbondioxidetext, "carbondioxide gas", "oncarbondioxidetext"},
      {&mobileapp::ammoniatext, "Ammonia gas", "onammoniatext"},
      {&mobileapp::chlorinetext, "chlorine gas", "onchlorinetext"},
      {&mobileapp::hydrogenchloridetext, "hydrogenchloride gas", "onhydrogenchloridetext"},
      {&mobileapp::sulphurdioxidetext, "sulphurdioxide gas", "onsulphurdioxidetext"},
      {&mobileapp::nitrogendioxidegastext, "nitrogendioxide gas", "onnitrogendioxidegastext"},
  };
  double lastY = 0;
  for (const auto& b : buttons) {
    const auto& button = a.*b.button;
    ASSERT_TRUE(button) << b.caption;
    EXPECT_EQ(button->buttonlabel->text(), b.caption);
    EXPECT_TRUE(button->listens(PointerEventType::Click, b.handler)) << b.caption;
    EXPECT_TRUE(button->visible());
    // One column at the left edge, top to bottom in this order, none touching.
    EXPECT_LT(button->x(), 40);
    // Every button must start more than 20 below the one before. As lastY begins at 0, the first
    // must also lie below 20.
    EXPECT_GT(button->y(), lastY + 20) << b.caption;
    lastY = button->y();
  }
  ASSERT_TRUE(a.nextbuttonthree);
  EXPECT_EQ((Point{a.nextbuttonthree->x(), a.nextbuttonthree->y()}), (Point{263, 326}));
  EXPECT_TRUE(a.nextbuttonthree->visible());
}

TEST(GasPage, LeavingItReleasesItsButtonsInOneCall) {
  Lessons t(Page::Gases);
  auto& a = *t.app;
  size_t before = a.numChildren();
  a.gasparts.releaseAll();
  // Seven gas buttons, the next button and the instruction line make nine direct children of the
  // app.
  EXPECT_EQ(a.numChildren(), before - 9) << "the buttons and the page's instruction line";
  EXPECT_FALSE(a.oxtext || a.chlorinetext || a.nitrogendioxidegastext || a.nextbuttonthree || a.instruction);
  // The page's frame and report fields are not among gasparts, so they must survive the release.
  EXPECT_TRUE(a.boundtwo && a.reporttext);
}

TEST(GasPanel, EachGasOpensTheApparatusAndItsButtonClosesIt) {
  for (const auto& g : gasTests()) {
    SCOPED_TRACE(g.caption);
    GasLab t;
    auto& a = t.a;
    // Taken before the panel opens, so that closing it can be held against the exact earlier
    // state.
    size_t ticks = a.clock().frameSubscribers(), children = a.numChildren();
    t.open(g);
    EXPECT_FALSE(a.showing);
    // Only the open gas's own button stays visible, since it is also the way to close the panel.
    for (auto* b : a.gasButtons()) EXPECT_EQ(b->visible(), b == (a.*g.button).get());
    EXPECT_FALSE(a.nextbuttonthree->visible());

    ASSERT_TRUE(a.oxygenbeaker && a.waterclipping && a.generalgas && a.redlitmuspapergas && a.bluelitmuspapergas);
    EXPECT_EQ((Point{a.oxygenbeaker->x(), a.oxygenbeaker->y()}), (Point{234, 200}));
    EXPECT_EQ(a.oxygenbeaker->scaleX(), 2);
    EXPECT_EQ((Point{a.waterclipping->x(), a.waterclipping->y()}), (Point{243, 230}));
    EXPECT_EQ(a.waterclipping->blendMode(), BlendMode::Multiply);
    // The liquid lies inside the tube.
    Rect tube = a.oxygenbeaker->bounds(&a), liquid = a.waterclipping->bounds(&a);
    EXPECT_TRUE(tube.contains(liquid.x, liquid.y) && tube.contains(liquid.right(), liquid.bottom()))
        << liquid.bottom() << " below the tube's " << tube.bottom();
    EXPECT_EQ(a.generalgas->bounds(&a), kPlumeBox);
    EXPECT_EQ(a.generalgas->_color, g.plume);
    // A gas without a blend mode of its own is drawn with the normal one.
    EXPECT_EQ(a.generalgas->blendMode(), g.plumeBlend.value_or(BlendMode::Normal));
    EXPECT_EQ(a.redlitmuspapergas->bounds(&a), (Rect{46, 331, 50, 25}));
    EXPECT_EQ(a.bluelitmuspapergas->bounds(&a), (Rect{134, 331, 50, 25}));
    EXPECT_EQ(colourOf(*a.redlitmuspapergas), 0xFF0000u);
    EXPECT_EQ(colourOf(*a.bluelitmuspapergas), 0x0000FFu);
    // The three tests in a column right of the gas, top to bottom.
    ASSERT_TRUE(a.confirmatorytest && a.smelltest && a.eyecolor);
    EXPECT_EQ(a.confirmatorytest->buttonlabel->text(), "Confirmatory Test");
    EXPECT_EQ(a.smelltest->buttonlabel->text(), "smell for the gas");
    EXPECT_EQ(a.eyecolor->buttonlabel->text(), "Color of Gas");
    EXPECT_GE(a.confirmatorytest->x(), kPlumeBox.right());
    EXPECT_LT(a.confirmatorytest->y(), a.smelltest->y());
    EXPECT_LT(a.smelltest->y(), a.eyecolor->y());
    // Stacking, bottom to top.
    std::vector<DisplayObject*> order = {a.oxygenbeaker.get(),      a.waterclipping.get(),
                                         a.generalgas.get(),        a.redlitmuspapergas.get(),
                                         a.bluelitmuspapergas.get(), a.confirmatorytest.get()};
    // Each neighbouring pair is compared, which is enough to prove the order of the whole list.
    for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(*a.indexOf(order[i - 1]), *a.indexOf(order[i]));
    EXPECT_FALSE(a.eyetestgas || a.nosep);
    // These flags read the other way round from what one may expect: they are true at rest and
    // turn false while the eye, the nose or the confirmatory text is shown. The flag showing works
    // likewise for the panel itself.
    EXPECT_TRUE(a.buttonshow && a.noseshow && a.back);
    // The liquid's frame step and the plume's own.
    EXPECT_EQ(a.clock().frameSubscribers(), ticks + 2);

    t.open(g);
    EXPECT_TRUE(a.showing);
    EXPECT_FALSE(anyPanelObject(a));
    for (auto* b : a.gasButtons()) EXPECT_TRUE(b->visible());
    EXPECT_TRUE(a.nextbuttonthree->visible());
    EXPECT_EQ(a.numChildren(), children);
    EXPECT_EQ(a.clock().frameSubscribers(), ticks);
  }
}

TEST(GasPanel, StripsDroppedIntoTheGasReportAndTakeTheirColour) {
  for (const auto& g : gasTests()) {
    for (bool red : {true, false}) {
      SCOPED_TRACE(std::string(g.caption) + (red ? ", red strip" : ", blue strip"));
      // A new lab for each strip and gas, so that no text or tint is left from the run before.
      GasLab t;
      auto& a = t.a;
      t.open(g);
      const auto& strip = red ? a.redlitmuspapergas : a.bluelitmuspapergas;
      const StripResult& r = red ? g.red : g.blue;
      // The strip's own colour, which it must still show where the gas has no tint for it.
      const uint32_t home = strip->_color;

      t.dropBeside(strip);
      expectFieldsEmpty(a, "released outside the gas");
      EXPECT_EQ(colourOf(*strip), home);

      // Only its corner in the plume's box counts as in the gas.
      t.dropInGas(strip, {kPlumeBox.x - 20, kPlumeBox.bottom() - 8});
      // The strip's middle goes to (200, 272), so it covers x 175 to 225 and y 259.5 to 284.5.
      // That overlaps the plume by 5 across and 20.5 down, with the middle itself outside.
      ASSERT_TRUE(strip->bounds(&a).intersects(kPlumeBox));
      EXPECT_EQ(textOf(a, r.field), r.text);
      for (auto f : kFields) {
        if (f != r.field) { EXPECT_EQ(textOf(a, f), ""); }
      }
      // A result without a tint means that the gas leaves this strip's colour alone.
      EXPECT_EQ(colourOf(*strip), r.tint.value_or(home));

      // Dropped again: the text again, the tint kept.
      (a.*r.field)->setText("");
      // The field was emptied first, so the text can only come from this second drop.
      t.dropInGas(strip);
      EXPECT_EQ(textOf(a, r.field), r.text);
      EXPECT_EQ(colourOf(*strip), r.tint.value_or(home));
    }
  }
}

TEST(GasPanel, WhatIsCarriedIsWhatIsTestedEvenWhenPutDownOnAnotherObject) {
  const GasTest& ammonia = gasTests()[2];
  GasLab t;
  auto& a = t.a;
  t.open(ammonia);
  // Both strips into the narrow plume, the red one onto the blue one.
  t.dropInGas(a.bluelitmuspapergas);
  // Both drops use the default point, so the red strip comes to lie exactly over the blue one. The
  // text and tint must still be those of the carried strip, not of the one found under the
  // pointer.
  t.dropInGas(a.redlitmuspapergas);
  EXPECT_EQ(a.reporttext->text(), ammonia.red.text);
  EXPECT_EQ(colourOf(*a.redlitmuspapergas), 0x0000FFu);
  // The nose put down on the eye, which came later: still smelt.
  t.showNose();
  t.tap(*a.eyecolor);
  Rect eye = a.eyetestgas->bounds(&a);
  t.noseTo({eye.x + 10, eye.y + 10});
  // The gripped end lies on the eye, outside the plume; it is the rest of the nose's box, reaching
  // left, that touches the gas.
  ASSERT_TRUE(a.nosep->bounds(&a).intersects(kPlumeBox));
  EXPECT_EQ(a.sendtext->text(), ammonia.smell);
}

TEST(GasPanel, ChemistryOfTheStrips) {
  // What each gas does to damp litmus paper: the colour each strip shows
  // just after it is dropped in, and ten seconds later.
  struct Case {
    const char* caption;
    uint32_t red, blue, redLater, blueLater;
  };
  const Case cases[] = {
      {"Oxygen gas", 0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF},
      {"carbondioxide gas", 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000},  // weakly acidic
      {"Ammonia gas", 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF},        // alkaline
      {"chlorine gas", 0xFF0000, 0xFF0000, 0xFFFFFF, 0xFFFFFF},       // acidic, then bleaches
      {"hydrogenchloride gas", 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000},
      {"sulphurdioxide gas", 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000},
      {"nitrogendioxide gas", 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000},
  };
  // The cases are matched to the gases by position, so the two lists must be equally long; the
  // caption check in the loop catches a change of order.
  ASSERT_EQ(std::size(cases), gasTests().size());
  for (size_t i = 0; i < gasTests().size(); ++i) {
    const auto& g = gasTests()[i];
    const auto& c = cases[i];
    SCOPED_TRACE(c.caption);
    ASSERT_STREQ(g.caption, c.caption);
    GasLab t;
    auto& a = t.a;
    t.open(g);
    // The two strips go to separate places inside the plume, red over x 225 to 275 and blue over x
    // 295 to 345, so neither lies on the other.
    t.dropInGas(a.redlitmuspapergas, {250, 180});
    t.dropInGas(a.bluelitmuspapergas, {320, 230});
    EXPECT_EQ(colourOf(*a.redlitmuspapergas), c.red);
    EXPECT_EQ(colourOf(*a.bluelitmuspapergas), c.blue);
    t.driver.advance(10000);
    EXPECT_EQ(colourOf(*a.redlitmuspapergas), c.redLater);
    EXPECT_EQ(colourOf(*a.bluelitmuspapergas), c.blueLater);
  }
}

TEST(GasPanel, ChlorineTurnsTheBlueStripRedAtOnceAndWhiteForGoodTenSecondsLater) {
  const GasTest& chlorine = gasTests()[3];
  GasLab t;
  auto& a = t.a;
  t.open(chlorine);
  auto& blue = a.bluelitmuspapergas;
  t.dropInGas(blue);
  EXPECT_EQ(colourOf(*blue), 0xFF0000u);
  EXPECT_EQ(a.reporttext->text(), "it turns blue litmus paper to red and then bleeches it to white");
  t.driver.advance(5000);
  // A second drop while the first timer runs: it runs on, and a new one starts.
  t.dropInGas(blue, {260, 220});
  // Each drop of a strip not yet bleached starts its own timer, without stopping or replacing the
  // earlier one.
  EXPECT_EQ(a.clock().runningTimers(), 2u);
  // By the test's own steps this is 5000 + 4990 = 9990 ms after the first drop, 10 ms short of the
  // bleaching. The next 20 ms carry it past the mark.
  t.driver.advance(4990);
  EXPECT_EQ(colourOf(*blue), 0xFF0000u);
  t.driver.advance(20);
  EXPECT_EQ(colourOf(*blue), 0xFFFFFFu);  // the first timer's completion
  EXPECT_EQ(a.clock().runningTimers(), 1u);

  // Bleaching cannot be undone: dropped into the gas again, the white strip
  // stays white and starts no timer.
  t.dropInGas(blue, {300, 150});
  EXPECT_EQ(colourOf(*blue), 0xFFFFFFu);
  EXPECT_EQ(a.clock().runningTimers(), 1u);
  t.driver.advance(5000);
  EXPECT_EQ(colourOf(*blue), 0xFFFFFFu);
  // The second timer has now run out as well, 10010 ms after its drop, and has found a strip that
  // was already white.
  EXPECT_EQ(a.clock().runningTimers(), 0u);

  // The red strip is bleached too, on the same timing.
  t.dropInGas(a.redlitmuspapergas);
  EXPECT_EQ(a.reporttext->text(), "it bleaches red litmus paper");
  EXPECT_EQ(colourOf(*a.redlitmuspapergas), 0xFF0000u);
  t.driver.advance(10010);
  EXPECT_EQ(colourOf(*a.redlitmuspapergas), 0xFFFFFFu);
}

TEST(GasPanel, ClosingChlorineWithinTheTenSecondsLeavesNoTimerAndReopensFresh) {
  const GasTest& chlorine = gasTests()[3];
  GasLab t;
  auto& a = t.a;
  t.open(chlorine);
  t.dropInGas(a.bluelitmuspapergas);
  t.dropInGas(a.bluelitmuspapergas, {300, 150});
  t.dropInGas(a.redlitmuspapergas);
  // Two drops of the blue strip and one of the red give three timers.
  EXPECT_EQ(a.clock().runningTimers(), 3u);
  t.driver.advance(4000);
  // Closes the panel about six seconds before the bleaching is due, so the timers must be stopped
  // by the closing and not by running out.
  t.open(chlorine);
  EXPECT_EQ(a.clock().runningTimers(), 0u);
  EXPECT_FALSE(anyPanelObject(a));
  t.driver.advance(20000);  // nothing left to fire
  t.open(chlorine);
  EXPECT_EQ(colourOf(*a.redlitmuspapergas), 0xFF0000u);
  EXPECT_EQ(colourOf(*a.bluelitmuspapergas), 0x0000FFu);
  // The earlier drops wrote their texts before the panel closed, so empty fields show that closing
  // cleared them.
  expectFieldsEmpty(a, "reopened");
}

TEST(GasPanel, TheNoseReportsTheSmellOnlyInTheGasAndHidingItClearsTheSmell) {
  for (const auto& g : gasTests()) {
    SCOPED_TRACE(g.caption);
    GasLab t;
    auto& a = t.a;
    t.open(g);
    t.showNose();
    ASSERT_TRUE(a.nosep);
    EXPECT_FALSE(a.noseshow);
    EXPECT_EQ((Point{a.nosep->x(), a.nosep->y()}), (Point{164.3, 54.2}));
    // Where it first stands it is out of the gas: picked up and put down
    // there, it smells nothing.
    EXPECT_FALSE(a.nosep->bounds(&a).intersects(kPlumeBox));
    // The target is the gripped point itself, 15 in from the right edge and 54.2 + 20 = 74.2 down,
    // so the nose is pressed and released without moving.
    t.noseTo({t.a.nosep->bounds(&a).right() - 15, 74.2});
    // With the grip at x 150 the nose's right edge is at 165, still left of the plume.
    t.noseTo({150, 250});
    expectFieldsEmpty(a, "nose outside the gas");

    t.noseInGas();
    EXPECT_EQ(textOf(a, g.smellField), g.smell);
    t.showNose();  // hides it
    EXPECT_FALSE(a.nosep);
    EXPECT_TRUE(a.noseshow);
    EXPECT_EQ(textOf(a, g.smellField), "");
  }
}

TEST(GasPanel, CarbonDioxideAndHydrogenChlorideShareOneFieldBetweenStripsAndSmell) {
  struct Case {
    size_t gas;
    TextFieldPtr mobileapp::*shared;
  };
  // The numbers are positions in gasTests(): 1 is carbondioxide and 4 is hydrogenchloride.
  for (const Case& c : {Case{1, &mobileapp::reporttext}, Case{4, &mobileapp::sendtext}}) {
    const GasTest& g = gasTests()[c.gas];
    SCOPED_TRACE(g.caption);
    GasLab t;
    auto& a = t.a;
    t.open(g);
    t.dropInGas(a.bluelitmuspapergas);
    EXPECT_EQ(textOf(a, c.shared), g.blue.text);
    t.showNose();
    t.noseInGas();
    EXPECT_EQ(textOf(a, c.shared), g.smell);  // the smell replaces the strip's observation
    t.dropInGas(a.redlitmuspapergas);
    EXPECT_EQ(textOf(a, c.shared), g.red.text);  // and a strip replaces the smell
    t.showNose();                                // hiding the nose empties the field, whatever it holds
    EXPECT_EQ(textOf(a, c.shared), "");
    // Nothing went anywhere else.
    for (auto f : kFields) {
      if (f != c.shared) { EXPECT_EQ(textOf(a, f), ""); }
    }
  }
}

TEST(GasPanel, TheEyeTellsTheColourAndTheConfirmatoryTestToggles) {
  for (const auto& g : gasTests()) {
    SCOPED_TRACE(g.caption);
    GasLab t;
    auto& a = t.a;
    t.open(g);
    t.tap(*a.eyecolor);
    ASSERT_TRUE(a.eyetestgas);
    EXPECT_FALSE(a.buttonshow);
    EXPECT_EQ((Point{a.eyetestgas->x(), a.eyetestgas->y()}), (Point{424, 267}));
    EXPECT_EQ(a.colortext->text(), "");  // shown, not yet clicked
    t.tapCentre(*a.eyetestgas);
    EXPECT_EQ(a.colortext->text(), g.colour);
    a.colortext->setText("");
    // The text was wiped just before, so this shows that a further click on the eye writes it
    // again.
    t.tapCentre(*a.eyetestgas);
    EXPECT_EQ(a.colortext->text(), g.colour);
    t.tap(*a.eyecolor);
    EXPECT_FALSE(a.eyetestgas);
    EXPECT_TRUE(a.buttonshow);
    EXPECT_EQ(a.colortext->text(), "");

    t.tap(*a.confirmatorytest);
    EXPECT_FALSE(a.back);
    EXPECT_EQ(a.confirm->text(), g.confirmatory);
    EXPECT_GE(lessonLines(g.confirmatory), 2);
    t.tap(*a.confirmatorytest);
    EXPECT_TRUE(a.back);
    EXPECT_EQ(a.confirm->text(), "");
  }
}

TEST(GasPanel, ClosingFromAnyCombinationOfTestsLeavesTheRestStateAndTheNextPanelFresh) {
  // Each of the four bits switches one test on, so the 16 rounds cover every combination. Round 5,
  // binary 0101, uses the eye and the confirmation but neither nose nor strips.
  for (int combo = 0; combo < 16; ++combo) {
    const bool eye = combo & 1, nose = combo & 2, confirmation = combo & 4, strips = combo & 8;
    SCOPED_TRACE("eye " + std::to_string(eye) + ", nose " + std::to_string(nose) + ", confirmation " +
                 std::to_string(confirmation) + ", strips " + std::to_string(strips));
    // The remainder walks through the seven gases, and the next panel is always three further on,
    // hence never the same gas: round 5 opens gas 5 and then gas 1.
    const GasTest& g = gasTests()[combo % gasTests().size()];
    const GasTest& next = gasTests()[(combo + 3) % gasTests().size()];
    GasLab t;
    auto& a = t.a;
    // Taken after the lab is built and before the panel opens, so the later comparison counts only
    // what the panel itself made.
    size_t ticks = a.clock().frameSubscribers(), children = a.numChildren(), live = liveDisplayObjects();
    t.open(g);
    if (strips) {
      t.dropInGas(a.redlitmuspapergas, {250, 180});
      t.dropInGas(a.bluelitmuspapergas, {320, 230});
    }
    if (eye) {
      t.tap(*a.eyecolor);
      t.tapCentre(*a.eyetestgas);
    }
    if (nose) {
      t.showNose();
      t.noseInGas();
    }
    if (confirmation) t.tap(*a.confirmatorytest);
    // The liquid has no filter until its first frame, so a few frames are run to close a panel
    // that is fully in motion.
    t.driver.frames(3);
    // Closes with whatever tests are still showing; none is put away first, so the closing has to
    // do it.
    t.open(g);

    EXPECT_TRUE(a.showing && a.buttonshow && a.noseshow && a.back);
    EXPECT_FALSE(anyPanelObject(a));
    expectFieldsEmpty(a, "closed");
    EXPECT_EQ(a.numChildren(), children);
    EXPECT_EQ(a.clock().frameSubscribers(), ticks);
    EXPECT_EQ(a.clock().runningTimers(), 0u);
    EXPECT_EQ(liveDisplayObjects(), live);

    t.open(next);
    EXPECT_FALSE(a.eyetestgas || a.nosep);
    EXPECT_EQ(a.confirm->text(), "");
    EXPECT_TRUE(a.redlitmuspapergas->colorTransform().identity());
    EXPECT_TRUE(a.bluelitmuspapergas->colorTransform().identity());
    // A single tap must show the text. Had the flag been left over from the last panel, this tap
    // would hide it instead.
    t.tap(*a.confirmatorytest);
    EXPECT_EQ(a.confirm->text(), next.confirmatory);
  }
}

TEST(GasPanel, TheLiquidRipplesTheSameWayEveryOpeningAndStaysInsideItsOutline) {
  const GasTest& g = gasTests()[0];
  GasLab t;
  auto& a = t.a;
  // Opens the panel, runs the given frames, checks the ripple and closes again, returning a copy
  // of the displacement map. Every call goes through a complete opening, so two calls with the
  // same count can be compared.
  auto mapAfter = [&](int frames) {
    t.open(g);
    EXPECT_TRUE(a.waterclipping->filters().empty());  // until the first frame
    t.driver.frames(frames);
    // The offsets grow from zero at every opening, by 10 across for the first and 5 down for the
    // second: after 7 frames they are 70 and 35.
    EXPECT_EQ(a.offset[0], (Point{10.0 * frames, 0}));
    EXPECT_EQ(a.offset[1], (Point{0, 5.0 * frames}));
    EXPECT_EQ(a.waterclipping->filters(), (FilterList{a.waterdisplacement}));
    EXPECT_EQ(a.waterdisplacement->map(), a.waterbitmapdata);
    EXPECT_EQ(a.waterdisplacement->scaleX(), 10);
    EXPECT_EQ(a.waterdisplacement->scaleY(), 60);
    Rect liquid = a.waterclipping->bounds(a.waterclipping.get());
    // The map is as large as the liquid's own box, with fractions rounded up so that the last
    // partly covered column and row are included.
    EXPECT_EQ(a.waterbitmapdata->width(), int(std::ceil(liquid.width)));
    EXPECT_EQ(a.waterbitmapdata->height(), int(std::ceil(liquid.height)));
    // Copied now, because closing the panel releases the map and the next opening makes another.
    auto copy = a.waterbitmapdata->clone();

    // Shaken, the liquid draws nothing where it did not draw before.
    const int w = copy->width(), h = copy->height();
    BitmapSurface still(w, h, true, 0), shaken(w, h, true, 0);
    // The filters are set aside for the unshaken drawing and put back before the second, so the
    // two pictures differ by the displacement alone.
    auto filters = a.waterclipping->filters();
    a.waterclipping->setFilters({});
    drawInto(still, *a.waterclipping);
    a.waterclipping->setFilters(filters);
    drawInto(shaken, *a.waterclipping);
    int outside = 0, moved = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Counts pixels that were fully clear and now have an alpha above 8 of 255; anything
        // fainter is tolerated as edge smoothing.
        outside += (still.getPixel32(x, y) >> 24) == 0 && (shaken.getPixel32(x, y) >> 24) > 8;
        moved += still.getPixel32(x, y) != shaken.getPixel32(x, y);
      }
    EXPECT_EQ(outside, 0);
    // More than a twentieth of the pixels must change: over 400 for a map of 100 by 80. Without
    // this, a filter that did nothing would pass the check above.
    EXPECT_GT(moved, w * h / 20);  // and it does move
    t.open(g);
    return copy;
  };
  auto first = mapAfter(7);
  t.driver.frames(30);  // time passes while no panel is open
  auto again = mapAfter(7);
  // Compares every pixel of the two maps, so the ripple may depend only on the frames since
  // opening, not on the time that passed in between.
  EXPECT_TRUE(std::equal(first->data(), first->data() + first->width() * first->height(), again->data()));
}

TEST(GasPanel, TheObservationsStandBesideTheApparatusClearOfEachOtherAndOnTheBoard) {
  // The board's plain part: right of the backdrop's coloured band, inside its frame.
  const Rect board{72, 35, 558 - 72, 364 - 35};
  for (const auto& g : gasTests()) {
    SCOPED_TRACE(g.caption);
    GasLab t;
    auto& a = t.a;
    t.open(g);
    t.tap(*a.eyecolor);
    t.showNose();
    struct Shown {
      const char* what;
      TextFieldPtr mobileapp::*field;
      Rect box;
    };
    std::vector<Shown> shown;
    // Records the field's box straight away, because a later test may put another text into the
    // same field. On an empty text the assertion leaves only this lambda, so the entry is missing
    // but the test goes on.
    auto note = [&](const char* what, TextFieldPtr mobileapp::*field) {
      ASSERT_NE(textOf(a, field), "") << what;
      shown.push_back({what, field, (a.*field)->bounds(&a)});
    };
    // The strips, nose, eye and confirmation are each used and noted in turn, so no text is
    // replaced before its box is known.
    t.dropInGas(a.redlitmuspapergas, {250, 180});
    note("red strip", g.red.field);
    t.dropInGas(a.bluelitmuspapergas, {320, 230});
    note("blue strip", g.blue.field);
    t.noseInGas();
    note("smell", g.smellField);
    t.tapCentre(*a.eyetestgas);
    note("colour", &mobileapp::colortext);
    t.tap(*a.confirmatorytest);
    note("confirmation", &mobileapp::confirm);

    // Where the apparatus and controls stand before the pupil moves anything.
    GasLab fresh;
    // A second, untouched lab is needed because the strips and the nose in the first have been
    // dragged away from their places.
    fresh.open(g);
    fresh.tap(*fresh.a.eyecolor);
    fresh.showNose();
    const std::pair<const char*, Rect> furniture[] = {
        {"open gas button", (fresh.a.*g.button)->bounds(&fresh.a)},
        {"tube", fresh.a.oxygenbeaker->bounds(&fresh.a)},
        {"red strip", fresh.a.redlitmuspapergas->bounds(&fresh.a)},
        {"blue strip", fresh.a.bluelitmuspapergas->bounds(&fresh.a)},
        {"Confirmatory Test", fresh.a.confirmatorytest->bounds(&fresh.a)},
        {"smell for the gas", fresh.a.smelltest->bounds(&fresh.a)},
        {"Color of Gas", fresh.a.eyecolor->bounds(&fresh.a)},
        {"eye", fresh.a.eyetestgas->bounds(&fresh.a)},
        {"nose", fresh.a.nosep->bounds(&fresh.a)},
    };
    for (size_t i = 0; i < shown.size(); ++i) {
      const auto& s = shown[i];
      EXPECT_GE(s.box.x, board.x) << s.what;
      EXPECT_LE(s.box.right(), board.right()) << s.what;
      EXPECT_GE(s.box.y, board.y) << s.what;
      EXPECT_LE(s.box.bottom(), board.bottom()) << s.what;
      for (const auto& [name, box] : furniture) EXPECT_FALSE(s.box.intersects(box)) << s.what << " on " << name;
      // Starting from i + 1 compares each pair once and never a text with itself.
      for (size_t j = i + 1; j < shown.size(); ++j) {
        if (shown[j].field == s.field) continue;  // one field's texts replace each other
        EXPECT_FALSE(s.box.intersects(shown[j].box)) << s.what << " on " << shown[j].what;
      }
    }
  }
}
