// The practical test page as a pupil uses it: reached from the classroom,
// tests carried out in panels, the observation table, the conclusion.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "app/practical_rows.h"
#include "widgets/contrast.h"
#include "tests/lessons_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;
using namespace saltlab::practical;
using PTest = saltlab::practical::Test;

namespace {

using Button = std::shared_ptr<videobutton> mobileapp::*;
const Button kButtons[] = {&mobileapp::watertest,     &mobileapp::heattest,      &mobileapp::hydroxidetest,
                           &mobileapp::ammoniatest,   &mobileapp::silvertest,    &mobileapp::bariumtest,
                           &mobileapp::brownringtest, &mobileapp::limewatertest, &mobileapp::observationtable,
                           &mobileapp::conclusion};

std::string oneLine(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') c = ' ';
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  }
  return out;
}

struct Practical : Lessons {
  Practical() : Lessons(Page::Practical) {}

  // Gives the page another unknown, as a fresh draw would.
  void handOut(Salt s) {
    app->unknown = s;
    app->unknowndissolved = false;
    app->observations.clear();
  }
  void open(Button b) { tapTopic(b); }
  // The panel's n-th action button (a dropper's reagent).
  void act(size_t n = 0) {
    ASSERT_LT(n, app->testactions.size());
    tap(*app->testactions[n]);
    land();
  }
  void land() {
    for (int i = 0; i < 400 && app->testfall && app->testfall->falling(); ++i) driver.frames(1);
    ASSERT_FALSE(app->testfall && app->testfall->falling()) << "the drop never landed";
  }
  Rect box(const DisplayObject& o) { return o.bounds(app.get()); }
  void carry(const DisplayObject& o, Point to) {
    Rect r = box(o);
    driver.drag(r.x + r.width / 2, r.y + r.height / 2, to.x, to.y);
  }
  void heatOnFlame() {
    Rect f = box(*app->sampleflame);
    carry(*app->sampletube, {f.x + f.width / 2, f.y - 20});
  }
  std::string row(PTest t) {
    for (const auto& r : app->observations)
      if (r.test == t) return r.observation;
    return "";
  }
  std::string lastSpoken() { return app->announcements().empty() ? "" : app->announcements().back(); }
  // Every test the page offers, carried out through its panels.
  void makeEveryTest() {
    auto reagent = [&](Button b, size_t actions) {
      open(b);
      if (app->dissolvebutton && app->dissolvebutton->visible()) tap(*app->dissolvebutton);
      for (size_t i = 0; i < actions; ++i) act(i);
      open(b);
    };
    reagent(&mobileapp::watertest, 1);
    open(&mobileapp::heattest);
    heatOnFlame();
    driver.advance(9000);
    open(&mobileapp::heattest);
    reagent(&mobileapp::hydroxidetest, 2);
    reagent(&mobileapp::ammoniatest, 2);
    for (Button b : {&mobileapp::silvertest, &mobileapp::bariumtest, &mobileapp::brownringtest,
                     &mobileapp::limewatertest})
      reagent(b, 1);
  }
};

// Every shown text on the stage with its box.
void shownTexts(const DisplayObject& o, const Stage& stage, std::vector<const TextField*>& out) {
  if (!o.visible()) return;
  if (auto* t = dynamic_cast<const TextField*>(&o)) {
    if (!t->text().empty()) out.push_back(t);
    return;
  }
  if (auto* c = dynamic_cast<const Container*>(&o))
    for (size_t i = 0; i < c->numChildren(); ++i) shownTexts(*c->childAt(i), stage, out);
}

// The colour most of a text's box shows: what its letters stand on.
uint32_t groundOf(const BitmapSurface& picture, Rect box) {
  std::map<uint32_t, int> seen;
  for (int y = int(box.y) + 1; y < int(box.bottom()) - 1; ++y)
    for (int x = int(box.x) + 1; x < int(box.right()) - 1; ++x)
      if (x >= 0 && y >= 0 && x < picture.width() && y < picture.height()) ++seen[picture.getPixel(x, y) & 0xFFFFFF];
  uint32_t best = 0;
  int most = -1;
  for (auto [c, n] : seen)
    if (n > most) best = c, most = n;
  return best;
}

}  // namespace

