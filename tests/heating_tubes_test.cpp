// Every tube of the heating page, driven through the pointer and the clock:
// its description, its drop on the flame, each second of heating, its litmus
// strips in the gas, its end and what a later drag does.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/stage_helpers.h"
#include "heating_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = mobileapp;
// Where the two text fields stand when the page opens. They are the expected places for a row that
// names none of its own.
constexpr Point kReportStart{219.55, 318.45}, kSendStart{220, 53};
// Measured from the tube's own position, since the gas is its child. The carbonates' gas sits 40
// units higher.
constexpr Point kCarbonateGas{-40, -100}, kOtherGas{-40, -60};
constexpr uint32_t kWhite = 0xFFFFFF, kBrown = 0xFF9966;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000, kYellow = 0xFFFF00, kGrey = 0xCCCCCC;
constexpr uint32_t kLeadOxideHot = 0xB4441C;  // red-brown
// The carbonates' texts stand clear of the tubes, the gas and the cards.
constexpr Point kCarbonateDescribedAt{131, 252}, kCarbonateDropAt{171, 50}, kLitmusAt{175, 108};

// What one tick does to the strips lying in the gas. The defaults describe an acid gas: red litmus
// is left alone and blue turns red. The ammonia rows override them.
struct Litmus {
  TextFieldPtr A::*field = nullptr;  // where the results go; nullptr: none are written
  const char* red = nullptr;         // the text for the red strip in the gas
  // Without a place the text is expected where sendtext stood after the drop, so leaving it out
  // suits just the rows that write to sendtext.
  std::optional<Point> redAt = std::nullopt;
  const char* blue = nullptr;
  std::optional<Point> blueAt = std::nullopt;
  // Both tests write into the same field, so with two strips in the gas the later one's text
  // remains. For zinc carbonate this is false, and the red strip's text is what can be read.
  bool blueLast = true;  // the blue test runs after the red one
  // nullopt means the strip must stay untinted even while it lies in the gas.
  std::optional<uint32_t> redTurns = std::nullopt, blueTurns = kRed;
};

// Everything expected of one tube through its life: description, drop, ticks, completion and later
// drags. Rows use designated initializers, which must follow this order of declaration; a member
// left out gets its default or, without one, zero or null.
struct Tube {
  const char* name;
  ButtonField group;
  TubeField tube;
  ContainerPtr A::*salt;
  const char* description;
  std::optional<Point> describedAt = std::nullopt;  // nullopt: `reporttext` stays where it was
  ContainerPtr A::*equation = nullptr;
  // A tap before the drop shows the equation at the first scale, the drop at the second. The
  // carbonates shrink from 1 to 0.6 or 0.5, while the nitrates and sulphates stay at 0.6.
  double scaleBeforeDrop = 1, scaleAfterDrop = 1;
  // Null means that the drop writes nothing and sendtext stays empty.
  const char* dropText = nullptr;  // into `sendtext`
  std::optional<Point> dropAt = std::nullopt;
  // Null for the chloride, whose strips show from the opening on. tubesWithStrips() goes by the
  // red one, so a row must set both or neither.
  StripField red = nullptr, blue = nullptr;  // the pair the drop shows
  std::unique_ptr<Timer> A::*timer;
  // Both the timer's repeat count and the length of the heating in seconds, as it ticks once a
  // second.
  int seconds;
  std::shared_ptr<gas> A::*plume;
  uint32_t gasColour;
  Point gasOffset;
  // The salt's colour from the first tick on. The completion may replace it: copper(II) sulphate
  // turns white at the ticks and black at the end.
  std::optional<uint32_t> tickTint = std::nullopt;
  // Taken off both width and height at each tick, in the tube's units. At 2 a tick, ten ticks take
  // away 20, and the size stops at zero.
  double shrink = 0;
  std::optional<uint32_t> residue = std::nullopt;  // the completion's tint
  // The listener names for press and release until the completion, and those that replace them
  // afterwards.
  DragNames first, after;
  // Colours after the heating: at a press, at a release on the flame and at a release away from
  // it. nullopt leaves the colour as it was; no row sets pressTint, so a press alone changes
  // nothing.
  std::optional<uint32_t> pressTint = std::nullopt, onFlameTint = std::nullopt, offFlameTint = std::nullopt;
  Litmus litmus = {};
};

