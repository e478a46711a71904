// The unknown salts of the practical test: nine cations, four anions, the
// combinations left out, and the rule that tells what each test shows.
#include "app/practical_rows.h"

#include <algorithm>
#include <cstring>

#include "app/confirmation_panels.h"
#include "app/heating_rows.h"
#include "app/ion_panels.h"

namespace saltlab::practical {

namespace {

using I = IonPage;
using C = ConfirmationPage;

// Colours of the rows, as a pupil names them.
struct ColourName {
  uint32_t rgb;
  // The word goes straight into the observation sentences. Several colours may share one: 0xFFFFFF
  // and 0xCCCCCC both read "white".
  const char* name;
};
// Searched by exact value, so a near shade finds nothing and the sentence is left with a gap where
// the word belongs. A colour newly used for a solution, residue or precipitate, here or in the
// heating and ion rows, needs an entry.
constexpr ColourName kColourNames[] = {
    {0xFFFFFF, "white"},      {0xCCCCCC, "white"},      {0xFFFF00, "yellow"},     {0x000000, "black"},
    {0xFF0000, "red"},        {0x9A3A12, "red-brown"},  {0xB4441C, "red-brown"},  {0xFF9933, "orange-brown"}, {0x5A7A3A, "dirty green"},
    {0x80C8FF, "pale blue"},  {0x2848FF, "deep blue"},  {0x38B896, "blue-green"}, {0x3B7DDD, "blue"},
    {0xB5D99C, "pale green"}, {0xC9822B, "yellow-brown"},
};

constexpr uint32_t kWhiteResidue = 0xCCCCCC, kYellow = 0xFFFF00, kBlack = 0x000000;
constexpr uint32_t kLeadOxideHot = 0xB4441C;  // the heating page's lead(II) oxide, red-brown hot
constexpr uint32_t kRedBrown = 0x9A3A12;
// A cation row that sets none of these has a colourless solution. `solutionText` names the colour,
// so 0x3B7DDD gives "a blue solution".
constexpr uint32_t kBlueSolution = 0x3B7DDD, kPaleGreenSolution = 0xB5D99C, kYellowBrownSolution = 0xC9822B;
// Plumes are only drawn; their words come from the anion rows' gas strings, so brown fumes need no
// entry among the colour names.
constexpr uint32_t kWhiteFumes = 0xFFFFFF, kBrownFumes = 0xFF9966;
constexpr uint32_t kWhite = 0xFFFFFF;

// Left and middle droppers of an ion panel.
constexpr int kHydroxideSlot = 1, kAmmoniaSlot = 2;

// `cation()` indexes this list by the enumerator's value, so the rows must stand in the order of
// the enum. A row without a panel must bring its own `hydroxide` and `ammonia` texts, because the
// dropper tests fall back on them.
const std::vector<CationRow> kCations{
    {.ion = Cation::Magnesium, .name = "magnesium", .panel = &I::mag, .oxideHot = kWhiteResidue,
     .oxideCold = kWhiteResidue},
    {.ion = Cation::Calcium, .name = "calcium", .panel = &I::cal, .oxideHot = kWhiteResidue,
     .oxideCold = kWhiteResidue, .insolubleWith = {Anion::Sulphate}},
    {.ion = Cation::Aluminium, .name = "aluminium", .panel = &I::alu, .oxideHot = kWhiteResidue,
     .oxideCold = kWhiteResidue},
    {.ion = Cation::Zinc, .name = "zinc", .panel = &I::zin, .oxideHot = kYellow, .oxideCold = kWhiteResidue,
     .sulphateDecomposes = true},
    {.ion = Cation::IronII, .name = "iron(II)", .panel = &I::iron22, .solution = kPaleGreenSolution,
     .oxideHot = kRedBrown, .oxideCold = kRedBrown, .sulphateDecomposes = true},
    {.ion = Cation::IronIII, .name = "iron(III)", .panel = &I::iron3, .solution = kYellowBrownSolution,
     .oxideHot = kRedBrown, .oxideCold = kRedBrown, .sulphateDecomposes = true},
    {.ion = Cation::Lead, .name = "lead(II)", .panel = &I::lead, .oxideHot = kLeadOxideHot, .oxideCold = kYellow,
     .insolubleWith = {Anion::Chloride, Anion::Sulphate}},
    {.ion = Cation::Copper, .name = "copper(II)", .panel = &I::cup, .solution = kBlueSolution, .oxideHot = kBlack,
     .oxideCold = kBlack, .sulphateDecomposes = true},
    // No ion panel shows ammonium: sodium hydroxide sets ammonia free from it.
    {.ion = Cation::Ammonium, .name = "ammonium",
     .hydroxide = "no precipitate; on warming, ammonia is given off: it turns damp red litmus paper blue",
     .ammonia = "no precipitate"},
};

// Indexed by enumerator like the cations, so the order matters here too. The metal fields serve
// the eight metal cations and the ammonium fields serve ammonium. `metalDecomposes` false on the
// sulphate row can still be overruled by a cation's `sulphateDecomposes`, as with zinc.
const std::vector<AnionRow> kAnions{
    {.ion = Anion::Sulphate, .name = "sulphate", .panel = &C::sulphateionone, .test = Test::BariumNitrate,
     .metalGas = "white fumes", .ammoniumGas = "white fumes", .metalPlume = kWhiteFumes,
     .ammoniumPlume = kWhiteFumes, .metalLitmus = {.blueTurnsRed = true}, .ammoniumLitmus = {.blueTurnsRed = true},
     .metalDecomposes = false},
    // Ammonium chloride's fumes hold ammonia and hydrogen chloride.
    {.ion = Anion::Chloride, .name = "chloride", .panel = &C::chlorideionone, .test = Test::SilverNitrate,
     .metalGas = "no gas", .ammoniumGas = "white fumes", .ammoniumPlume = kWhiteFumes,
     .ammoniumLitmus = {.redTurnsBlue = true, .blueTurnsRed = true}, .metalDecomposes = false},
    {.ion = Anion::Nitrate, .name = "nitrate", .panel = &C::nitrateionone, .test = Test::BrownRing,
     .metalGas = "brown fumes", .ammoniumGas = "a colourless gas and steam", .metalPlume = kBrownFumes,
     .ammoniumPlume = kWhiteFumes, .metalLitmus = {.blueTurnsRed = true}, .metalDecomposes = true},
    {.ion = Anion::Carbonate, .name = "carbonate", .panel = &C::carbonateionone, .test = Test::Limewater,
     .metalGas = "a colourless gas", .ammoniumGas = "a colourless gas smelling of ammonia",
     .metalPlume = kWhiteFumes, .ammoniumPlume = kWhiteFumes, .metalLitmus = {.blueTurnsRed = true},
     .ammoniumLitmus = {.redTurnsBlue = true}, .metalDecomposes = true, .insolubleUnlessAmmonium = true},
};

// `unknowns()` leaves these pairs out. The solubility and test functions do not consult the list,
// so they still answer for an excluded pair if asked.
const std::vector<Excluded> kExcluded{
    {{Cation::Aluminium, Anion::Carbonate},
     "aluminium carbonate does not exist as a stable solid: aluminium ions and carbonate ions give aluminium "
     "hydroxide and carbon dioxide"},
    {{Cation::IronIII, Anion::Carbonate},
     "iron(III) carbonate does not exist as a stable solid: iron(III) ions and carbonate ions give iron(III) "
     "hydroxide and carbon dioxide"},
    {{Cation::IronII, Anion::Carbonate},
     "iron(II) carbonate is not a school solid: in air it turns to iron(III) compounds, so a sample would test as "
     "iron(II) and iron(III) at once"},
    {{Cation::IronII, Anion::Nitrate},
     "iron(II) nitrate is not kept as a solid: it is unstable and turns to iron(III), so a sample would test as "
     "iron(II) and iron(III) at once"},
    {{Cation::Calcium, Anion::Sulphate},
     "calcium sulphate is only slightly soluble: its solution is too weak for clear precipitates, so its tests "
     "would contradict each other"},
    {{Cation::Lead, Anion::Sulphate},
     "lead(II) sulphate dissolves neither in water nor in dilute nitric acid: no solution of it can be made for "
     "the cation and anion tests"},
};

// A row's text as one line of the table: line breaks become spaces, runs
// of spaces one, and a closing pointer to the page's equation goes.
std::string tableText(std::string text) {
  // The cut comes first, so that whatever stood before the pointer is tidied by the last loop.
  // "white precipitate,\nas shown below" becomes "white precipitate,\n", then "white precipitate,
  // ", and finally "white precipitate".
  if (auto cut = text.find("as shown"); cut != std::string::npos) text.erase(cut);
  for (char& ch : text)
    if (ch == '\n') ch = ' ';
  // A space is dropped at the start or after another space, so line breaks and indents collapse
  // together.
  std::string out;
  for (char ch : text)
    if (!(ch == ' ' && (out.empty() || out.back() == ' '))) out += ch;
  while (!out.empty() && (out.back() == ' ' || out.back() == ',')) out.pop_back();
  return out;
}

// Returns a std::string so that a literal can be joined to it with +, which two plain C strings do
// not allow.
std::string named(uint32_t rgb) { return colourName(rgb); }

// ---- heating ----

const heating::TubeRow* heatingRowOf(Salt s) {
  // The two tables are linked by the spelled name alone, such as "copper(II) nitrate". If either
  // spelling changes, the lookup fails silently and `heatingOf` falls back on the cation and anion
  // rows.
  const std::string name = nameOf(s);
  for (const heating::GroupRow* g : heating::groups())
    for (const heating::TubeRow& t : g->tubes)
      if (name == t.salt.name) return &t;
  // Not an error: the caller then keeps the values it took from the cation and anion rows.
  return nullptr;
}

// The double case must be asked first, or ammonium chloride, which turns both papers, would report
// only the red one.
std::string litmusText(Litmus l) {
  if (l.redTurnsBlue && l.blueTurnsRed) return "damp red litmus turns blue and damp blue litmus turns red";
  if (l.redTurnsBlue) return "it turns damp red litmus blue";
  if (l.blueTurnsRed) return "it turns damp blue litmus red";
  return "no effect on damp litmus";
}

// Decides first whether the solid decomposes, then takes defaults from the cation and anion rows,
// lets a matching heating tube overrule them, and last joins residue, gas and litmus into one
// sentence. Zinc carbonate by the rows alone gives "leaves a residue yellow when hot, white when
// cold; a colourless gas; it turns damp blue litmus red".
Observation heatingOf(Salt s) {
  const CationRow& c = cation(s.cation);
  const AnionRow& a = anion(s.anion);
  const bool ammonium = s.cation == Cation::Ammonium;
  // Ammonium salts, nitrates and carbonates decompose whatever else holds. A metal sulphate does
  // so only if its cation says so (zinc, both irons, copper), and a metal chloride does not.
  const bool decomposes =
      ammonium || a.metalDecomposes || (s.anion == Anion::Sulphate && c.sulphateDecomposes);
  Observation o;
  if (!decomposes) {
    // Returning here leaves the look at its defaults: no plume, no residue colours and no litmus
    // change.
    o.text = "no change: the solid does not decompose at the burner's heat; no gas; no effect on damp litmus";
    o.key = o.text;
    return o;
  }
  // The gas comes from the anion; the heating page's tube, where there is
  // one, gives the residue, the plume and the litmus results.
  std::optional<uint32_t> hot = c.oxideHot, cold = c.oxideCold;
  bool gone = ammonium;
  o.look.plume = ammonium ? a.ammoniumPlume : a.metalPlume;
  Litmus litmus = ammonium ? a.ammoniumLitmus : a.metalLitmus;
  // From here the tube's own values replace the defaults, even where the tube leaves a colour
  // unset; the cation's oxide colours are not mixed back in.
  if (const heating::TubeRow* row = heatingRowOf(s)) {
    const auto& after = row->after;
    // The tint set on completion is the final one, so it wins over the tint the ticks work
    // towards.
    const auto& done = row->completion.tint ? row->completion.tint : row->tick.tint;
    // Overrules the ammonium default as well: the solid counts as gone only if the tube's tick
    // shrinks it.
    gone = row->tick.shrink > 0;
    hot = after.onFlameTint ? after.onFlameTint : done;
    // The cold colour is sought in order: the tint once off the flame, the tint after a press,
    // then the final tint of the heating itself.
    cold = after.offFlameTint ? after.offFlameTint : after.pressTint ? after.pressTint : done;
    o.look.plume = row->plume.colour;
    // A tube with litmus tests starts from no change, so a paper it does not turn is not reported
    // from the anion row. A tube without tests keeps the anion row's result.
    if (!row->tick.tests.empty()) {
      litmus = {};
      for (const auto& t : row->tick.tests) {
        // Only the full colour change counts: a red paper must reach exactly pure blue, and a blue
        // one exactly pure red.
        if (t.paper == heating::Paper::Red && t.tint == 0x0000FFu) litmus.redTurnsBlue = true;
        if (t.paper == heating::Paper::Blue && t.tint == 0xFF0000u) litmus.blueTurnsRed = true;
      }
    }
  }
  std::string residue;
  if (gone) {
    residue = "the solid disappears, leaving no residue";
    o.look.residueGone = true;
  } else if (hot && cold) {
    // Names are compared as well as values, because two shades can share a word: 0xFFFFFF hot and
    // 0xCCCCCC cold would otherwise read "white when hot, white when cold". Lead(II) oxide,
    // 0xB4441C hot and 0xFFFF00 cold, keeps both words: red-brown, then yellow.
    residue = *hot == *cold || named(*hot) == named(*cold)
                  ? "leaves a " + named(*cold) + " residue"
                  : "leaves a residue " + named(*hot) + " when hot, " + named(*cold) + " when cold";
    // The look keeps both exact colours even where the sentence names only one.
    o.look.residueHot = hot;
    o.look.residueCold = cold;
  }
  // Each field holds the colour that strip turns to; left empty, the strip does not change.
  if (litmus.redTurnsBlue) o.look.redLitmus = 0x0000FF;
  if (litmus.blueTurnsRed) o.look.blueLitmus = 0xFF0000;
  // The gas is worded from the anion row even when the tube supplied the plume's colour, so the
  // two must be kept in agreement.
  o.text = residue + "; " + (ammonium ? a.ammoniumGas : a.metalGas) + "; " + litmusText(litmus);
  o.key = o.text;
  return o;
}

// ---- the ion page's droppers ----

const ions::IonSlot* ionSlot(const CationRow& c, int slot) {
  // Ammonium has no panel; null here sends the callers to the row's own text.
  if (!c.panel) return nullptr;
  for (const auto& s : ions::ionSlots())
    if (s.panel == c.panel && s.slot == slot) return &s;
  return nullptr;
}

bool has(const std::vector<ions::Step>& steps, ions::Act act) {
  return std::any_of(steps.begin(), steps.end(), [act](const ions::Step& s) { return s.act == act; });
}

// The first step with this act decides; later ones are ignored.
std::optional<uint32_t> colourOf(const std::vector<ions::Step>& steps, ions::Act act) {
  for (const auto& s : steps)
    if (s.act == act) return s.colour;
  return std::nullopt;
}

// The precipitate a landing shows, in the colour it takes.
uint32_t precipitateColour(const ions::IonSlot& s) {
  // A tint given as the drop lands wins over the colour of a tinting timer. With neither, the
  // precipitate is white.
  if (auto c = colourOf(s.arrival, ions::Act::TintPrecipitate)) return *c;
  if (s.timer && s.timer->kind == ions::TickKind::Tinting) return s.timer->colour;
  return kWhite;
}

// Looks at what the first landing shows, not at how the timer ends. `without` is used only when
// the cation has no such dropper, and must not be null then.
Observation fewDrops(const CationRow& c, int slot, const char* without) {
  Observation o;
  o.look.liquid = c.solution;
  const ions::IonSlot* s = ionSlot(c, slot);
  if (!s) {
    o.text = o.key = without;
    return o;
  }
  if (!has(s->arrival, ions::Act::ShowPrecipitate)) {
    // The text hints that something may follow, while the key drops "at first" and so equals the
    // key of ammonium with ammonia.
    o.text = "no precipitate at first";
    o.key = "no precipitate";
    return o;
  }
  const uint32_t colour = precipitateColour(*s);
  o.text = named(colour) + " precipitate";
  o.key = "precipitate " + named(colour);
  o.look.precipitate = colour;
  return o;
}

// The text is the ion page's own observation, but the key is worked out from the timer and its
// completion steps. Editing the observation therefore leaves the key as it was, and a changed
// timer alters the key without altering the text.
Observation inExcess(const CationRow& c, int slot, const char* without) {
  Observation o;
  o.look.liquid = c.solution;
  const ions::IonSlot* s = ionSlot(c, slot);
  if (!s) {
    o.text = o.key = without;
    return o;
  }
  // The observation may be null, and a std::string must not be built from null.
  o.text = tableText(s->observation ? s->observation : "");
  const uint32_t colour = precipitateColour(*s);
  // An empty list for `end` to refer to when there is no timer; it has to outlive that reference.
  const std::vector<ions::Step> none;
  const auto& end = s->timer ? s->timer->completion : none;
  // Two ways of dissolving count: a completion that hides the precipitate, or a timer that fades
  // it, with or without shrinking.
  const bool dissolves = has(end, ions::Act::HidePrecipitate) ||
                         (s->timer && (s->timer->kind == ions::TickKind::Fading ||
                                       s->timer->kind == ions::TickKind::ShrinkingFading));
  if (dissolves) {
    o.key = "precipitate " + named(colour) + " dissolves";
    // Without a final tint the liquid keeps the cation's own colour. With one, a pale blue
    // precipitate and a deep blue tint give "precipitate pale blue dissolves to a deep blue
    // solution".
    if (auto liquid = colourOf(end, ions::Act::TintLiquid)) {
      o.key += " to a " + named(*liquid) + " solution";
      o.look.liquid = liquid;
    }
  } else if (s->timer && s->timer->kind == ions::TickKind::DelayedAppearance) {
    o.key = "precipitate " + named(colour) + " after some time";
    o.look.precipitate = colour;
  } else {
    o.key = "precipitate " + named(colour) + " stays";
    // A surface that browns in the air.
    if (has(end, ions::Act::Show)) o.key += ", browning at the surface";
    o.look.precipitate = colour;
  }
  return o;
}

// ---- the confirmation page's droppers ----

const confirmation::Panel* panelOf(const AnionRow& a) {
  for (const auto& p : confirmation::confirmationPanels())
    if (p.button == a.panel) return &p;
  return nullptr;
}

// What the anion's confirmatory test shows when the anion is there: the
// observation written as the dilute nitric acid lands, else the named
// result the test shows, else the gas its timer gives off.
Observation positive(const AnionRow& a) {
  Observation o;
  const confirmation::Panel* p = panelOf(a);
  if (!p) return o;
  // A test that gives off a gas is told by the gas (its acid's first
  // observation is only the fizzing).
  if (p->gasTimer) {
    o.text = o.key = "effervescence; the gas turns limewater milky";
    o.look.bubbles = o.look.milky = true;
    return o;
  }
  for (const auto& d : p->droppers) {
    // The dropper is found by words in its label, so relabelling it would make the search below
    // skip its observation.
    if (!std::strstr(d.label, "nitric acid")) continue;
    for (const auto& step : d.landing)
      if (step.act == confirmation::Act::Observe && step.text) {
        o.text = o.key = tableText(step.text);
        o.look.precipitate = kWhite;
        return o;
      }
  }
  for (const auto& d : p->droppers)
    for (const auto& step : d.landing) {
      // Reached when no nitric acid landing wrote an observation. The first shown object that is a
      // named piece of the panel supplies the wording, and the look gets a ring.
      if (step.act != confirmation::Act::Show) continue;
      for (const auto& piece : p->pieces)
        if (piece.field == step.object && piece.name) {
          o.text = o.key = std::string("a ") + piece.name + " forms";
          o.look.ring = true;
          return o;
        }
    }
  if (p->gasTimer) {
    o.text = o.key = "effervescence; the gas turns limewater milky";
    o.look.bubbles = o.look.milky = true;
  }
  return o;
}

Observation anionTest(Salt s, Test t) {
  const AnionRow& a = anion(s.anion);
  // Applies to the insoluble carbonates, which are dissolved in nitric acid. Lead(II) chloride
  // goes into hot water instead, so its ring test is made and is negative.
  if (t == Test::BrownRing && solventFor(s) == Solvent::DiluteNitricAcid) {
    Observation o;
    o.text = o.key = "not possible: a solution in nitric acid holds nitrate ions of its own";
    return o;
  }
  if (a.test == t) {
    Observation o = positive(a);
    // The limewater test leaves the liquid's colour unset; the other tests show the cation's, so a
    // copper salt stays blue.
    if (t != Test::Limewater) o.look.liquid = cation(s.cation).solution;
    return o;
  }
  Observation o;
  // The default serves silver nitrate and barium nitrate, which both look for a precipitate.
  switch (t) {
    case Test::BrownRing: o.text = "no brown ring"; break;
    case Test::Limewater: o.text = "no effervescence"; break;
    default: o.text = "no precipitate"; break;
  }
  o.key = o.text;
  if (t != Test::Limewater) o.look.liquid = cation(s.cation).solution;
  return o;
}

std::string solutionText(Salt s) {
  auto colour = cation(s.cation).solution;
  return colour ? std::string("a ") + named(*colour) + " solution" : "a colourless solution";
}

}  // namespace

// There is no default case, so a compiler that checks switches over enums can point out a test
// added without a name. The empty string is for a value outside the enum.
const char* testName(Test t) {
  switch (t) {
    case Test::Water: return "shaken with water";
    case Test::Dissolving: return "dissolving the solid";
    case Test::Heating: return "heated in a tube";
    case Test::HydroxideDrops: return "sodium hydroxide, a few drops";
    case Test::HydroxideExcess: return "sodium hydroxide, in excess";
    case Test::AmmoniaDrops: return "ammonia, a few drops";
    case Test::AmmoniaExcess: return "ammonia, in excess";
    case Test::SilverNitrate: return "nitric acid, then silver nitrate";
    case Test::BariumNitrate: return "nitric acid, then barium nitrate";
    case Test::BrownRing: return "brown ring test";
    case Test::Limewater: return "dilute acid, gas into limewater";
  }
  return "";
}

// A view of the list, not a copy. The list is filled during start-up, so another file's static
// initialiser must not rely on it.
std::span<const CationRow> cations() { return kCations; }
std::span<const AnionRow> anions() { return kAnions; }

// No range check: the value must be a real enumerator with a row at that position.
const CationRow& cation(Cation c) { return kCations[static_cast<size_t>(c)]; }
const AnionRow& anion(Anion a) { return kAnions[static_cast<size_t>(a)]; }

// Also the key by which `heatingRowOf` finds a tube, so its form, as in "lead(II) nitrate", is
// more than display text.
std::string nameOf(Salt s) { return std::string(cation(s.cation).name) + " " + anion(s.anion).name; }

std::span<const Excluded> excluded() { return kExcluded; }

std::span<const Salt> unknowns() {
  // Built once, on the first call, and kept, so the returned span stays valid. Nine cations by
  // four anions make 36 pairs; the six excluded leave 30, grouped by cation.
  static const std::vector<Salt> all = [] {
    std::vector<Salt> out;
    for (const auto& c : kCations)
      for (const auto& a : kAnions) {
        Salt s{c.ion, a.ion};
        if (std::none_of(kExcluded.begin(), kExcluded.end(), [s](const Excluded& e) { return e.salt == s; }))
          out.push_back(s);
      }
    return out;
  }();
  return all;
}

bool dissolvesInWater(Salt s) {
  // Must come before the anion's rule, which would otherwise make ammonium carbonate insoluble.
  if (s.cation == Cation::Ammonium) return true;
  if (anion(s.anion).insolubleUnlessAmmonium) return false;
  const auto& with = cation(s.cation).insolubleWith;
  return std::find(with.begin(), with.end(), s.anion) == with.end();
}

// Only a chloride gets hot water; every other insoluble salt gets the acid, which also rules out
// its brown ring test in `anionTest`.
Solvent solventFor(Salt s) {
  if (dissolvesInWater(s)) return Solvent::None;
  // An insoluble chloride (lead(II)) dissolves in hot water; a carbonate
  // in the acid, giving off its carbon dioxide.
  return s.anion == Anion::Chloride ? Solvent::HotWater : Solvent::DiluteNitricAcid;
}

// The result is worked out afresh from the rows on each call and nothing is stored, so a test made
// again gives the same answer.
Observation observe(Salt s, Test t) {
  const CationRow& c = cation(s.cation);
  Observation o;
  switch (t) {
    case Test::Water:
      if (dissolvesInWater(s)) {
        o.text = "dissolves to give " + solutionText(s);
        o.look.liquid = c.solution;
      } else {
        o.text = "does not dissolve in water";
        // The undissolved solid is shown through the precipitate field, in white whatever the
        // cation.
        o.look.precipitate = kWhite;
      }
      o.key = o.text;
      return o;
    case Test::Dissolving:
      switch (solventFor(s)) {
        case Solvent::None: o.text = "not needed: it dissolves in water"; break;
        case Solvent::HotWater: o.text = "dissolves in hot water to give " + solutionText(s); break;
        case Solvent::DiluteNitricAcid:
          // Of the salts in `unknowns()`, only carbonates come here, hence the effervescence.
          o.text = "effervescence; dissolves in dilute nitric acid to give " + solutionText(s);
          o.look.bubbles = true;
          break;
      }
      // Set for all three solvents, so a salt that needs no dissolving also shows its solution's
      // colour.
      o.look.liquid = c.solution;
      o.key = o.text;
      return o;
    case Test::Heating: return heatingOf(s);
    case Test::HydroxideDrops: return fewDrops(c, kHydroxideSlot, c.hydroxide);
    case Test::HydroxideExcess: return inExcess(c, kHydroxideSlot, c.hydroxide);
    case Test::AmmoniaDrops: return fewDrops(c, kAmmoniaSlot, c.ammonia);
    case Test::AmmoniaExcess: return inExcess(c, kAmmoniaSlot, c.ammonia);
    case Test::SilverNitrate:
    case Test::BariumNitrate:
    case Test::BrownRing:
    case Test::Limewater: return anionTest(s, t);
  }
  return o;
}

const char* colourName(uint32_t rgb) {
  for (const auto& c : kColourNames)
    if (c.rgb == rgb) return c.name;
  // An unknown colour gives an empty word, not null, so callers can build a string from it.
  return "";
}

}  // namespace saltlab::practical
