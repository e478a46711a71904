// The practical test as data: one row per cation, one per anion, and one
// rule that combines a cation and an anion into an unknown salt and says
// what each test shows of it. The observations are read from the rows of
// the earlier pages (the heating tubes, the ion page's droppers, the
// confirmation page's droppers) wherever those pages carry out the test;
// the rows here hold only what no earlier page shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/confirmation_page.h"
#include "app/ion_page.h"
#include "widgets/labelbutton.h"

namespace saltlab::practical {

enum class Cation { Magnesium, Calcium, Aluminium, Zinc, IronII, IronIII, Lead, Copper, Ammonium };
enum class Anion { Sulphate, Chloride, Nitrate, Carbonate };

// The tests a pupil can make, in the order of the observation table.
enum class Test {
  Water,            // shaking a little of the solid with water
  Dissolving,       // an insoluble salt dissolved for the solution tests
  Heating,          // a sample heated in a tube, damp litmus in its gas
  HydroxideDrops,   // aqueous sodium hydroxide, a few drops
  HydroxideExcess,  // ... then in excess
  AmmoniaDrops,     // aqueous ammonia, a few drops
  AmmoniaExcess,    // ... then in excess
  SilverNitrate,    // dilute nitric acid, then silver nitrate
  BariumNitrate,    // dilute nitric acid, then barium nitrate
  BrownRing,        // iron(II) sulphate, then concentrated sulphuric acid
  Limewater,        // dilute acid on the solid, the gas through limewater
};
inline constexpr std::array kTests{Test::Water,        Test::Dissolving,      Test::Heating,
                                   Test::HydroxideDrops, Test::HydroxideExcess, Test::AmmoniaDrops,
                                   Test::AmmoniaExcess, Test::SilverNitrate,   Test::BariumNitrate,
                                   Test::BrownRing,    Test::Limewater};
// The test's name in the observation table ("sodium hydroxide, a few drops").
const char* testName(Test t);

// How a solid that does not dissolve in water is brought into solution.
enum class Solvent { None, DiluteNitricAcid, HotWater };

struct CationRow {
  Cation ion;
  const char* name;  // as the pages write it: "iron(II)"
  // The ion page's panel whose sodium hydroxide (left) and ammonia (middle)
  // droppers show this ion; none: no panel shows it (ammonium).
  std::shared_ptr<videobutton> IonPage::*panel = nullptr;
  // What the two reagents show where no panel does.
  const char* hydroxide = nullptr;
  const char* ammonia = nullptr;
  // The colour of its solution; none: colourless.
  std::optional<uint32_t> solution = std::nullopt;
  // Its oxide, left when one of its salts decomposes on heating: hot, cold.
  // None: its salts leave nothing (ammonium).
  std::optional<uint32_t> oxideHot = std::nullopt, oxideCold = std::nullopt;
  bool sulphateDecomposes = false;  // at a burner's heat
  std::vector<Anion> insolubleWith = {};  // besides the carbonate
};
std::span<const CationRow> cations();
const CationRow& cation(Cation c);

// What a gas does to damp litmus paper.
struct Litmus {
  bool redTurnsBlue = false;
  bool blueTurnsRed = false;
};

struct AnionRow {
  Anion ion;
  const char* name;  // "sulphate"
  // The confirmation page's panel of its test; the test it answers.
  std::shared_ptr<videobutton> ConfirmationPage::*panel;
  Test test;
  // What heating does to a metal salt of it (the sulphates: where the metal's
  // sulphate decomposes at all) and to the ammonium salt: the gas, its
  // colour on the bench, and what it does to damp litmus.
  const char* metalGas;
  const char* ammoniumGas;
  std::optional<uint32_t> metalPlume, ammoniumPlume;
  Litmus metalLitmus, ammoniumLitmus;
  bool metalDecomposes;
  bool insolubleUnlessAmmonium = false;  // the carbonates
};
std::span<const AnionRow> anions();
const AnionRow& anion(Anion a);

struct Salt {
  Cation cation;
  Anion anion;
  friend bool operator==(const Salt&, const Salt&) = default;
};
std::string nameOf(Salt s);  // "zinc carbonate"

// A combination that is not handed out, and why.
struct Excluded {
  Salt salt;
  const char* reason;
};
std::span<const Excluded> excluded();
// Every cation with every anion, less the excluded ones.
std::span<const Salt> unknowns();

// What the pupil sees in the tube besides the words.
struct Look {
  std::optional<uint32_t> precipitate = std::nullopt;  // its colour
  std::optional<uint32_t> liquid = std::nullopt;       // a coloured solution
  bool ring = false;                                   // the brown ring
  bool bubbles = false;                                // a gas comes off
  bool milky = false;                                  // limewater turned milky
  // Heating: the residue hot and cold (none: no change, or no residue), the
  // gas (none: no gas), and the litmus strips' colours afterwards.
  std::optional<uint32_t> residueHot = std::nullopt, residueCold = std::nullopt;
  bool residueGone = false;
  std::optional<uint32_t> plume = std::nullopt;
  uint32_t redLitmus = 0xFF0000, blueLitmus = 0x0000FF;
};

struct Observation {
  std::string text;  // as the table writes it
  // What is seen, in words that do not depend on how a page phrased it:
  // two observations are the same finding when their keys are equal.
  std::string key;
  Look look;
};

// Whether the salt dissolves in cold water, and how it is brought into
// solution if not.
bool dissolvesInWater(Salt s);
Solvent solventFor(Salt s);
// What test `t` shows of salt `s`.
Observation observe(Salt s, Test t);

// The name of a colour of the rows, as a pupil says it ("red-brown").
const char* colourName(uint32_t rgb);

}  // namespace saltlab::practical