// The texts are compared character by character with what the page writes, so their spelling,
// spacing and line breaks are part of the expectation.
const Tube kTubes[] = {
    {.name = "zinc carbonate", .group = &A::carbonatef, .tube = &A::testone, .salt = &A::picture,
     .description = "this testube contains zinc carbonate\n  decomposes on heating as shown in the equation below",
     .describedAt = kCarbonateDescribedAt, .equation = &A::znq, .scaleAfterDrop = 0.6,
     .dropText = "the white solid decomposes when strongly heated to \nform asolid which is yellow when hot and on "
                 "cooling\nturns white",
     .dropAt = kCarbonateDropAt, .red = &A::redpaper, .blue = &A::bluepaper, .timer = &A::timer, .seconds = 10, .plume = &A::gasone,
     .gasColour = kWhite, .gasOffset = kCarbonateGas, .residue = kYellow,
     .first = {"onpicturedrag", "onpicturedrop"}, .after = {"ontestonedrag", "ontestonedrop"},
     .onFlameTint = kYellow, .offFlameTint = kGrey,
     .litmus = {.field = &A::sendtext, .red = "is has no effect", .blue = "it turns blue litmus paper red",
                .blueLast = false}},
    {.name = "copper(II) carbonate", .group = &A::carbonatef, .tube = &A::testtwo, .salt = &A::coppercarbonatesalt,
     .description = "contains copper(II) carbonate and\ndecomposes as shown the equation below",
     .describedAt = kCarbonateDescribedAt, .equation = &A::cmq,
     .scaleAfterDrop = 0.6, .dropText = "is green solid decomposes on heating as shown by\nequation above",
     .dropAt = kCarbonateDropAt, .red = &A::redpaper1, .blue = &A::bluepaper1, .timer = &A::timercarbon,
     .seconds = 10, .plume = &A::carbongas, .gasColour = kWhite, .gasOffset = kCarbonateGas, .residue = kBlack,
     .first = {"dragtesttwo", "droptesttwo"}, .after = {"ontesttwodrag", "ontesttwostop"},
     .litmus = {.field = &A::sendtext, .red = "it has no effect on red litmus paper",
                .blue = "it turns damp blue litmus paper to red"}},
    // Ammonia: the red strip turns blue, the blue one stays blue.
    {.name = "ammonium carbonate", .group = &A::carbonatef, .tube = &A::testthree,
     .salt = &A::ammoniumcarbonatesalt, .description = "this testtube contains ammonium carbonate",
     .describedAt = kCarbonateDescribedAt, .equation = &A::amq, .scaleAfterDrop = 0.5,
     .dropText = "Ammonium carbonate decomposes on heating to\nform ammonia gas,carbondioxide,and water leaving "
                 "\nbehind no residue and equation of reaction as shown\nbelow",
     .dropAt = kCarbonateDropAt, .red = &A::redpaper2, .blue = &A::bluepaper2, .timer = &A::ammotimer, .seconds = 20, .plume = &A::ammoniumgas,
     .gasColour = kWhite, .gasOffset = kCarbonateGas, .shrink = 1,
     .first = {"ondragtestthree", "ondroptestthree"}, .after = {"dragagaintestthree", "dropagaintestthree"},
     .litmus = {.field = &A::confirm, .red = "it changes red litmus paper to blue", .redAt = kLitmusAt,
                .blue = "it has no effect on blue litmus paper", .blueAt = kLitmusAt, .redTurns = kBlue,
                .blueTurns = std::nullopt}},

    {.name = "copper(II) nitrate", .group = &A::nitratef, .tube = &A::testone, .salt = &A::coppernitratesalt,
     .description = "is hydrated blue crystalline solid and its deliquescent\nwhen heated decomposes as shown by the "
                    "equation below",
     .describedAt = Point{158, 282}, .equation = &A::ccn, .scaleBeforeDrop = 0.6, .scaleAfterDrop = 0.6,
     .red = &A::redpapertwo, .blue = &A::bluepapertwo, .timer = &A::cunotimer, .seconds = 8,
     .plume = &A::nitrogengas, .gasColour = kBrown, .gasOffset = kOtherGas, .tickTint = kBlack,
     .residue = kBlack, .first = {"dragtestonenitrate", "droptestonenitrate"},
     .after = {"dragtestonenitrateagain", "droptestonenitrateagain"},
     .litmus = {.field = &A::confirm, .red = "it has no effect on red litmus paper", .redAt = kLitmusAt,
                .blue = "it changes blue litmus paper to red", .blueAt = kLitmusAt}},
    {.name = "lead(II) nitrate", .group = &A::nitratef, .tube = &A::testtwo, .salt = &A::leadnitrate,
     .description = "is white crystalline solid which on heating crackles\nmelts,liberates brown fumes of "
                    "nitrogendioxide and\noxygen gas which relight aglowing splint",
     .describedAt = Point{178, 265}, .equation = &A::lcn, .scaleBeforeDrop = 0.6, .scaleAfterDrop = 0.6,
     .red = &A::redpaper1, .blue = &A::bluepaper1, .timer = &A::leadtimer, .seconds = 10, .plume = &A::leadgas,
     // Lead(II) oxide: red-brown hot, yellow cold, so yellow only off the flame.
     .gasColour = kBrown, .gasOffset = kOtherGas, .tickTint = kLeadOxideHot, .residue = kLeadOxideHot,
     .first = {"dragtesttwolead", "droptesttwolead"}, .after = {"dragtesttwoleadagain", "droptesttwoleadagain"},
     .onFlameTint = kLeadOxideHot, .offFlameTint = kYellow,
     .litmus = {.field = &A::confirm, .red = "it has no effect on red litmus paper;", .redAt = Point{183, 91},
                .blue = "it changes blue litmus paper to red", .blueAt = Point{183, 91}}},
    {.name = "zinc nitrate", .group = &A::nitratef, .tube = &A::testthree, .salt = &A::zincnitrate,
     .description = "is hydrated crystalline solid.it decomposes on\nheating as shown by the equation of "
                    "reaction\nbelow",
     .describedAt = Point{159, 275}, .equation = &A::zcn, .scaleBeforeDrop = 0.6, .scaleAfterDrop = 0.6,
     .red = &A::redpaper2, .blue = &A::bluepaper2, .timer = &A::zinctimer, .seconds = 10, .plume = &A::zincgas,
     // Zinc oxide: yellow while on the flame, white-grey off it.
     .gasColour = kBrown, .gasOffset = kOtherGas, .tickTint = kYellow, .residue = kYellow,
     .first = {"dragtestthreezinc", "droptestthreezinc"},
     .after = {"dragtestthreezincagain", "droptestthreezincagain"}, .onFlameTint = kYellow, .offFlameTint = kGrey,
     .litmus = {.field = &A::confirm, .red = "it has no effect on red litmus paper", .redAt = Point{183, 96},
                .blue = "it changes blue litmus paper to red", .blueAt = Point{183, 96}}},

    {.name = "copper(II) sulphate", .group = &A::sulphatef, .tube = &A::testone, .salt = &A::coppersulphate,
     .description = "contains copper(II)sulphate,on heating it decomposes to\nsulphurdioxide or sulphurtrioxide "
                    "gas\n and their respective metal oxides when heated",
     .describedAt = Point{148, 255}, .equation = &A::cs, .scaleBeforeDrop = 0.6, .scaleAfterDrop = 0.6,
     // Blue, white while its water is driven off, black at the end.
     .dropText = "the blue crystals turn white (water lost),\nthen black copper(II) oxide is left",
     .red = &A::redpaperthree, .blue = &A::bluepaperthree, .timer = &A::coppersulphatetimer, .seconds = 10,
     .plume = &A::coppergas, .gasColour = kWhite, .gasOffset = kOtherGas, .tickTint = kWhite, .residue = kBlack,
     .first = {"dragsulphatetubeone", "dropsulphatetubeone"},
     .after = {"dragsulphatetubeoneagain", "dropsulphatetubeoneagain"}, .onFlameTint = kBlack,
     .litmus = {.field = &A::confirm, .red = "it has no effect on red litmus paper", .redAt = Point{181, 97},
                .blue = "damp blue litmus paper turns to red", .blueAt = Point{181, 96}, .blueLast = false}},
    // Zinc oxide, like the other zinc residues: yellow on the flame, white cold.
    {.name = "zinc sulphate", .group = &A::sulphatef, .tube = &A::testtwo, .salt = &A::zincsulphate,
     .description = "contains zinc(II)sulphate,on heating it decomposes to\nsulphurdioxide or sulphurtrioxide gas\n "
                    "and their respective metal oxides when heated",
     .describedAt = Point{148, 255}, .equation = &A::zs, .scaleBeforeDrop = 0.6, .scaleAfterDrop = 0.6,
     .red = &A::redpaper1, .blue = &A::bluepaper1, .timer = &A::zincsulphatetimer, .seconds = 10,
     .plume = &A::zincsulphategas, .gasColour = kWhite, .gasOffset = kOtherGas, .residue = kYellow,
     .first = {"dragsulphatetubetwo", "dropsulphatetubetwo"},
     .after = {"dragsulphatetubetwoagain", "dropsulphatetubetwoagain"}, .onFlameTint = kYellow,
     .offFlameTint = kGrey},
    {.name = "iron(II) sulphate", .group = &A::sulphatef, .tube = &A::testthree, .salt = &A::ironiisulphate,
     .description = "contains iron(II)sulphate,on heating it decomposes to\nsulphurdioxide and sulphurtrioxide "
                    "gas\n and their respective metal oxides when heated",
     .describedAt = Point{148, 255}, .equation = &A::irons, .scaleBeforeDrop = 0.6, .scaleAfterDrop = 0.6,
     .red = &A::redpaper2, .blue = &A::bluepaper2, .timer = &A::ironiisulphatetimer, .seconds = 10,
     .plume = &A::ironiisulphategas, .gasColour = kWhite, .gasOffset = kOtherGas, .residue = 0x9A3A12,
     .first = {"dragsulphatetubethree", "dropsulphatetubethree"},
     .after = {"dragsulphatetubethreeagain", "dropsulphatetubethreeagain"}},
    {.name = "ammonium sulphate", .group = &A::sulphatef, .tube = &A::testfour, .salt = &A::ammoniumsulphate,
     .description = "ammonium sulphate decomposes to produce\nammonia and sulphuric acid vapour",
     .describedAt = Point{172, 275}, .equation = &A::am, .scaleBeforeDrop = 0.6, .scaleAfterDrop = 0.6,
     .red = &A::redpaper3, .blue = &A::bluepaper3, .timer = &A::ammoniumsulphatetimer, .seconds = 10,
     .plume = &A::ammoniumsulphategas, .gasColour = kWhite, .gasOffset = kOtherGas, .shrink = 2,
     .first = {"dragsulphatetubefour", "dropsulphatetubefour"},
     .after = {"dragsulphatetubefouragain", "dropsulphatetubefouragain"},
     // Its ammonia turns the red strip blue.
     .litmus = {.field = &A::confirm, .red = "it changes red litmus paper to blue", .redAt = Point{181, 96},
                .redTurns = kBlue}},

    {.name = "ammonium chloride", .group = &A::chloridef, .tube = &A::testone, .salt = &A::ammoniumchloride,
     .description = "Ammonium chloride sublimes and decomposes to produce\nwhite fumes containing ammonia gas and "
                    "hydrogen\n chloride gas",
     .describedAt = Point{112, 250}, .timer = &A::ammoniumchloridetimer, .seconds = 10,
     .plume = &A::ammoniumchloridegas, .gasColour = kWhite, .gasOffset = kOtherGas, .shrink = 2,
     .first = {"dragammoniumchloridetube", "dropammoniumchloridetube"},
     .after = {"dragammoniumchloridetubeagain", "dropammoniumchloridetubeagain"},
     .litmus = {.blueTurns = std::nullopt}},
};