TEST(Practical, ReachedFromTheClassroomsNextButtonWithTheUnknownDrawn) {
  Lessons c(Page::Classroom);
  ASSERT_TRUE(c.app->nextpracticalbutton);
  EXPECT_EQ(c.app->nextpracticalbutton->x(), 218);
  EXPECT_EQ(c.app->nextpracticalbutton->y(), 319);
  c.tap(*c.app->join);  // joined or not, the pupil may go on
  std::weak_ptr<DisplayObject> frame = c.app->localframe;
  c.reach(Page::Practical);
  auto& a = *c.app;
  EXPECT_EQ(a.output->text(), "practical test: identify an unknown salt");
  EXPECT_FALSE(a.join || a.nextpracticalbutton || a.zoomicon || a.netconnection);
  EXPECT_TRUE(frame.expired());
  double y = -1;
  for (Button b : kButtons) {
    ASSERT_TRUE(a.*b);
    EXPECT_TRUE((a.*b)->visible());
    EXPECT_GT((a.*b)->y(), y);
    y = (a.*b)->y();
  }
  const auto all = unknowns();
  EXPECT_NE(std::find(all.begin(), all.end(), a.unknown), all.end());
  EXPECT_EQ(a.unknownlabel->text(), std::string("the unknown: salt ") + a.unknownletter);
  // The stage's seeded random numbers fix the draw.
  Practical again;
  EXPECT_EQ(again.app->unknown, a.unknown);
  EXPECT_EQ(again.app->unknownletter, a.unknownletter);
}

TEST(Practical, EachPanelOpensAloneAndClosesWithNothingLeft) {
  Practical p;
  auto& a = *p.app;
  for (Button b : kButtons) {
    SCOPED_TRACE((a.*b)->buttonlabel->text());
    p.open(b);
    for (Button other : kButtons) EXPECT_EQ((a.*other)->visible(), other == b);
    p.open(b);
    for (Button other : kButtons) EXPECT_TRUE((a.*other)->visible());
    EXPECT_TRUE(a.practicalpanelparts.empty());
    EXPECT_FALSE(a.testbeaker || a.testliquid || a.testfall || a.sampletube || a.sampleflame || a.samplegas ||
                 a.redstrip || a.tabletext || a.verdict || a.checkanswer || a.dissolvebutton);
    EXPECT_TRUE(a.testactions.empty() && a.cationchoices.empty() && a.anionchoices.empty());
    EXPECT_EQ(a.confirm->text(), "");
    EXPECT_EQ(a.sendtext->text(), "");
    EXPECT_TRUE(a.showing);
  }
}

// Each solution test writes its result beside the tube, speaks it and adds
// it to the table; made again, it replaces its row.
TEST(Practical, EachTestIsWrittenSpokenAndTabled) {
  struct Case {
    Button panel;
    size_t action;
    PTest test;
  };
  const Case cases[] = {
      {&mobileapp::watertest, 0, PTest::Water},         {&mobileapp::hydroxidetest, 0, PTest::HydroxideDrops},
      {&mobileapp::hydroxidetest, 1, PTest::HydroxideExcess}, {&mobileapp::ammoniatest, 1, PTest::AmmoniaExcess},
      {&mobileapp::silvertest, 0, PTest::SilverNitrate}, {&mobileapp::bariumtest, 0, PTest::BariumNitrate},
      {&mobileapp::brownringtest, 0, PTest::BrownRing}, {&mobileapp::limewatertest, 0, PTest::Limewater},
  };
  Practical p;
  p.handOut({Cation::Copper, Anion::Sulphate});
  auto& a = *p.app;
  size_t rows = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testName(c.test));
    p.open(c.panel);
    p.act(c.action);
    const std::string seen = observe(a.unknown, c.test).text;
    EXPECT_EQ(oneLine(a.confirm->text()), seen);
    EXPECT_EQ(p.lastSpoken(), std::string(testName(c.test)) + ": " + seen);
    EXPECT_EQ(p.row(c.test), seen);
    EXPECT_EQ(a.observations.size(), ++rows);
    p.act(c.action);
    EXPECT_EQ(a.observations.size(), rows);
    p.open(c.panel);
  }
  // What the tube shows: a pale blue precipitate, then copper's deep blue solution.
  p.open(&mobileapp::ammoniatest);
  p.act(0);
  EXPECT_TRUE(a.testprecipitate->visible());
  p.act(1);
  EXPECT_FALSE(a.testprecipitate->visible());
  EXPECT_TRUE(a.testcolour->visible());
  const uint32_t px = p.driver.render(1).getPixel(265, 240);  // deep blue
  EXPECT_GT(px & 0xFF, 0xC0u);
  EXPECT_LT(px >> 16 & 0xFF, 0x40u);
  EXPECT_LT(px >> 8 & 0xFF, 0x60u);
  p.open(&mobileapp::ammoniatest);
  // The table reads back every row, and is spoken as it opens.
  p.open(&mobileapp::observationtable);
  const std::string table = oneLine(a.tabletext->text());
  EXPECT_EQ(table.rfind("test | observation (salt ", 0), 0u);
  for (const auto& r : a.observations)
    EXPECT_NE(table.find(std::string(testName(r.test)) + " | " + r.observation), std::string::npos) << table;
  EXPECT_EQ(p.lastSpoken(), a.tabletext->text());
}

