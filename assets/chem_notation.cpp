/*
 * Turns written chemical notation into terms and equations, then sums their atoms and charges or
 * cuts them into runs for typesetting. Parsing narrows step by step: an equation is split into
 * sides, a side into terms, and a term sheds its coefficient, state and charge until the bare
 * formula is left for the recursive atom counter. A failure at any level makes the whole parse
 * return nullopt, so a half-read equation never reaches the caller.
 */
#include "assets/chem_notation.h"

#include <cctype>

namespace saltlab::chem {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Leaves i just past the digits. A missing number counts as 1, as for the C in CO3.
int readCount(std::string_view s, size_t& i) {
  if (i >= s.size() || !isDigit(s[i])) return 1;
  int n = 0;
  while (i < s.size() && isDigit(s[i])) n = n * 10 + (s[i++] - '0');
  return n;
}

// Recursive descent over a formula; stops at the closing bracket `close`.
bool parseGroup(std::string_view s, size_t& i, char close, std::map<std::string, int>& out) {
  while (i < s.size()) {
    char c = s[i];
    if (c == close) return true;
    if (c == '(' || c == '[') {
      char end = c == '(' ? ')' : ']';
      ++i;
      std::map<std::string, int> inner;
      // The inner call stops on the closing bracket without consuming it, so it is checked and
      // stepped over here. In Cu(NO3)2 the inner map holds N 1 and O 3, and the count 2 adds N 2
      // and O 6.
      if (!parseGroup(s, i, end, inner) || i >= s.size() || s[i] != end) return false;
      ++i;
      int n = readCount(s, i);
      for (auto& [el, k] : inner) out[el] += k * n;
    } else if (std::isupper(static_cast<unsigned char>(c))) {
      std::string el(1, c);
      ++i;
      if (i < s.size() && std::islower(static_cast<unsigned char>(s[i]))) el += s[i++];
      out[el] += readCount(s, i);
    } else {
      return false;
    }
  }
  // Running out of text is right only at the top level; inside a group it means a missing bracket.
  return close == '\0';
}

std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  for (;;) {
    size_t k = s.find(sep, at);
    parts.push_back(s.substr(at, k == std::string_view::npos ? std::string_view::npos : k - at));
    if (k == std::string_view::npos) break;
    at = k + sep.size();
  }
  return parts;
}

std::optional<std::vector<Term>> parseSide(std::string_view s) {
  std::vector<Term> side;
  // The spaces in the separator keep the sign in Cu^2+ from splitting the term.
  for (auto part : split(s, " + ")) {
    auto t = parseTerm(part);
    if (!t) return std::nullopt;
    side.push_back(*t);
  }
  return side;
}

}  // namespace

std::optional<std::map<std::string, int>> atomsOf(std::string_view formula) {
  std::map<std::string, int> out;
  size_t i = 0;
  if (formula.empty() || !parseGroup(formula, i, '\0', out) || i != formula.size()) return std::nullopt;
  return out;
}

std::optional<Term> parseTerm(std::string_view s) {
  Term t;
  size_t i = 0;
  if (i < s.size() && isDigit(s[i])) t.coefficient = readCount(s, i);
  s.remove_prefix(i);
  for (std::string_view st : {"(s)", "(l)", "(g)", "(aq)"}) {
    // The state comes off before the charge is sought, since the charge must end the remaining
    // text.
    if (s.size() > st.size() && s.ends_with(st)) {
      t.state = std::string(st.substr(1, st.size() - 2));
      s.remove_suffix(st.size());
      break;
    }
  }
  if (size_t caret = s.find('^'); caret != std::string_view::npos) {
    std::string_view q = s.substr(caret + 1);
    s = s.substr(0, caret);
    size_t j = 0;
    int n = readCount(q, j);
    // Exactly one sign must follow the optional number; the size test rejects an empty charge
    // before q[j] is read.
    if (j + 1 != q.size() || (q[j] != '+' && q[j] != '-')) return std::nullopt;
    t.charge = q[j] == '+' ? n : -n;
  }
  t.formula = std::string(s);
  if (!atomsOf(t.formula)) return std::nullopt;
  return t;
}

std::optional<Equation> parseEquation(std::string_view s) {
  auto sides = split(s, " -> ");
  if (sides.size() != 2) return std::nullopt;
  auto l = parseSide(sides[0]), r = parseSide(sides[1]);
  if (!l || !r) return std::nullopt;
  return Equation{*l, *r};
}

std::map<std::string, int> sideAtoms(const std::vector<Term>& side) {
  std::map<std::string, int> sum;
  for (auto& t : side) {
    auto atoms = atomsOf(t.formula);
    if (!atoms) continue;
    for (auto& [el, n] : *atoms) sum[el] += n * t.coefficient;
  }
  return sum;
}

int sideCharge(const std::vector<Term>& side) {
  int q = 0;
  // For Zn^2+ and 2OH^- this gives 2 - 2 = 0.
  for (auto& t : side) q += t.charge * t.coefficient;
  return q;
}

std::vector<Run> runsOf(const Term& t) {
  std::vector<Run> runs;
  auto add = [&](RunKind k, const std::string& text) {
    // Joining equal neighbours keeps a count such as 12 in one run; 2Cu(NO3)2 becomes "2Cu(NO",
    // "3", ")" and "2".
    if (!runs.empty() && runs.back().kind == k) runs.back().text += text;
    else runs.push_back({text, k});
  };
  if (t.coefficient != 1) add(RunKind::Normal, std::to_string(t.coefficient));
  // A count directly after an element or a closing bracket is a subscript.
  const std::string& f = t.formula;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    bool count = isDigit(c) && i > 0 &&
                 (std::isalpha(static_cast<unsigned char>(f[i - 1])) || f[i - 1] == ')' || f[i - 1] == ']' ||
                  (isDigit(f[i - 1]) && !runs.empty() && runs.back().kind == RunKind::Subscript));
    add(count ? RunKind::Subscript : RunKind::Normal, std::string(1, c));
  }
  if (t.charge != 0) {
    int n = t.charge > 0 ? t.charge : -t.charge;
    std::string q = n == 1 ? "" : std::to_string(n);
    q += t.charge > 0 ? "+" : "\u2212";
    runs.push_back({q, RunKind::Superscript});
  }
  if (!t.state.empty()) runs.push_back({"(" + t.state + ")", RunKind::State});
  return runs;
}

}  // namespace saltlab::chem
