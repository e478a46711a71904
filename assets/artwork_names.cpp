/*
 * Finds the spoken English name for a picture symbol by an exact-match scan of a fixed, read-only
 * table. There is no mutable state, so a lookup needs no set-up and calls may come in any order.
 * Symbols are unique, but names are not: testtube, testtubeoutline and beaker all yield "test
 * tube", so a name cannot be turned back into its symbol. Rows that describe equations share their
 * symbols with the equation table but word the reaction by hand, so a notation changed there must
 * be matched here.
 */
#include "assets/artwork_names.h"

#include <algorithm>
#include <iterator>

namespace saltlab {

namespace {

// One row of the table. Both members are views, which keeps the type usable in a constexpr array
// and copies no text; they must point at storage that lasts as long as the table, as the string
// literals in the rows do.
struct HumanName {
  // The rows fill these by position, symbol first. Both have the same type, so a row written the
  // wrong way round still compiles and is then never found by its symbol.
  std::string_view symbol, name;
};

// Salts that stand for several compounds are named for what they look like;
// the page that puts one in a tube names the tube after its compound.
constexpr HumanName kNames[] = {
    // screen furniture
    {"bgstart", "Qualitative Analysis of Salts: identify cations, anions and gases by simple laboratory tests"},
    {"lessonbutton", "Enter the lessons"},
    {"zoomclass", "Video meeting"},
    {"contine", "continue"},
    {"nextbutton", "next page"},
    {"exampleone", "worked example: the salt copper(II) sulphate is made of copper(II) cations and sulphate anions"},
    {"zpng", "video meeting icon"},
    // apparatus
    {"testtube", "test tube"},
    {"testtubeoutline", "test tube"},
    {"beaker", "test tube"},
    {"dropper", "dropper"},
    {"bunsen", "Bunsen burner"},
    {"bunsenburner", "Bunsen burner"},
    {"smellingeye", "eye"},
    {"nose", "nose"},
    // liquid pictures
    {"whitecolor", "colourless solution"},
    {"green", "green solution"},
    {"blue", "blue solution"},
    {"yellow", "yellow solution"},
    {"whitewater", "water"},
    {"tubewater", "colourless solution"},
    // substances of the coloured solutions
    {"magnesium", "magnesium salt"},
    {"ammonium", "ammonium salt"},
    {"calicium", "calcium salt"},
    {"barium", "barium salt"},
    {"aluminium", "aluminium salt"},
    {"leadii", "lead(II) salt"},
    {"coppercarbonate", "copper(II) carbonate"},
    {"copperchloride", "copper(II) chloride"},
    {"ironii", "iron(II) salt"},
    {"copper", "copper(II) salt"},
    {"bariumchromate", "barium chromate"},
    {"leadchromate", "lead(II) chromate"},
    {"leadiodide", "lead(II) iodide"},
    {"leadoxide", "lead(II) oxide"},
    {"ironiii", "iron(III) salt"},
    {"blackcontainer", "black solids: copper(II) oxide, iron oxides, manganese(IV) oxide, carbon"},
    // game pieces
    {"shooter", "shooter"},
    {"bullet", "shot"},
    {"nitratesalt", "nitrates ball"},
    {"chloridesalt", "chlorides ball"},
    {"sulphatesalt", "sulphates ball"},
    {"carbonatesalt", "carbonates ball"},
    {"metalo", "metal oxides ball"},
    {"metalh", "metal hydroxides ball"},
    {"carbonatesalth", "carbonate salts"},
    {"nitratesalth", "nitrate salts"},
    {"chloridesalth", "chloride salts"},
    {"sulphatesalth", "sulphate salts"},
    // salts of the heating laboratory
    {"znco", "white solid"},
    {"cuco", "green solid"},
    {"nhco", "white solid"},
    {"cuno", "blue crystals"},
    {"pbno", "white crystals"},
    // equations
    {"zincheateqn", "equation: zinc carbonate decomposing on heating"},
    {"copperheateqn", "equation: copper(II) carbonate decomposing on heating"},
    {"ammheateqn", "equation: ammonium carbonate decomposing on heating"},
    {"coppernitrateeqn", "equation: copper(II) nitrate decomposing on heating"},
    {"leadnitrateheateqn", "equation: lead(II) nitrate decomposing on heating"},
    {"zincnitrateheateqn", "equation: zinc nitrate decomposing on heating"},
    {"coppersulphateheateqn", "equation: copper(II) sulphate decomposing on heating"},
    {"zincsulphateheateqn", "equation: zinc sulphate decomposing on heating"},
    {"ironheateqn", "equation: iron(II) sulphate decomposing on heating"},
    {"ammeqn", "equation: ammonium sulphate decomposing on heating"},
    {"mgionequation", "equation: magnesium ions and hydroxide ions give magnesium hydroxide"},
    {"mgcarbonateequation", "equation: magnesium ions and carbonate ions give magnesium carbonate"},
    {"caliciumion", "equation: calcium ions and hydroxide ions give calcium hydroxide"},
    {"aluminiumion", "equation: aluminium ions and hydroxide ions give aluminium hydroxide"},
    {"alcomplexion", "equation: aluminium hydroxide dissolves in excess hydroxide"},
    {"zincion", "equation: zinc ions and hydroxide ions give zinc hydroxide"},
    {"zinccomplex", "equation: zinc hydroxide dissolves in excess hydroxide"},
    {"zincaminecomplex", "equation: zinc hydroxide dissolves in excess ammonia"},
    {"ironionii", "equation: iron(II) ions and hydroxide ions give iron(II) hydroxide"},
    {"ironiioxidation", "equation: iron(II) hydroxide is oxidised in air to iron(III) hydroxide"},
    {"ironiiieqn", "equation: iron(III) ions and hydroxide ions give iron(III) hydroxide"},
    {"leadohion", "equation: lead(II) ions and hydroxide ions give lead(II) hydroxide"},
    {"leadcomplexion", "equation: lead(II) hydroxide dissolves in excess hydroxide"},
    {"copperiioh", "equation: copper(II) ions and hydroxide ions give copper(II) hydroxide"},
    {"copperamine", "equation: copper(II) hydroxide dissolves in excess ammonia to a deep blue solution"},
    {"copperioncarbonate", "equation: copper(II) ions and carbonate ions give copper(II) carbonate"},
    {"leadso", "equation: lead(II) ions and sulphate ions give lead(II) sulphate"},
    {"bariumatom", "equation: barium ions and sulphate ions give barium sulphate"},
    {"pbclion", "equation: lead(II) ions and chloride ions give lead(II) chloride"},
    {"agion", "equation: silver ions and chloride ions give silver chloride"},
    {"acidh", "equation: carbonate ions and hydrogen ions give carbon dioxide and water"},
    // results
    {"brownring", "brown ring"},
    {"brownsurface", "brown layer"},
};

}  // namespace

// The argument is only read during the call, so it may be a temporary. The result views a literal
// in the table, not the argument, and stays valid for the whole run, so a caller may keep it
// without copying.
std::string_view artworkHumanName(std::string_view name) {
  // The comparison covers the whole string and is case-sensitive, so copper does not stop at the
  // coppercarbonate row before it, and related symbols need no special order. The first match
  // wins: a second row with the same symbol would never be reached.
  auto it = std::find_if(std::begin(kNames), std::end(kNames), [&](const HumanName& h) { return h.symbol == name; });
  // The end test must come before the dereference, because a failed search leaves no row to read.
  // No row has an empty name, so an empty result can only mean that the symbol is missing.
  return it == std::end(kNames) ? std::string_view() : it->name;
}

}  // namespace saltlab
