// Chemical notation as the equation pictures are written:
//   "2Cu(NO3)2(s) -> 2CuO(s) + 4NO2(g) + O2(g)"
//   "Zn(OH)2(s) + 4NH3(aq) -> [Zn(NH3)4]^2+(aq) + 2OH^-(aq)"
// Terms are separated by " + ", the sides by " -> ". A term is an optional
// coefficient, a formula (elements, counts, (groups) and [complexes]), an
// optional charge after '^' ("2+", "-") and an optional state symbol.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace saltlab::chem {

struct Term {
  int coefficient = 1;
  std::string formula;  // as written, without coefficient, charge and state
  int charge = 0;
  std::string state;    // "s", "l", "g", "aq" or empty
};

struct Equation {
  std::vector<Term> left, right;
};

// Atoms of one formula unit, by element symbol. Empty on a malformed formula.
std::optional<std::map<std::string, int>> atomsOf(std::string_view formula);
std::optional<Term> parseTerm(std::string_view text);
std::optional<Equation> parseEquation(std::string_view text);

// Sums over one side: coefficient x atoms, coefficient x charge.
std::map<std::string, int> sideAtoms(const std::vector<Term>& side);
int sideCharge(const std::vector<Term>& side);

// How a term is typeset: runs of text at the baseline, lowered or raised.
enum class RunKind { Normal, Subscript, Superscript, State };
struct Run {
  std::string text;
  RunKind kind;
};
std::vector<Run> runsOf(const Term& t);

}  // namespace saltlab::chem