Point at(const DisplayObject& o) { return {o.x(), o.y()}; }

// Every equation and strip field of the page, to check that only the right ones show.
const ContainerPtr A::*const kEquations[] = {&A::znq, &A::cmq, &A::amq, &A::ccn, &A::lcn,   &A::zcn,
                                             &A::cs,  &A::zs,  &A::irons, &A::am};
// Strips of a group that is not open are null, and the loops over this list skip them.
const StripField kStrips[] = {&A::redpaper,      &A::bluepaper,      &A::redpaper1,    &A::bluepaper1,
                              &A::redpaper2,     &A::bluepaper2,     &A::redpapertwo,  &A::bluepapertwo,
                              &A::redpaperthree, &A::bluepaperthree, &A::redpaper3,    &A::bluepaper3,
                              &A::redpaperfour,  &A::bluepaperfour};

// The salt's shown size in its tube's units.
Point shownSize(const DisplayObject& salt) {
  // Bounds in the salt's own units do not change with its scale, so multiplying by the current
  // scale gives the size as the tube sees it. A salt 40 wide at scale 0.5 counts as 20.
  Rect own = salt.bounds(&salt);
  return {own.width * salt.scaleX(), own.height * salt.scaleY()};
}

// The fixture for the tests that hold for every row, the chloride included.
class EveryTube : public ::testing::TestWithParam<Tube> {};
// The tubes whose drop hands the student a pair of strips (all but the chloride).
class EveryTubeWithStrips : public EveryTube {};
// Keeps the rows that name a red strip, so the litmus test can dereference both strip fields.
std::vector<Tube> tubesWithStrips() {
  std::vector<Tube> v;
  for (const auto& t : kTubes)
    if (t.red) v.push_back(t);
  return v;
}

}  // namespace

