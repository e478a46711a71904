// The eleven tubes of the heating page and their four groups.
//
// Chemistry kept right where the lesson as first written had it wrong:
// - ammonium carbonate gives ammonia, which turns damp red litmus blue and
//   leaves blue litmus blue (the carbon dioxide with it does not win);
// - ammonium sulphate decomposes, it does not sublime;
// - zinc sulphate leaves zinc oxide, yellow on the flame and white when it
//   has cooled, like the other two zinc salts;
// - iron(II) sulphate crystals are pale green;
// - zinc nitrate leaves zinc oxide: yellow while on the flame, white off it;
// - lead(II) oxide is red-brown hot and yellow cold, so only off the flame;
// - ammonium sulphate gives ammonia: its red strip turns blue;
// - copper(II) sulphate turns white (water driven off) and then black;
// - ammonium chloride's ammonia turns red litmus blue first, then its
//   hydrogen chloride turns blue litmus red.
#include "app/heating_rows.h"

namespace saltlab::heating {

namespace {

using A = mobileapp;

// Plume colour of the carbonates, the sulphates and ammonium chloride. These colours are packed as
// 0xRRGGBB. kAnhydrousWhite has the same value but tints a solid, so keep the two apart: a change
// to the fumes must not recolour the copper(II) sulphate residue.
constexpr uint32_t kWhiteGas = 0xFFFFFF;
// Plume colour of the three nitrates only, for the nitrogen dioxide they give off. Unpacked it is
// red 255, green 153 and blue 102, a light orange-brown.
constexpr uint32_t kBrownGas = 0xFF9966;
// Red and blue tint litmus strips, black and yellow tint residues. Strip tints sit in a row's
// tests; residue tints sit beside the tests in the tick, in the completion or in the on-flame and
// off-flame pair.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000, kYellow = 0xFFFF00;
// Each channel is 204 out of 255. The three zinc salts use it as their off-flame tint, so their
// cooled oxide is a little darker than the pure white used for anhydrous copper(II) sulphate.
constexpr uint32_t kWhiteGrey = 0xCCCCCC;  // a white residue, cooled
// Iron(III) oxide, the residue of iron(II) sulphate: red-brown.
constexpr uint32_t kRedBrown = 0x9A3A12;
// Lead(II) oxide while hot.
constexpr uint32_t kLeadOxideHot = 0xB4441C;
// Anhydrous copper(II) sulphate, once the heat has driven off its water.
constexpr uint32_t kAnhydrousWhite = 0xFFFFFF;
// Both offsets share x = -40 and differ only in height. The page's y grows downwards, so a
// carbonate's plume stands 40 units higher than one placed with kOtherGas, which serves the
// nitrates, sulphates and chloride.
constexpr Point kCarbonateGas{-40, -100}, kOtherGas{-40, -60};

// Where the carbonates' drop texts and litmus results stand: right of the
// open group's button, above the tubes at home and left of a tube on the
// flame and its gas, so that the longest lines stay clear of them.
constexpr Point kCarbonateDropAt{171, 50};
// Copper(II) nitrate places its two results here as well as ammonium carbonate, so moving this
// point for the carbonates also moves text in the nitrate group. The zinc and copper carbonate
// tests give no position of their own.
constexpr Point kLitmusAt{175, 108};
// Below the tubes at home and above the equation cards.
constexpr Point kCarbonateDescriptionAt{131, 252};

// A place joins the page field that holds a tube with the tube's home position. Every group starts
// with this one, so zinc carbonate, copper(II) nitrate, copper(II) sulphate and ammonium chloride
// all use the same field, and moving the point moves the first tube in all four groups.
constexpr TubePlace kTestone{&A::testone, {230, 125}};
// Second tube of the three groups that have more than one: copper(II) carbonate, lead(II) nitrate
// and zinc sulphate. It stands level with the first and 57 units to its right.
constexpr TubePlace kTesttwo{&A::testtwo, {287, 125}};
// Third tube of the same three groups: ammonium carbonate, zinc nitrate and iron(II) sulphate. It
// stands 60 units right of the second.
constexpr TubePlace kTestthree{&A::testthree, {347, 125}};
// Used by ammonium sulphate alone, since only the sulphates have a fourth tube. The gap from the
// third tube is 48 units, tighter than the 57 and 60 before it.
constexpr TubePlace kTestfour{&A::testfour, {395, 125}};

// White crystals seen through pale green.
constexpr ColorTransform kPaleGreen{.redMultiplier = 0.78, .greenMultiplier = 0.94, .blueMultiplier = 0.70};

// ---------------- carbonates ----------------

const TubeRow kZincCarbonate{
    .tube = kTestone,
    .salt = {.field = &A::picture, .artwork = "znco", .at = {5, 95}, .scale = 0.4, .multiply = true,
             .name = "zinc carbonate"},
    .click = {.listener = "onpictureclick",
              .text = "this testube contains zinc carbonate\n"
                      "  decomposes on heating as shown in the equation below",
              .at = kCarbonateDescriptionAt,
              .equation = 0},
    .drop = {.pair = {.press = "onpicturedrag", .release = "onpicturedrop"},
             .text = "the white solid decomposes when strongly heated to \n"
                     "form asolid which is yellow when hot and on cooling\n"
                     "turns white",
             .at = kCarbonateDropAt,
             .showEquation = true,
             .equationScaleX = 0.6,
             .strips = 0},
    .timer = {.field = &A::timer, .repeats = 10, .tick = "starttimer", .complete = "endtimer"},
    .plume = {.field = &A::gasone, .colour = kWhiteGas, .offset = kCarbonateGas},
    .tick = {.tests = {{.paper = Paper::Blue, .field = &A::sendtext, .text = "it turns blue litmus paper red",
                        .tint = kRed},
                       {.paper = Paper::Red, .field = &A::sendtext, .text = "is has no effect"}},
             .hook = holdGroupButton},
    .completion = {.tint = kYellow, .hook = freeGroupButton},
    .after = {.pair = {.press = "ontestonedrag", .release = "ontestonedrop"},
              .onFlameTint = kYellow,
              .offFlameTint = kWhiteGrey},
};

// The index 1 in the click's equation and in the drop's strips picks the second card and the
// second strip pair of the carbonates() row, so this tube must stay second there. The black of
// copper(II) oxide is given only at completion, after 10 repeats. The last drag pair names no
// tints, because the oxide looks the same on and off the flame.
const TubeRow kCopperCarbonate{
    .tube = kTesttwo,
    .salt = {.field = &A::coppercarbonatesalt, .artwork = "cuco", .at = {3, 95}, .scale = 0.3, .multiply = true,
             .name = "copper(II) carbonate"},
    .click = {.listener = "oncoppercarbonatesaltclick",
              .text = "contains copper(II) carbonate and\n"
                      "decomposes as shown the equation below",
              .at = kCarbonateDescriptionAt,
              .equation = 1},
    .drop = {.pair = {.press = "dragtesttwo", .release = "droptesttwo"},
             .text = "is green solid decomposes on heating as shown by\n"
                     "equation above",
             .at = kCarbonateDropAt,
             .showEquation = true,
             .equationScaleX = 0.6,
             .strips = 1},
    .timer = {.field = &A::timercarbon, .repeats = 10, .tick = "timercarbonstart", .complete = "timercarbonstop"},
    .plume = {.field = &A::carbongas, .colour = kWhiteGas, .offset = kCarbonateGas},
    .tick = {.tests = {{.paper = Paper::Red, .field = &A::sendtext, .text = "it has no effect on red litmus paper"},
                       {.paper = Paper::Blue, .field = &A::sendtext, .text = "it turns damp blue litmus paper to red",
                        .tint = kRed}}},
    .completion = {.tint = kBlack},
    .after = {.pair = {.press = "ontesttwodrag", .release = "ontesttwostop"}},
};

// This salt leaves no residue, so the row has no completion tint and shrinks the solid instead.
// The timer runs 20 repeats with a shrink of 1, where the other two ammonium salts run 10 with a
// shrink of 2; both products are 20. Change the repeats and the shrink together to keep that
// balance.
const TubeRow kAmmoniumCarbonate{
    .tube = kTestthree,
    .salt = {.field = &A::ammoniumcarbonatesalt, .artwork = "nhco", .at = {3, 95}, .scale = 0.3, .multiply = true,
             .name = "ammonium carbonate"},
    .click = {.listener = "onammoniumcarbonatesaltclick", .text = "this testtube contains ammonium carbonate",
              .at = kCarbonateDescriptionAt, .equation = 2},
    .drop = {.pair = {.press = "ondragtestthree", .release = "ondroptestthree"},
             .text = "Ammonium carbonate decomposes on heating to\n"
                     "form ammonia gas,carbondioxide,and water leaving \n"
                     "behind no residue and equation of reaction as shown\n"
                     "below",
             .at = kCarbonateDropAt,
             .equationScaleX = 0.5,
             .strips = 2},
    .timer = {.field = &A::ammotimer, .repeats = 20, .tick = "ammotimerstart", .complete = "ammotimerend"},
    .plume = {.field = &A::ammoniumgas, .colour = kWhiteGas, .offset = kCarbonateGas},
    // The ammonia turns the red strip blue; the blue one stays blue.
    .tick = {.shrink = 1,
             .tests = {{.paper = Paper::Red, .field = &A::confirm, .text = "it changes red litmus paper to blue",
                        .at = kLitmusAt, .tint = kBlue},
                       {.paper = Paper::Blue, .field = &A::confirm, .text = "it has no effect on blue litmus paper",
                        .at = kLitmusAt}}},
    .after = {.pair = {.press = "dragagaintestthree", .release = "dropagaintestthree"}},
};

// ---------------- nitrates ----------------

const TubeRow kCopperNitrate{
    .tube = kTestone,
    .salt = {.field = &A::coppernitratesalt, .artwork = "cuno", .at = {3, 90}, .scale = 0.3, .multiply = true,
             .name = "copper(II) nitrate"},
    .click = {.listener = "oncoppernitratesaltclick",
              .text = "is hydrated blue crystalline solid and its deliquescent\n"
                      "when heated decomposes as shown by the equation below",
              .at = Point{158, 282},
              .equation = 0},
    .drop = {.pair = {.press = "dragtestonenitrate", .release = "droptestonenitrate"}, .strips = 0},
    .timer = {.field = &A::cunotimer, .repeats = 8, .tick = "oncunostarter", .complete = "oncunoend"},
    .plume = {.field = &A::nitrogengas, .colour = kBrownGas, .offset = kOtherGas},
    .tick = {.tint = kBlack,
             .tests = {{.paper = Paper::Red, .field = &A::confirm, .text = "it has no effect on red litmus paper",
                        .at = kLitmusAt},
                       {.paper = Paper::Blue, .field = &A::confirm, .text = "it changes blue litmus paper to red",
                        .at = kLitmusAt, .tint = kRed}}},
    .after = {.pair = {.press = "dragtestonenitrateagain", .release = "droptestonenitrateagain"}},
};

// The hot oxide colour is named three times, for the ticks, for completion and for every return to
// the flame, so that the solid looks the same throughout the heating. Yellow is named only for off
// the flame. A change to the hot colour belongs in kLeadOxideHot, which keeps the three in step.
const TubeRow kLeadNitrate{
    .tube = kTesttwo,
    .salt = {.field = &A::leadnitrate, .artwork = "pbno", .at = {3, 90}, .multiply = true, .name = "lead(II) nitrate"},
    .click = {.listener = "onleadnitrateclick",
              .text = "is white crystalline solid which on heating crackles\n"
                      "melts,liberates brown fumes of nitrogendioxide and\n"
                      "oxygen gas which relight aglowing splint",
              .at = Point{178, 265},
              .equation = 1},
    .drop = {.pair = {.press = "dragtesttwolead", .release = "droptesttwolead"}, .strips = 1},
    .timer = {.field = &A::leadtimer, .repeats = 10, .tick = "onleadtimerstart", .complete = "onleadtimerend"},
    .plume = {.field = &A::leadgas, .colour = kBrownGas, .offset = kOtherGas},
    .tick = {.tint = kLeadOxideHot,
             .tests = {{.paper = Paper::Red, .field = &A::confirm, .text = "it has no effect on red litmus paper;",
                        .at = Point{183, 91}},
                       {.paper = Paper::Blue, .field = &A::confirm, .text = "it changes blue litmus paper to red",
                        .at = Point{183, 91}, .tint = kRed}}},
    .completion = {.tint = kLeadOxideHot},
    // Lead(II) oxide: red-brown hot, yellow cold.
    .after = {.pair = {.press = "dragtesttwoleadagain", .release = "droptesttwoleadagain"},
              .onFlameTint = kLeadOxideHot,
              .offFlameTint = kYellow},
};

// Yellow is given in the tick here, so the residue colours while the timer is still running; the
// other two zinc salts name it first at completion. All three use the same crystal artwork. The
// description at y 275 leaves 44 units above the card, which the nitrates() row puts at y 319.
const TubeRow kZincNitrate{
    .tube = kTestthree,
    .salt = {.field = &A::zincnitrate, .artwork = "znco", .at = {3, 93}, .scale = 0.4, .multiply = true,
             .name = "zinc nitrate"},
    .click = {.listener = "onzincnitrateclick",
              .text = "is hydrated crystalline solid.it decomposes on\n"
                      "heating as shown by the equation of reaction\n"
                      "below",
              .at = Point{159, 275},  // above its equation card
              .equation = 2},
    .drop = {.pair = {.press = "dragtestthreezinc", .release = "droptestthreezinc"}, .strips = 2},
    .timer = {.field = &A::zinctimer, .repeats = 10, .tick = "onzinctimerstart", .complete = "onzinctimerend"},
    .plume = {.field = &A::zincgas, .colour = kBrownGas, .offset = kOtherGas},
    .tick = {.tint = kYellow,
             .tests = {{.paper = Paper::Red, .field = &A::confirm, .text = "it has no effect on red litmus paper",
                        .at = Point{183, 96}},
                       {.paper = Paper::Blue, .field = &A::confirm, .text = "it changes blue litmus paper to red",
                        .at = Point{183, 96}, .tint = kRed}}},
    .completion = {.tint = kYellow},
    // Zinc oxide: yellow on the flame, white once it has cooled.
    .after = {.pair = {.press = "dragtestthreezincagain", .release = "droptestthreezincagain"},
              .onFlameTint = kYellow,
              .offFlameTint = kWhiteGrey},
};

// ---------------- sulphates ----------------

const TubeRow kCopperSulphate{
    .tube = kTestone,
    .salt = {.field = &A::coppersulphate, .artwork = "cuno", .at = {3, 90}, .scale = 0.3, .multiply = true,
             .name = "copper(II) sulphate"},
    .click = {.listener = "oncoppersulphateclick",
              .text = "contains copper(II)sulphate,on heating it decomposes to\n"
                      "sulphurdioxide or sulphurtrioxide gas\n"
                      " and their respective metal oxides when heated",
              .at = Point{148, 255},
              .equation = 0},
    .drop = {.pair = {.press = "dragsulphatetubeone", .release = "dropsulphatetubeone"},
             .text = "the blue crystals turn white (water lost),\n"
                     "then black copper(II) oxide is left",
             .strips = 0},
    .timer = {.field = &A::coppersulphatetimer, .repeats = 10, .tick = "coppersulphatestart",
              .complete = "oncoppersulphatetimerend"},
    .plume = {.field = &A::coppergas, .colour = kWhiteGas, .offset = kOtherGas},
    .tick = {.tint = kAnhydrousWhite,
             .tests = {{.paper = Paper::Blue, .field = &A::confirm, .text = "damp blue litmus paper turns to red",
                        .at = Point{181, 96}, .tint = kRed},
                       {.paper = Paper::Red, .field = &A::confirm, .text = "it has no effect on red litmus paper",
                        .at = Point{181, 97}}}},
    .completion = {.tint = kBlack, .hook = stripsStopPickingUp},
    .after = {.pair = {.press = "dragsulphatetubeoneagain", .release = "dropsulphatetubeoneagain"},
              .onFlameTint = kBlack},
};

// The single test has a tint but no text and no field to show one in, so the blue strip's change
// to red is the whole result. The red strip has no test at all. Yellow comes only at completion,
// and from then on the last drag pair switches between yellow and white-grey.
const TubeRow kZincSulphate{
    .tube = kTesttwo,
    .salt = {.field = &A::zincsulphate, .artwork = "znco", .at = {3, 90}, .scale = 0.4, .name = "zinc sulphate"},
    .click = {.listener = "onzincsulphateclick",
              .text = "contains zinc(II)sulphate,on heating it decomposes to\n"
                      "sulphurdioxide or sulphurtrioxide gas\n"
                      " and their respective metal oxides when heated",
              .at = Point{148, 255},
              .equation = 1},
    .drop = {.pair = {.press = "dragsulphatetubetwo", .release = "dropsulphatetubetwo"}, .strips = 1},
    .timer = {.field = &A::zincsulphatetimer, .repeats = 10, .tick = "onzincsulphatetimer",
              .complete = "onzincsulphatetimerend"},
    .plume = {.field = &A::zincsulphategas, .colour = kWhiteGas, .offset = kOtherGas},
    .tick = {.tests = {{.paper = Paper::Blue, .tint = kRed}}},
    .completion = {.tint = kYellow},
    // Zinc oxide: yellow on the flame, white once it has cooled.
    .after = {.pair = {.press = "dragsulphatetubetwoagain", .release = "dropsulphatetubetwoagain"},
              .onFlameTint = kYellow,
              .offFlameTint = kWhiteGrey},
};

// The artwork is the one lead(II) nitrate uses, made green by the shade rather than by a picture
// of its own. A pure white pixel of 255, 255, 255 becomes about 199, 240, 179. The red-brown oxide
// is named only at completion, and the last drag pair has no tints because that colour does not
// depend on the flame.
const TubeRow kIronSulphate{
    .tube = kTestthree,
    .salt = {.field = &A::ironiisulphate, .artwork = "pbno", .at = {3, 90}, .shade = kPaleGreen,
             .name = "iron(II) sulphate"},
    .click = {.listener = "onironiisulphateclick",
              .text = "contains iron(II)sulphate,on heating it decomposes to\n"
                      "sulphurdioxide and sulphurtrioxide gas\n"
                      " and their respective metal oxides when heated",
              .at = Point{148, 255},
              .equation = 2},
    .drop = {.pair = {.press = "dragsulphatetubethree", .release = "dropsulphatetubethree"}, .strips = 2},
    .timer = {.field = &A::ironiisulphatetimer, .repeats = 10, .tick = "onironiisulphatetimer",
              .complete = "onironiisulphatetimerend"},
    .plume = {.field = &A::ironiisulphategas, .colour = kWhiteGas, .offset = kOtherGas},
    .tick = {.tests = {{.paper = Paper::Blue, .tint = kRed}}},
    .completion = {.tint = kRedBrown},
    .after = {.pair = {.press = "dragsulphatetubethreeagain", .release = "dropsulphatetubethreeagain"}},
};

// Both strips change: ammonia turns the red one blue, and the acid vapour turns the blue one red,
// though only the red one has a message. With no residue there is no completion tint, and the
// solid shrinks instead. The card's 0.6 width is given in this click, because its entry in the
// sulphates() row sets no scaleX while the other three cards there do.
const TubeRow kAmmoniumSulphate{
    .tube = kTestfour,
    .salt = {.field = &A::ammoniumsulphate, .artwork = "nhco", .at = {3, 90}, .scale = 0.3,
             .name = "ammonium sulphate"},
    .click = {.listener = "onammoniumsulphateclick",
              .text = "ammonium sulphate decomposes to produce\n"
                      "ammonia and sulphuric acid vapour",
              .at = Point{172, 275},
              .equation = 3,
              .equationScaleX = 0.6},
    .drop = {.pair = {.press = "dragsulphatetubefour", .release = "dropsulphatetubefour"}, .strips = 3},
    .timer = {.field = &A::ammoniumsulphatetimer, .repeats = 10, .tick = "onammoniumsulphatetimer",
              .complete = "onammoniumsulphatetimerend"},
    .plume = {.field = &A::ammoniumsulphategas, .colour = kWhiteGas, .offset = kOtherGas},
    .tick = {.shrink = 2,
             .tests = {{.paper = Paper::Red, .field = &A::confirm, .text = "it changes red litmus paper to blue",
                        .at = Point{181, 96}, .tint = kBlue},
                       {.paper = Paper::Blue, .tint = kRed}}},
    .after = {.pair = {.press = "dragsulphatetubefouragain", .release = "dropsulphatetubefouragain"}},
};

// ---------------- chloride ----------------

const TubeRow kAmmoniumChloride{
    .tube = kTestone,
    .salt = {.field = &A::ammoniumchloride, .artwork = "nhco", .at = {3, 90}, .scale = 0.3,
             .name = "ammonium chloride"},
    .click = {.listener = "onammoniumchlorideclick",
              .text = "Ammonium chloride sublimes and decomposes to produce\n"
                      "white fumes containing ammonia gas and hydrogen\n"
                      " chloride gas",
              .at = Point{112, 250}},  // clear of the tube standing at its place
    .drop = {.pair = {.press = "dragammoniumchloridetube", .release = "dropammoniumchloridetube"}, .strips = 0},
    .timer = {.field = &A::ammoniumchloridetimer, .repeats = 10, .tick = "onammoniumchloridetimerstart",
              .complete = "onammoniumchloridetimerend"},
    .plume = {.field = &A::ammoniumchloridegas, .colour = kWhiteGas, .offset = kOtherGas},
    // The lighter ammonia reaches the strips first, the hydrogen chloride later.
    .tick = {.shrink = 2,
             .tests = {{.paper = Paper::Red, .field = &A::confirm,
                        .text = "ammonia reaches it first:\ndamp red litmus paper turns blue",
                        .at = Point{181, 96}, .tint = kBlue, .toTick = 5},
                       {.paper = Paper::Red, .field = &A::confirm,
                        .text = "then hydrogen chloride turns\nthe litmus paper red",
                        .at = Point{181, 96}, .tint = kRed, .fromTick = 6},
                       {.paper = Paper::Blue, .field = &A::confirm,
                        .text = "then hydrogen chloride turns\ndamp blue litmus paper red",
                        .at = Point{181, 96}, .tint = kRed, .fromTick = 6}}},
    .after = {.pair = {.press = "dragammoniumchloridetubeagain", .release = "dropammoniumchloridetubeagain"}},
};

// Takes a pointer to a member, not to a strip, so a row can be built before any page or strip
// exists and is matched to the object later. The two names are passed as string literals, which
// last for the whole run. Callers list the red strip of a pair first and the blue one second.
StripRow strip(std::shared_ptr<litmus> mobileapp::*field, double y, const char* press, const char* release) {
  return {.field = field, .y = y, .pair = {.press = press, .release = release}};
}

}  // namespace

// The row is a function-local static, built on the first call from the tube constants above. Do
// not call this from another file's static initialiser: the order between files is not fixed, so
// those constants might not be built yet.
const GroupRow& carbonates() {
  // Tubes, equations and strips are matched by position, from 0: the tube at index 1 names
  // equation 1 and strip pair 1. Reordering one list means reordering the others and the indices
  // in the tube rows. Stacking runs from back to front, so here the tubes cover the strips and
  // cards. Release lists those 14 pieces plus three salts and three plumes, 20 in all; a new piece
  // must be added there too.
  static const GroupRow g{
      .button = &A::carbonatef,
      .listener = "oncarbonatef",
      .tubes = {kZincCarbonate, kCopperCarbonate, kAmmoniumCarbonate},
      .equations = {{.field = &A::znq, .artwork = "zincheateqn", .at = {207, 291}},
                    {.field = &A::cmq, .artwork = "copperheateqn", .at = {207, 287}},  // below its description
                    {.field = &A::amq, .artwork = "ammheateqn", .at = {214, 291}}},
      .strips = {{strip(&A::redpaper, 100, "onredpaperdrag", "onredpaperstop"),
                  strip(&A::bluepaper, 149, "onbluepaperdrag", "onbluepaperstop")},
                 {strip(&A::redpaper1, 186, "onredpaper1drag", "onredpaper1drop"),
                  strip(&A::bluepaper1, 220, "onbluepaper1drag", "onbluepaper1drop")},
                 {strip(&A::redpaper2, 257, "onredpaper2drag", "onredpaper2drop"),
                  strip(&A::bluepaper2, 290, "onbluepaper2drag", "onbluepaper2drop")}},
      .stacking = {burner(), equation(2), equation(1), equation(0), red(0), blue(0), red(1), blue(1), red(2),
                   blue(2), flame(), tube(0), tube(1), tube(2)},
      .release = {salt(1), salt(0), burner(), flame(), tube(0), tube(1), tube(2), salt(2), red(0), blue(0), red(1),
                  blue(1), red(2), blue(2), equation(2), equation(1), equation(0), plume(0), plume(1), plume(2)},
  };
  // Every call returns the same object, so callers can keep the reference or its address; groups()
  // relies on that.
  return g;
}

// The second and third strip pairs use the same page fields as the carbonates and sulphates, and
// the tubes, burner and flame are shared too. One group's pieces must therefore be released before
// another group fills those fields.
const GroupRow& nitrates() {
  // All three cards share one position and width, so only one can be read at a time. The stacking
  // order carries meaning: moving the cards before tube(0) would put them behind the first tube,
  // and moving them to the end would lay them over the other two.
  static const GroupRow g{
      .button = &A::nitratef,
      .listener = "onitratef",
      .tubes = {kCopperNitrate, kLeadNitrate, kZincNitrate},
      .equations = {{.field = &A::ccn, .artwork = "coppernitrateeqn", .at = {155, 319}, .scaleX = 0.6},
                    {.field = &A::lcn, .artwork = "leadnitrateheateqn", .at = {155, 319}, .scaleX = 0.6},
                    {.field = &A::zcn, .artwork = "zincnitrateheateqn", .at = {155, 319}, .scaleX = 0.6}},
      .strips = {{strip(&A::redpapertwo, 100, "onredpapertwodrag", "onredpapertwodrop"),
                  strip(&A::bluepapertwo, 149, "onbluepapertwodrag", "onbluepapertwodrop")},
                 {strip(&A::redpaper1, 186, "onredpaper1nitratedrag", "onredpaper1nitratedrop"),
                  strip(&A::bluepaper1, 220, "onbluepaper1nitratedrag", "onbluepaper1nitratedrop")},
                 {strip(&A::redpaper2, 257, "onredpaper2nitratedrag", "onredpaper2nitratedrop"),
                  strip(&A::bluepaper2, 290, "onbluepaper2nitratedrag", "onbluepaper2nitratedrop")}},
      // The equations lie above the first tube and below the other two.
      .stacking = {burner(), red(0), red(1), blue(1), red(2), blue(2), blue(0), flame(), tube(0), equation(1),
                   equation(2), equation(0), tube(1), tube(2)},
      .release = {equation(1), equation(2), equation(0), red(0), blue(0), salt(2), salt(0), salt(1), burner(),
                  flame(), tube(0), tube(1), tube(2), blue(1), red(1), blue(2), red(2), plume(0), plume(1),
                  plume(2)},
  };
  return g;
}

// The only group with four tubes, and so the only one with a fourth strip pair. Take care with the
// field names: redpaperthree and bluepaperthree are the first pair, at index 0, while redpaper3
// and bluepaper3 are the fourth, at index 3.
const GroupRow& sulphates() {
  // Strips come last in the stacking so that a strip brought to a tube's mouth is drawn in front
  // of the glass. There are 18 stacked pieces: burner, flame, four cards, four tubes and eight
  // strips. Release names those and adds four salts and four plumes, making 26.
  static const GroupRow g{
      .button = &A::sulphatef,
      .listener = "onsulphatef",
      .tubes = {kCopperSulphate, kZincSulphate, kIronSulphate, kAmmoniumSulphate},
      .equations = {{.field = &A::cs, .artwork = "coppersulphateheateqn", .at = {164, 305}, .scaleX = 0.6},
                    {.field = &A::zs, .artwork = "zincsulphateheateqn", .at = {165, 315}, .scaleX = 0.6},
                    {.field = &A::irons, .artwork = "ironheateqn", .at = {159, 312}, .scaleX = 0.6},
                    {.field = &A::am, .artwork = "ammeqn", .at = {162, 321}}},
      .strips = {{strip(&A::redpaperthree, 100, "onredpaperthreedrag", "onredpaperthreedrop"),
                  strip(&A::bluepaperthree, 149, "onbluepaperthreedrag", "onbluepaperthreedrop")},
                 {strip(&A::redpaper1, 186, "onredpaper1sulphatedrag", "onredpaper1sulphatedrop"),
                  strip(&A::bluepaper1, 220, "onbluepaper1sulphatedrag", "onbluepaper1sulphatedrop")},
                 {strip(&A::redpaper2, 257, "onredpaper2sulphatedrag", "onredpaper2sulphatedrop"),
                  strip(&A::bluepaper2, 290, "onbluepaper2drag", "onbluepaper2drop")},
                 {strip(&A::redpaper3, 331, "onredpaper3sulphatedrag", "onredpaper3sulphatedrop"),
                  strip(&A::bluepaper3, 365, "onbluepaper3sulphatedrag", "onbluepaper3sulphatedrop")}},
      // Here the strips lie above the tubes.
      .stacking = {burner(), equation(3), equation(0), equation(1), equation(2), flame(), tube(0), tube(1),
                   tube(2), tube(3), red(0), blue(0), red(1), blue(1), red(2), blue(2), red(3), blue(3)},
      .release = {red(0), equation(1), equation(0), equation(2), equation(3), blue(0), salt(2), salt(1), salt(0),
                  salt(3), burner(), flame(), tube(0), tube(1), tube(2), tube(3), blue(1), red(1), blue(2), red(2),
                  red(3), blue(3), plume(0), plume(1), plume(2), plume(3)},
  };
  return g;
}

// A single tube with no equation card, so its click names no equation and no card appears in the
// stacking or release lists. This is also the one group that sets stripsDraggableAtOpen; the other
// three leave it at its default.
const GroupRow& chlorides() {
  // With one pair to place, the strips stand 78 units apart, against 49 or less within a pair
  // elsewhere. The release list is the five stacked pieces plus the salt and the plume.
  static const GroupRow g{
      .button = &A::chloridef,
      .listener = "onchloridef",
      .tubes = {kAmmoniumChloride},
      // The red strip sits clear of the group's button, whose caption it covered at y 170.
      .strips = {{strip(&A::redpaperfour, 186, "onredpaperfourdrag", "onredpaperfourdrop"),
                  strip(&A::bluepaperfour, 264, "onbluepaperfourdrag", "onbluepaperfourdrop")}},
      .stripsDraggableAtOpen = true,
      .stacking = {burner(), flame(), tube(0), red(0), blue(0)},
      .release = {red(0), blue(0), salt(0), burner(), flame(), tube(0), plume(0)},
  };
  return g;
}

// Gives readers one list to walk instead of four functions to know. A new group is reached this
// way only once it is added to the array. The span owns nothing, but what it points to lasts until
// the program ends, so it may be kept.
std::span<const GroupRow* const> groups() {
  // The array must be static, or the returned span would point into a dead stack frame. Its first
  // use calls all four functions and so builds every row at once. The addresses are those of the
  // functions' own static rows, not of copies, and the span takes its length of 4 from the array.
  static const GroupRow* const all[] = {&carbonates(), &nitrates(), &sulphates(), &chlorides()};
  return all;
}

}  // namespace saltlab::heating
