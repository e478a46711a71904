// The unknowns of the practical test and what each test shows of them:
// one invariant over every unknown, and spot checks that the observations
// are the earlier pages' own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/ion_panels.h"
#include "app/practical_rows.h"

using namespace saltlab;
using namespace saltlab::practical;
using PTest = saltlab::practical::Test;

namespace {

std::set<std::string> findings(Salt s) {
  std::set<std::string> out;
  for (PTest t : kTests) out.insert(std::string(testName(t)) + " | " + observe(s, t).key);
  return out;
}

}  // namespace

// Every test gives one observation of every unknown, and no two unknowns
// give the same observations, so the page alone identifies each of them.
TEST(PracticalRows, EveryUnknownGivesOneObservationPerTestAndCanBeIdentified) {
  const auto all = unknowns();
  ASSERT_EQ(all.size(), cations().size() * anions().size() - excluded().size());
  for (const Salt& s : all) {
    for (PTest t : kTests) {
      const Observation o = observe(s, t);
      SCOPED_TRACE(nameOf(s) + " / " + testName(t));
      EXPECT_FALSE(o.text.empty());
      EXPECT_FALSE(o.key.empty());
      // One line of the table, with every colour named.
      EXPECT_EQ(o.text.find('\n'), std::string::npos);
      EXPECT_EQ(o.text.find("  "), std::string::npos) << o.text;
      EXPECT_NE(o.text.front(), ' ') << o.text;
      EXPECT_EQ(o.key.find("  "), std::string::npos) << o.key;
    }
  }
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_NE(findings(all[i]), findings(all[j])) << nameOf(all[i]) << " and " << nameOf(all[j]);
}

TEST(PracticalRows, TheLeftOutCombinationsAreNeverDrawnAndEachHasAReason) {
  const auto all = unknowns();
  EXPECT_EQ(excluded().size(), 6u);
  for (const auto& e : excluded()) {
    EXPECT_EQ(std::count(all.begin(), all.end(), e.salt), 0) << nameOf(e.salt);
    EXPECT_GT(std::string(e.reason).size(), 20u);
  }
  for (Salt gone : {Salt{Cation::IronIII, Anion::Carbonate}, Salt{Cation::Aluminium, Anion::Carbonate}})
    EXPECT_EQ(std::count(all.begin(), all.end(), gone), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), Salt{Cation::Lead, Anion::Chloride}), 1);
}

// The observations read from the earlier pages' rows.
TEST(PracticalRows, ObservationsAreThoseOfTheEarlierPages) {
  struct Case {
    Salt salt;
    PTest test;
    const char* text;
  };
  const Case cases[] = {
      // The heating page's tubes: residue tints and litmus results.
      {{Cation::Zinc, Anion::Carbonate}, PTest::Heating,
       "leaves a residue yellow when hot, white when cold; a colourless gas; it turns damp blue litmus red"},
      {{Cation::Lead, Anion::Nitrate}, PTest::Heating,
       "leaves a residue red-brown when hot, yellow when cold; brown fumes; it turns damp blue litmus red"},
      {{Cation::Ammonium, Anion::Carbonate}, PTest::Heating,
       "the solid disappears, leaving no residue; a colourless gas smelling of ammonia; it turns damp red litmus "
       "blue"},
      {{Cation::IronII, Anion::Sulphate}, PTest::Heating,
       "leaves a red-brown residue; white fumes; it turns damp blue litmus red"},
      // The same chemistry where the heating page has no tube.
      {{Cation::Magnesium, Anion::Sulphate}, PTest::Heating,
       "no change: the solid does not decompose at the burner's heat; no gas; no effect on damp litmus"},
      {{Cation::Calcium, Anion::Carbonate}, PTest::Heating,
       "leaves a white residue; a colourless gas; it turns damp blue litmus red"},
      // The ion page's droppers: the precipitate's colour, then the row's text.
      {{Cation::IronIII, Anion::Chloride}, PTest::HydroxideDrops, "red-brown precipitate"},
      {{Cation::IronII, Anion::Sulphate}, PTest::HydroxideDrops, "dirty green precipitate"},
      {{Cation::Copper, Anion::Nitrate}, PTest::AmmoniaExcess,
       "Apale blue precipitate soluble in excess ammonia solution to give adeep blue solution"},
      {{Cation::Calcium, Anion::Nitrate}, PTest::AmmoniaDrops, "no precipitate at first"},
      {{Cation::Calcium, Anion::Nitrate}, PTest::AmmoniaExcess, "white precipitate formed after sometime"},
      // The confirmation page's droppers.
      {{Cation::Zinc, Anion::Chloride}, PTest::SilverNitrate, "white precipitate insoluble in the acid"},
      {{Cation::Zinc, Anion::Sulphate}, PTest::BariumNitrate,
       "white precipitate is formed insoluble in dilute nitric acid"},
      {{Cation::Zinc, Anion::Nitrate}, PTest::BrownRing, "a brown ring forms"},
      {{Cation::Zinc, Anion::Nitrate}, PTest::SilverNitrate, "no precipitate"},
      // Insoluble salts.
      {{Cation::Copper, Anion::Carbonate}, PTest::Water, "does not dissolve in water"},
      {{Cation::Copper, Anion::Carbonate}, PTest::Dissolving,
       "effervescence; dissolves in dilute nitric acid to give a blue solution"},
      {{Cation::Lead, Anion::Chloride}, PTest::Dissolving, "dissolves in hot water to give a colourless solution"},
      {{Cation::Magnesium, Anion::Carbonate}, PTest::BrownRing,
       "not possible: a solution in nitric acid holds nitrate ions of its own"},
      {{Cation::Magnesium, Anion::Carbonate}, PTest::Limewater, "effervescence; the gas turns limewater milky"},
  };
  for (const auto& c : cases) EXPECT_EQ(observe(c.salt, c.test).text, c.text) << nameOf(c.salt) << " / " << testName(c.test);
}

// The same chemistry, whatever words a page used: aluminium's and lead(II)'s
// precipitates both dissolve in excess sodium hydroxide, so only the solid's
// own tests tell their salts apart.
TEST(PracticalRows, FindingsFollowTheChemistryNotTheWording) {
  const Salt al{Cation::Aluminium, Anion::Nitrate}, pb{Cation::Lead, Anion::Nitrate};
  for (PTest t : {PTest::HydroxideDrops, PTest::HydroxideExcess, PTest::AmmoniaDrops, PTest::AmmoniaExcess})
    EXPECT_EQ(observe(al, t).key, observe(pb, t).key) << testName(t);
  EXPECT_NE(observe(al, PTest::HydroxideExcess).text, observe(pb, PTest::HydroxideExcess).text);
  EXPECT_NE(observe(al, PTest::Heating).key, observe(pb, PTest::Heating).key);
  EXPECT_NE(observe({Cation::Aluminium, Anion::Chloride}, PTest::Water).key,
            observe({Cation::Lead, Anion::Chloride}, PTest::Water).key);
}