// A tap is a press and release in place at the tube's home. It must inform the student and leave
// the flame, timer and gas out of it.
TEST_P(EveryTube, ATapShowsItsDescriptionAndOnlyItsEquationAndStartsNothing) {
  const Tube& c = GetParam();
  Bench t;
  auto& a = t.a();
  t.open(c.group);
  t.tapCentre(*(a.*c.tube));
  EXPECT_EQ(a.reporttext->text(), c.description);
  EXPECT_EQ(at(*a.reporttext), c.describedAt.value_or(kReportStart));
  // Only the open group's equations exist. For the chloride all are null and the loop checks
  // nothing, which fits its row without an equation.
  for (auto eq : kEquations) {
    if (!(a.*eq)) continue;
    EXPECT_EQ((a.*eq)->visible(), eq == c.equation) << "equation shown";
  }
  if (c.equation) {
    EXPECT_DOUBLE_EQ((a.*c.equation)->scaleX(), c.scaleBeforeDrop);
  }
  EXPECT_FALSE((a.*c.timer)->running());
  EXPECT_EQ(a.sendtext->text(), "");
  // Three seconds would bring three ticks if the tap had started the timer, and the first would
  // attach the gas.
  t.seconds(3);
  // The plume already exists after the opening; having no parent is what keeps it off the stage.
  EXPECT_FALSE((a.*c.plume)->parent()) << "no gas from a tube off the flame";
}

