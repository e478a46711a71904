// The seven gases' tests as the pupil meets them.
#include "app/gas_tests.h"

#include <array>

namespace saltlab {

namespace {

using A = mobileapp;
// Strip tints as 0xRRGGBB. A row that sets one has dropStrip turn the strip to it as soon as it is
// dropped in the gas; a row without one leaves the paper's colour alone, so "no effect" needs no
// value of its own.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// A row names only what differs from the defaults in app/gas_tests.h: strip texts go to
// `reporttext`, smells to `sendtext`, with no tint and no bleaching. In chlorine's blue strip both
// are set: a drop writes the text, tints the paper 0xFF0000 at once and starts `bluelitmustimer`,
// whose 10 repeats of 1000 ms end with it white. Keep the array size equal to the number of rows:
// one too many fails to compile, while one too few leaves a zeroed row whose null `button`
// ongobuttontwo would dereference. Row order sets button height: the first stands at y 104, the
// seventh at 104 + 6 * 32 = 296.
const std::array<GasTest, 7> kGases{{
    {.button = &A::oxtext,
     .caption = "Oxygen gas",
     .handler = "ontextclick",
     .gas = "oxygen",
     .plume = 0xFFFFFF,
     // Drawn as the others are: overlaid on the pale tube, it hardly showed.
     .plumeBlend = std::nullopt,
     .red = {.text = "oxygen gas has no effect on red litmus paper"},
     .blue = {.text = "oxygen gas has no effect on blue litmus paper"},
     .smell = "it has no smell",
     .colour = "it is colorless gas",
     .confirmatory = "the gas is confirmed when\n"
                     "a glowing wooden splint\n"
                     "put into it relights"},
    {.button = &A::carbondioxidetext,
     .caption = "carbondioxide gas",
     .handler = "oncarbondioxidetext",
     .gas = "carbon dioxide",
     .plume = 0xFFFFFF,
     .red = {.text = "carbondioxide gas has no effect damp red litmus paper"},
     .blue = {.text = "it turns damp blue litmus paper red", .tint = kRed},
     // Shares its field with the strips' observations.
     .smell = "has no smell",
     .smellField = &A::reporttext,
     .colour = "it is colorless gas",
     .confirmatory = "bubbled into lime water,\n"
                     "the gas turns the lime\n"
                     "water milky"},
    {.button = &A::ammoniatext,
     .caption = "Ammonia gas",
     .handler = "onammoniatext",
     .gas = "ammonia",
     .plume = 0xFFFFFF,
     .red = {.text = "it turns red litmus paper to blue", .tint = kBlue},
     .blue = {.text = "it has no effect on blue litmus paper"},
     .smell = "it has pungent gas",
     .colour = "it is colourless",
     .confirmatory = "a glass rod dipped in\n"
                     "concentrated hydrochloric\n"
                     "acid gives white fumes in it"},
    {.button = &A::chlorinetext,
     .caption = "chlorine gas",
     .handler = "onchlorinetext",
     .gas = "chlorine",
     // A greenish-yellow gas, as its colour text says.
     .plume = 0xD4E835,
     // Chlorine bleaches damp litmus of either colour.
     .red = {.text = "it bleaches red litmus paper", .bleach = &A::redlitmustimer},
     .blue = {.text = "it turns blue litmus paper to red and then bleeches it to white",
              .tint = kRed,
              .bleach = &A::bluelitmustimer},
     .smell = "it has choking smell",
     .colour = " it is greenish yellow gas",
     .confirmatory = "it rapidly bleaches damp blue\n"
                     "litmus paper: red, then white"},
    {.button = &A::hydrogenchloridetext,
     .caption = "hydrogenchloride gas",
     .handler = "onhydrogenchloridetext",
     .gas = "hydrogen chloride",
     .plume = 0xFFFFFF,
     // Strips and smell share one field; nothing goes to `reporttext`.
     .red = {.text = "it has no effect on redlitmus paper", .field = &A::sendtext},
     .blue = {.text = "it turns blue litmas paper to red", .field = &A::sendtext, .tint = kRed},
     .smell = "it has pungent smell",
     .colour = "it is colorless gas",
     .confirmatory = "a glass rod dipped in\n"
                     "concentrated ammonia gives\n"
                     "dense white fumes in it"},
    {.button = &A::sulphurdioxidetext,
     .caption = "sulphurdioxide gas",
     .handler = "onsulphurdioxidetext",
     .gas = "sulphur dioxide",
     .plume = 0xFFFFFF,
     .red = {.text = "it has no effect on red litmus paper"},
     .blue = {.text = "it turns blue litmus paper to red", .tint = kRed},
     .smell = "it has pungent smell",
     .colour = "it is colorless gas",
     .confirmatory = "the gas turns acidified\n"
                     "potassium dichromate(VI)\n"
                     "from orange to green"},
    {.button = &A::nitrogendioxidegastext,
     .caption = "nitrogendioxide gas",
     .handler = "onnitrogendioxidegastext",
     .gas = "nitrogen dioxide",
     .plume = 0xFF6633,
     .red = {.text = "it has no effect on damp red litmus paper"},
     .blue = {.text = "it turns blue litmus paper to red", .tint = kRed},
     .smell = "it has pungent smell",
     .colour = "brown",
     .confirmatory = "a brown gas that turns\n"
                     "damp blue litmus paper red\n"
                     "is nitrogen dioxide"},
}};

}  // namespace

// The span only views kGases and copies nothing. Button clicks and the panel's callbacks capture
// references to single rows and use them long after the loop that made them has ended, so the rows
// must stay in static storage; a table built per call would leave those references dangling.
// gasButtons() walks the same span, so a new row reaches both the page and its button list.
std::span<const GasTest> gasTests() { return kGases; }

}  // namespace saltlab