TEST(Practical, AnInsolubleSaltIsSaidSoAndDissolvedFirst) {
  struct Case {
    Salt salt;
    const char* button;
  };
  for (const Case& c : {Case{{Cation::Zinc, Anion::Carbonate}, "dissolve it in dilute nitric acid first"},
                        Case{{Cation::Lead, Anion::Chloride}, "dissolve it in hot water first"}}) {
    SCOPED_TRACE(nameOf(c.salt));
    Practical p;
    p.handOut(c.salt);
    auto& a = *p.app;
    p.open(&mobileapp::hydroxidetest);
    EXPECT_EQ(oneLine(a.confirm->text()), std::string("salt ") + a.unknownletter + " does not dissolve in water");
    ASSERT_TRUE(a.dissolvebutton);
    EXPECT_EQ(a.dissolvebutton->buttonlabel->text(), c.button);
    for (auto& b : a.testactions) EXPECT_FALSE(b->visible());
    p.tap(*a.dissolvebutton);
    EXPECT_EQ(p.row(PTest::Dissolving), observe(c.salt, PTest::Dissolving).text);
    EXPECT_FALSE(a.dissolvebutton->visible());
    for (auto& b : a.testactions) EXPECT_TRUE(b->visible());
    p.act(0);
    EXPECT_EQ(p.row(PTest::HydroxideDrops), "white precipitate");
    p.open(&mobileapp::hydroxidetest);
    // Dissolved once, it stays in solution for the other panels.
    p.open(&mobileapp::brownringtest);
    EXPECT_FALSE(a.dissolvebutton);
    p.act(0);
    EXPECT_EQ(p.row(PTest::BrownRing), observe(c.salt, PTest::BrownRing).text);
    p.open(&mobileapp::brownringtest);
  }
}

TEST(Practical, HeatingTheTubeOnTheFlameAsOnTheHeatingPage) {
  Practical p;
  p.handOut({Cation::Zinc, Anion::Carbonate});
  auto& a = *p.app;
  p.open(&mobileapp::heattest);
  // Put down away from the flame, nothing heats.
  p.carry(*a.sampletube, {400, 150});
  p.driver.advance(3000);
  EXPECT_FALSE(a.samplegas->parent());
  p.heatOnFlame();
  p.driver.advance(1000);
  EXPECT_EQ(a.samplegas->parent(), a.sampletube.get());
  EXPECT_EQ(a.samplesolid->colorTransform(), ColorTransform::tint(0xFFFF00));  // zinc oxide, hot
  // Damp blue litmus held in the gas turns red; the red strip stays red.
  Rect gas = p.box(*a.samplegas);
  p.carry(*a.bluestrip, {gas.x + 60, gas.y + 60});
  p.carry(*a.redstrip, {gas.x + 60, gas.y + 100});
  p.driver.advance(1000);
  EXPECT_EQ(a.bluestrip->colorTransform(), ColorTransform::tint(0xFF0000));
  EXPECT_EQ(a.redstrip->colorTransform(), ColorTransform{});
  EXPECT_EQ(p.row(PTest::Heating), "");
  p.driver.advance(7000);
  EXPECT_FALSE(a.samplegas->parent());
  EXPECT_EQ(p.row(PTest::Heating), observe(a.unknown, PTest::Heating).text);
  // Taken off the flame it cools white, put back it is yellow again.
  p.carry(*a.sampletube, {300, 180});
  EXPECT_EQ(a.samplesolid->colorTransform(), ColorTransform::tint(0xCCCCCC));
  p.heatOnFlame();
  EXPECT_EQ(a.samplesolid->colorTransform(), ColorTransform::tint(0xFFFF00));
  EXPECT_EQ(a.observations.size(), 1u);
}