TEST_P(EveryTube, ADropOnTheFlameStartsItsHeatingShowsItsPairAndWritesItsDrop) {
  const Tube& c = GetParam();
  Bench t;
  auto& a = t.a();
  t.open(c.group);
  t.putOnFlame(c.tube);
  EXPECT_TRUE((a.*c.timer)->running());
  // The repeat count fixes the length of the heating, so it is checked at once here, while the end
  // itself is reached in a later test.
  EXPECT_EQ((a.*c.timer)->repeatCount(), c.seconds);
  EXPECT_EQ(a.sendtext->text(), c.dropText ? c.dropText : "");
  EXPECT_EQ(at(*a.sendtext), c.dropAt.value_or(kSendStart));
  // The click that ends every drop describes the tube.
  EXPECT_EQ(a.reporttext->text(), c.description);
  if (c.equation) {
    EXPECT_TRUE((a.*c.equation)->visible());
    EXPECT_DOUBLE_EQ((a.*c.equation)->scaleX(), c.scaleAfterDrop);
  }
  for (auto s : kStrips) {
    if (!(a.*s)) continue;
    // A strip is expected to be both visible and draggable exactly when it belongs to this tube's
    // pair; the drop must hide the other pairs of the group.
    bool mine = s == c.red || s == c.blue;
    if (c.red) {
      EXPECT_EQ((a.*s)->visible(), mine);
      EXPECT_EQ((a.*s)->draggable(), mine);
    } else {  // the chloride's strips: shown and draggable from the start, untouched by the drop
      EXPECT_TRUE((a.*s)->visible() && (a.*s)->draggable());
    }
  }
  // A drop beside the flame changes nothing but the description.
  Bench u;
  // A second bench, because the first already has its tube heating.
  u.open(c.group);
  u.moveTube(c.tube, kAside);
  EXPECT_FALSE((u.a().*c.timer)->running());
  EXPECT_EQ(u.a().sendtext->text(), "");
  EXPECT_EQ(u.a().reporttext->text(), c.description);
}

// Walks one heating from drop to end: first tick, last tick but one, completion. After that it
// puts the tube on the flame once more, which must start nothing.
TEST_P(EveryTube, EachSecondShowsTheGasAndChangesTheSolidUntilTheEnd) {
  const Tube& c = GetParam();
  Bench t;
  auto& a = t.a();
  t.open(c.group);
  auto& tube = *(a.*c.tube);
  auto& salt = *(a.*c.salt);
  // Size, bottom edge and colour are noted before the drop, as the first tick may already change
  // them.
  Point full = shownSize(salt);
  Rect bottom = salt.bounds(&tube);
  ColorTransform before = salt.colorTransform();
  t.putOnFlame(c.tube);
  // A weak pointer, so that the test does not keep the plume alive and can tell later whether the
  // completion destroyed it.
  std::weak_ptr<gas> plume = a.*c.plume;
  // 999 ms and then one more pin the first tick to exactly one second after the drop.
  t.driver.advance(999);
  EXPECT_FALSE(plume.lock()->parent()) << "the gas shows at the first tick";
  t.driver.advance(1);
  ASSERT_EQ(plume.lock()->parent(), &tube);
  EXPECT_EQ(tube.childAt(tube.numChildren() - 1).get(), plume.lock().get()) << "the gas lies on top of the salt";
  EXPECT_EQ(at(*plume.lock()), c.gasOffset);
  EXPECT_EQ(plume.lock()->_color, c.gasColour);
  if (c.tickTint) {
    EXPECT_TRUE(tintedTo(salt, *c.tickTint));
  }
  if (c.shrink > 0) {
    // One tick so far, so the salt has lost shrink once in each direction.
    EXPECT_NEAR(shownSize(salt).x, full.x - c.shrink, 1e-9);
    EXPECT_NEAR(shownSize(salt).y, full.y - c.shrink, 1e-9);
    // It shrinks onto the bottom of the tube.
    EXPECT_NEAR(salt.bounds(&tube).bottom(), bottom.bottom(), 1e-9);
  }
  // One second has passed, so this leaves exactly one tick. For copper(II) nitrate, 1 + 6 = 7 of 8
  // seconds.
  t.seconds(c.seconds - 2);
  EXPECT_TRUE((a.*c.timer)->running());
  EXPECT_TRUE(a.*c.plume);
  // The listeners are swapped at the completion, so the first pair must still be in place during
  // the whole heating.
  EXPECT_TRUE(tube.listens(PointerEventType::Press, c.first.press));

  t.seconds(1);  // the last tick and the completion
  EXPECT_FALSE((a.*c.timer)->running());
  EXPECT_FALSE(a.*c.plume);
  EXPECT_TRUE(plume.expired()) << "the plume is destroyed at the end of the heating";
  // The residue's colour is the final one, whatever the ticks showed. A salt with neither tint,
  // such as the ammonium ones, must still have the transform it had before the drop.
  if (c.residue) {
    EXPECT_TRUE(tintedTo(salt, *c.residue));
  } else if (!c.tickTint) {
    EXPECT_EQ(salt.colorTransform(), before) << "never tinted";
  }
  if (c.shrink > 0) {
    Point left = shownSize(salt);
    // The expected size stops at 0 because the shrinking can exceed the salt: ammonium carbonate
    // loses 1 at each of 20 ticks, so one smaller than 20 is simply gone.
    EXPECT_NEAR(left.x, std::max(0.0, full.x - c.shrink * c.seconds), 1e-9);
    EXPECT_NEAR(left.y, std::max(0.0, full.y - c.shrink * c.seconds), 1e-9);
  }
  EXPECT_FALSE(tube.listens(PointerEventType::Press, c.first.press));
  EXPECT_FALSE(tube.listens(PointerEventType::Release, c.first.release));
  EXPECT_TRUE(tube.listens(PointerEventType::Press, c.after.press));
  EXPECT_TRUE(tube.listens(PointerEventType::Release, c.after.release));

  // Put on the flame again: no heating, no gas, no test.
  std::string said = a.confirm->text() + a.sendtext->text();
  t.moveTube(c.tube, kAside);
  t.putOnFlame(c.tube);
  // Time for three ticks, enough to show a heating wrongly started again.
  t.seconds(3);
  EXPECT_FALSE((a.*c.timer)->running());
  EXPECT_EQ(tube.numChildren(), 2u) << "glass and salt, no gas";
  EXPECT_EQ(a.confirm->text() + a.sendtext->text(), said);
}