// Through the page alone, every test of every unknown gives the rows' observation.
TEST(Practical, EveryUnknownThroughThePanelsGivesItsObservations) {
  Practical p;
  for (const Salt& s : unknowns()) {
    SCOPED_TRACE(nameOf(s));
    p.handOut(s);
    p.makeEveryTest();
    for (PTest t : kTests) {
      if (t == PTest::Dissolving && dissolvesInWater(s)) {
        EXPECT_EQ(p.row(t), "");
        continue;
      }
      EXPECT_EQ(p.row(t), observe(s, t).text) << testName(t);
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(Practical, TheConclusionSaysRightOrWrongAndWhatRulesAWrongOneOut) {
  Practical p;
  p.handOut({Cation::Zinc, Anion::Sulphate});
  auto& a = *p.app;
  p.open(&mobileapp::hydroxidetest);
  p.act(0);
  p.open(&mobileapp::hydroxidetest);
  p.open(&mobileapp::conclusion);
  ASSERT_EQ(a.cationchoices.size(), 9u);
  ASSERT_EQ(a.anionchoices.size(), 4u);
  p.tap(*a.checkanswer);
  EXPECT_EQ(a.verdict->text(), "choose a cation and an anion first");
  const std::string x = std::string("salt ") + a.unknownletter;
  // Iron(III) and chloride: both wrong, each with the finding that rules it out.
  p.tap(*a.cationchoices[5]);
  p.tap(*a.anionchoices[1]);
  EXPECT_EQ(a.cationchoices[5]->accessibleName(), "iron(III) ions, chosen");
  p.tap(*a.checkanswer);
  const std::string v = oneLine(a.verdict->text());
  EXPECT_NE(v.find("cation: wrong. iron(III) ions would give: red-brown precipitate (sodium hydroxide, a few "
                   "drops); " + x + " gave: white precipitate"),
            std::string::npos)
      << v;
  EXPECT_NE(v.find("anion: wrong. chloride ions would give: white precipitate insoluble in the acid (nitric acid, "
                   "then silver nitrate); " + x + " gave: no precipitate (a test not made yet)"),
            std::string::npos)
      << v;
  EXPECT_EQ(oneLine(p.lastSpoken()), v);
  // Zinc and sulphate: right.
  p.tap(*a.cationchoices[3]);
  p.tap(*a.anionchoices[0]);
  EXPECT_EQ(a.cationchoices[5]->accessibleName(), "iron(III) ions");
  p.tap(*a.checkanswer);
  EXPECT_EQ(a.verdict->text(), "cation: right, " + x + " holds zinc ions\nanion: right, " + x + " holds sulphate ions");
  // Another salt: a new unknown under a fresh letter, the table and choices empty.
  const Salt before = a.unknown;
  const char letter = a.unknownletter;
  p.tap(*a.anothersalt);
  EXPECT_NE(a.unknown, before);
  EXPECT_EQ(a.unknownletter, letter == 'Z' ? 'A' : letter + 1);
  EXPECT_TRUE(a.observations.empty());
  EXPECT_EQ(a.verdict->text(), "");
  EXPECT_FALSE(a.chosencation || a.chosenanion);
  EXPECT_EQ(a.unknownlabel->text(), std::string("the unknown: salt ") + a.unknownletter);
  EXPECT_EQ(p.lastSpoken(), std::string("a new unknown: salt ") + a.unknownletter);
}

// Every control is a stop of the keyboard, and a test can be made with it alone.
TEST(Practical, EveryControlIsAFocusStop) {
  Practical p;
  auto& a = *p.app;
  auto stops = [&] {
    std::vector<DisplayObject*> out;
    for (const auto& s : a.focus().order()) out.push_back(s.object);
    return out;
  };
  auto isStop = [&](const DisplayObject* o) {
    auto all = stops();
    return std::find(all.begin(), all.end(), o) != all.end();
  };
  for (Button b : kButtons) EXPECT_TRUE(isStop((a.*b).get()));
  p.open(&mobileapp::conclusion);
  for (auto& b : a.cationchoices) EXPECT_TRUE(isStop(b.get()));
  for (auto& b : a.anionchoices) EXPECT_TRUE(isStop(b.get()));
  EXPECT_TRUE(isStop(a.checkanswer.get()) && isStop(a.anothersalt.get()));
  p.open(&mobileapp::conclusion);
  p.open(&mobileapp::heattest);
  EXPECT_TRUE(isStop(a.sampletube.get()) && isStop(a.redstrip.get()) && isStop(a.bluestrip.get()));
  // The tube carried onto the flame with the keys alone heats.
  a.focus().focus(a.sampletube.get());
  p.driver.key(Key::Space);
  for (int i = 0; i < 11; ++i) p.driver.key(Key::Right, true);
  for (int i = 0; i < 2; ++i) p.driver.key(Key::Down, true);
  p.driver.key(Key::Space);
  EXPECT_TRUE(a.sampletube->overlaps(*a.sampleflame));
  EXPECT_TRUE(a.sampletimer->running());
  p.open(&mobileapp::heattest);
  p.open(&mobileapp::hydroxidetest);
  for (auto& b : a.testactions) EXPECT_TRUE(isStop(b.get()));
  a.focus().focus(a.testactions[0].get());
  p.driver.key(Key::Enter);
  p.land();
  EXPECT_FALSE(p.row(PTest::HydroxideDrops).empty());
}

// Every text of every panel, results and the checked answer included, reads
// at once: at least 8 units high and at 4.5:1 against what it stands on.
TEST(Practical, EveryTextReadsAtOnce) {
  Practical p;
  p.handOut({Cation::Lead, Anion::Nitrate});
  p.makeEveryTest();
  auto& a = *p.app;
  auto check = [&](const char* state) {
    SCOPED_TRACE(state);
    const BitmapSurface picture = p.driver.render(1);
    std::vector<const TextField*> texts;
    shownTexts(a, a, texts);
    ASSERT_FALSE(texts.empty());
    for (const TextField* t : texts) {
      SCOPED_TRACE(t->text());
      EXPECT_GE(t->style().size, 8);
      EXPECT_GE(contrastRatio(t->style().color, groundOf(picture, t->bounds(&a))), 4.5);
    }
  };
  check("the page");
  for (Button b : kButtons) {
    p.open(b);
    if (b == &mobileapp::conclusion) {
      p.tap(*a.cationchoices[4]);
      p.tap(*a.anionchoices[3]);
      p.tap(*a.checkanswer);
    } else if (!a.testactions.empty()) {
      p.act(0);
    }
    check((a.*b)->buttonlabel->text().c_str());
    p.open(b);
  }
}

// A screen reader names every piece of apparatus, and nothing on the page
// gives the unknown away before the pupil has concluded.
TEST(Practical, ScreenReadersHearTheApparatusButNotTheAnswer) {
  for (Salt s : {Salt{Cation::Copper, Anion::Nitrate}, Salt{Cation::Zinc, Anion::Carbonate},
                 Salt{Cation::Ammonium, Anion::Chloride}}) {
    SCOPED_TRACE(nameOf(s));
    Practical p;
    p.handOut(s);
    p.makeEveryTest();
    auto& a = *p.app;
    std::vector<std::string> heard;
    auto listen = [&] {
      for (const auto& n : a.focus().nodes())
        if (n.object != a.reporttext.get()) heard.push_back(n.name);  // the reagent's label may name any salt
    };
    for (Button b : kButtons) {
      if (b == &mobileapp::conclusion) continue;
      p.open(b);
      if (!a.testactions.empty()) p.act(0);
      listen();
      p.open(b);
    }
    p.open(&mobileapp::heattest);
    listen();
    for (const char* name : {"test tube of salt ", "damp red litmus paper", "damp blue litmus paper", "Bunsen burner"})
      EXPECT_TRUE(std::any_of(heard.begin(), heard.end(),
                              [name](const std::string& h) { return h.rfind(name, 0) == 0; }))
          << name;
    for (const auto& h : heard) {
      EXPECT_EQ(h.find(nameOf(s)), std::string::npos) << h;
      EXPECT_EQ(h.find(std::string(cation(s.cation).name) + " "), std::string::npos) << h;
    }
  }
}