// Lays the red strip, the blue one or both in the gas and lets one tick pass, then checks the
// tints and which strip's text is left in the field.
TEST_P(EveryTubeWithStrips, StripsInItsGasTellWhatTheGasDoesToLitmus) {
  const Tube& c = GetParam();
  const Litmus& l = c.litmus;
  enum Which { RedOnly, BlueOnly, Both };
  for (Which which : {RedOnly, BlueOnly, Both}) {
    SCOPED_TRACE(which);
    // A new bench for each case, because tints and texts from one would spoil the next.
    Bench t;
    auto& a = t.a();
    t.open(c.group);
    t.putOnFlame(c.tube);
    // Read after the drop, which moves sendtext for the carbonates. A litmus text without a place
    // of its own must appear here.
    Point sendAt = at(*a.sendtext);
    const auto& tube = *(a.*c.tube);
    if (which != BlueOnly) t.moveStrip(c.red, Bench::inPlume(tube, c.gasOffset, 0));
    if (which != RedOnly) t.moveStrip(c.blue, Bench::inPlume(tube, c.gasOffset, 1));
    // The first tick both attaches the gas and tests the strips, so one second is enough.
    t.seconds(1);
    auto& red = *(a.*c.red);
    auto& blue = *(a.*c.blue);
    bool redIn = which != BlueOnly, blueIn = which != RedOnly;
    // A strip left at the edge of the bench must stay untinted even if this gas would turn it.
    if (redIn && l.redTurns) EXPECT_TRUE(tintedTo(red, *l.redTurns));
    else EXPECT_TRUE(untinted(red));
    if (blueIn && l.blueTurns) EXPECT_TRUE(tintedTo(blue, *l.blueTurns));
    else EXPECT_TRUE(untinted(blue));
    // Zinc and iron(II) sulphate turn the blue strip red without a word, so after the tints just
    // the silence is checked: confirm empty, sendtext still as the drop left it.
    if (!l.field) {
      EXPECT_EQ(a.confirm->text(), "");
      EXPECT_EQ(a.sendtext->text(), c.dropText ? c.dropText : "");
      continue;
    }
    const auto& field = *(a.*l.field);
    // A test without a text leaves the field as it was.
    bool blueWins = which == BlueOnly || (which == Both && l.blueLast && l.blue);
    // With both strips in, copper(II) nitrate ends on the blue text, as blueLast is true, and zinc
    // carbonate on the red one. Ammonium sulphate has no blue text, so its red text stays although
    // the blue test runs last.
    const char* text = blueWins ? l.blue : l.red;
    // Reached when the strip in the gas has no text, as with ammonium sulphate's blue strip alone.
    // The field must then still be empty.
    if (!text) {
      EXPECT_EQ(field.text(), "");
      continue;
    }
    EXPECT_EQ(field.text(), text);
    auto place = blueWins ? l.blueAt : l.redAt;
    EXPECT_EQ(at(field), place.value_or(sendAt));
  }
}

// After the heating the residue's colour follows the tube: tested on a press and release in place,
// on leaving the flame and on coming back to it.
TEST_P(EveryTube, AfterHeatingPressAndReleaseGiveTheResidueItsColours) {
  const Tube& c = GetParam();
  Bench t;
  auto& a = t.a();
  t.open(c.group);
  t.putOnFlame(c.tube);
  // Exactly the length of the heating, so the completion has run and the later listeners are the
  // ones that answer.
  t.seconds(c.seconds);
  auto& salt = *(a.*c.salt);
  auto colourNow = [&] { return salt.colorTransform(); };
  // Gives the row's tint, or the fallback when the row has none. Nested calls follow the order of
  // events: the release's tint, else the press's, else the colour before.
  auto expect = [&](std::optional<uint32_t> tint, ColorTransform otherwise) {
    return tint ? ColorTransform::tint(*tint) : otherwise;
  };
  ColorTransform was = colourNow();
  // Pressed and released without moving, on the flame.
  Point g = Bench::glass(*(a.*c.tube));
  t.driver.press(g.x, g.y);
  EXPECT_EQ(t.app->dragged(), (a.*c.tube).get());
  ColorTransform pressed = expect(c.pressTint, was);
  EXPECT_EQ(colourNow(), pressed);
  // Released where it was pressed, the tube is still on the flame, so this counts as a release
  // there.
  t.driver.release(g.x, g.y);
  EXPECT_EQ(colourNow(), expect(c.onFlameTint, pressed));
  // Taken off the flame.
  was = colourNow();
  // Lead(II) nitrate's residue goes from red-brown to yellow here and back to red-brown below.
  // Copper(II) sulphate has no colour for this case and stays black.
  t.moveTube(c.tube, kAside);
  EXPECT_EQ(at(*(a.*c.tube)), kAside);
  EXPECT_EQ(colourNow(), expect(c.offFlameTint, expect(c.pressTint, was)));
  // And back on it.
  was = colourNow();
  // The colour was read again just before, since the move away from the flame may have changed it.
  t.putOnFlame(c.tube);
  EXPECT_EQ(colourNow(), expect(c.onFlameTint, expect(c.pressTint, was)));
}

// Makes the suffix for the test's name. GoogleTest refuses brackets and spaces there and wants
// each name once, so two rows must differ in more than punctuation.
std::string tubeName(const ::testing::TestParamInfo<Tube>& info) {
  std::string n;
  // Keeps letters and digits, so "copper(II) nitrate" becomes "copperIInitrate". The cast is
  // needed because isalnum is undefined for negative char values.
  for (char ch : std::string(info.param.name))
    if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
  return n;
}
INSTANTIATE_TEST_SUITE_P(Heating, EveryTube, ::testing::ValuesIn(kTubes), tubeName);
// Tests written for EveryTube are not inherited by the derived fixture, so this suite runs the
// litmus test alone, over the rows that have strips.
INSTANTIATE_TEST_SUITE_P(Heating, EveryTubeWithStrips, ::testing::ValuesIn(tubesWithStrips()), tubeName);
