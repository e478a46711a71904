#include "assets/equations.h"

#include <algorithm>
#include <optional>
#include <string>

#include "assets/chem_notation.h"
#include "assets/overlays.h"
#include "platform/text/text.h"

namespace saltlab {

namespace {

// Heating on the heating page; precipitation and complexes on the ion page;
// the carbonate test with acid on the confirmation page.
constexpr EquationArt kEquations[] = {
    {"zincheateqn", "ZnCO3(s) -> ZnO(s) + CO2(g)", true},
    {"copperheateqn", "CuCO3(s) -> CuO(s) + CO2(g)", true},
    {"ammheateqn", "(NH4)2CO3(s) -> 2NH3(g) + CO2(g) + H2O(g)", true},
    {"coppernitrateeqn", "2Cu(NO3)2(s) -> 2CuO(s) + 4NO2(g) + O2(g)", true},
    {"leadnitrateheateqn", "2Pb(NO3)2(s) -> 2PbO(s) + 4NO2(g) + O2(g)", true},
    {"zincnitrateheateqn", "2Zn(NO3)2(s) -> 2ZnO(s) + 4NO2(g) + O2(g)", true},
    {"coppersulphateheateqn", "CuSO4(s) -> CuO(s) + SO3(g)", true},
    {"zincsulphateheateqn", "ZnSO4(s) -> ZnO(s) + SO3(g)", true},
    {"ironheateqn", "2FeSO4(s) -> Fe2O3(s) + SO2(g) + SO3(g)", true},
    {"ammeqn", "(NH4)2SO4(s) -> 2NH3(g) + H2SO4(g)", true},
    {"mgionequation", "Mg^2+(aq) + 2OH^-(aq) -> Mg(OH)2(s)", false, "white precipitate"},
    {"mgcarbonateequation", "Mg^2+(aq) + CO3^2-(aq) -> MgCO3(s)", false, "white precipitate"},
    {"caliciumion", "Ca^2+(aq) + 2OH^-(aq) -> Ca(OH)2(s)", false, "white precipitate"},
    {"aluminiumion", "Al^3+(aq) + 3OH^-(aq) -> Al(OH)3(s)", false, "white precipitate"},
    {"alcomplexion", "Al(OH)3(s) + OH^-(aq) -> [Al(OH)4]^-(aq)", false, "dissolves in excess: colourless solution"},
    {"zincion", "Zn^2+(aq) + 2OH^-(aq) -> Zn(OH)2(s)", false, "white precipitate"},
    {"zinccomplex", "Zn(OH)2(s) + 2OH^-(aq) -> [Zn(OH)4]^2-(aq)", false, "dissolves in excess: colourless solution"},
    {"zincaminecomplex", "Zn(OH)2(s) + 4NH3(aq) -> [Zn(NH3)4]^2+(aq) + 2OH^-(aq)", false,
     "dissolves in excess ammonia: colourless solution"},
    {"ironionii", "Fe^2+(aq) + 2OH^-(aq) -> Fe(OH)2(s)", false, "dirty green precipitate"},
    {"ironiioxidation", "4Fe(OH)2(s) + O2(g) + 2H2O(l) -> 4Fe(OH)3(s)", false, "turns brown on standing in air"},
    {"ironiiieqn", "Fe^3+(aq) + 3OH^-(aq) -> Fe(OH)3(s)", false, "red-brown precipitate"},
    {"leadohion", "Pb^2+(aq) + 2OH^-(aq) -> Pb(OH)2(s)", false, "white precipitate"},
    {"leadcomplexion", "Pb(OH)2(s) + 2OH^-(aq) -> [Pb(OH)4]^2-(aq)", false, "dissolves in excess: colourless solution"},
    {"copperiioh", "Cu^2+(aq) + 2OH^-(aq) -> Cu(OH)2(s)", false, "pale blue precipitate"},
    {"copperamine", "Cu(OH)2(s) + 4NH3(aq) -> [Cu(NH3)4]^2+(aq) + 2OH^-(aq)", false,
     "dissolves in excess ammonia: deep blue solution"},
    {"copperioncarbonate", "Cu^2+(aq) + CO3^2-(aq) -> CuCO3(s)", false, "green precipitate"},
    {"leadso", "Pb^2+(aq) + SO4^2-(aq) -> PbSO4(s)", false, "white precipitate"},
    {"bariumatom", "Ba^2+(aq) + SO4^2-(aq) -> BaSO4(s)", false, "white precipitate"},
    {"pbclion", "Pb^2+(aq) + 2Cl^-(aq) -> PbCl2(s)", false, "white precipitate"},
    {"agion", "Ag^+(aq) + Cl^-(aq) -> AgCl(s)", false, "white precipitate"},
    {"acidh", "CO3^2-(aq) + 2H^+(aq) -> CO2(g) + H2O(l)", false, "effervescence: the gas turns limewater milky"},
};

constexpr uint32_t kInk = 0x17263D;
constexpr uint32_t kHeat = 0xC0392B;
constexpr double kSize = 19;  // formula text; subscripts and charges are smaller
constexpr double kPad = 7;
constexpr double kAscent = 0.891;  // of the formula face, per unit of size
// Formulas are set in a serif face, as in print, so that the l of Al, Cl and
// "(l)" never reads as a capital I.
constexpr const char* kFormulaFace = "Liberation Serif";

// How a card is set. The heating cards are shown squeezed to half their
// width or a little more: a serif's hairlines vanish when narrowed, so they
// are set in the sans face (none of their formulas has an l to mistake),
// with upright state symbols and subscripts larger and bold, in the
// formula's ink, with a little room around them.
struct Look {
  const char* face = kFormulaFace;
  double ascent = kAscent;  // of that face, per unit of size
  double subscript = 0.64, state = 0.74;
  bool smallBold = false, stateItalic = true;
  uint32_t stateInk = 0x4A5A70;
  double gap = 0;  // extra room after a subscript or charge and before a state symbol
};
constexpr Look kPlain{};
constexpr Look kSqueezable{.face = "arial", .ascent = 0.905, .subscript = 0.68, .state = 0.8, .smallBold = true, .stateItalic = false,
                           .stateInk = kInk, .gap = 1.5};

struct Typesetter {
  Container& card;
  double x = kPad;
  double baseline;
  double size = kSize;
  uint32_t ink = kInk;
  const Look& look = kPlain;

  void text(const std::string& s, double size, double shift, std::optional<uint32_t> color = {}, bool italic = false,
            const char* font = nullptr, bool bold = false) {
    auto f = makeTextField(
        {.font = font ? font : look.face, .size = size, .color = color.value_or(ink), .bold = bold, .italic = italic});
    f->setText(s);
    f->setX(x - TextField::gutter);
    f->setY(baseline + shift - look.ascent * size - TextField::gutter);
    x += f->textWidth();
    card.addChild(f);
  }

  void term(const chem::Term& t) {
    double subStart = -1;  // where a subscript began, for a charge stacked over it
    const double sub = size * look.subscript;
    auto small = [&](const std::string& s, double shift) { text(s, sub, shift, {}, false, nullptr, look.smallBold); };
    for (auto& r : chem::runsOf(t)) {
      switch (r.kind) {
        case chem::RunKind::Normal: text(r.text, size, 0); subStart = -1; break;
        case chem::RunKind::Subscript:
          subStart = x;
          small(r.text, size * 0.26);
          x += look.gap;
          break;
        case chem::RunKind::Superscript: {
          if (subStart >= 0) {
            double subEnd = x;
            x = subStart;
            small(r.text, -size * 0.42);
            x = std::max(x, subEnd);
          } else {
            small(r.text, -size * 0.42);
            x += look.gap;
          }
          subStart = -1;
          break;
        }
        case chem::RunKind::State:
          x += 1 + look.gap / 2;
          text(r.text, size * look.state, 0, look.stateInk, look.stateItalic, nullptr, look.smallBold);
          subStart = -1;
          break;
      }
    }
  }

  void side(const std::vector<chem::Term>& terms) {
    for (size_t i = 0; i < terms.size(); ++i) {
      if (i > 0) { x += 4; text("+", size, 0, {}, false, "arial"); x += 4; }
      term(terms[i]);
    }
  }

  // The arrow; returns its middle, where a "heat" label over it goes.
  double arrow(bool heat) {
    double len = heat ? 46 : 34;
    x += 8;
    double y = baseline - kSize * 0.3;
    auto shape = make<Shape>();
    auto& g = shape->graphics();
    g.lineStyle(1.8, kInk);
    g.moveTo(x, y);
    g.lineTo(x + len - 6, y);
    g.lineStyle();
    g.beginFill(kInk);
    g.moveTo(x + len, y);
    g.lineTo(x + len - 9, y - 4.5);
    g.lineTo(x + len - 9, y + 4.5);
    g.lineTo(x + len, y);
    g.endFill();
    card.addChild(shape);
    double middle = x + len / 2;
    x += len + 8;
    return middle;
  }
};

TextFieldPtr heatLabel() {
  auto f = makeTextField({.font = "arial", .size = 12, .color = kHeat, .bold = true, .italic = true});
  f->setText("heat");
  return f;
}

// Plain cards wider than this are set on two lines.
constexpr double kMaxOneLine = 300;
constexpr double kSecondLineIndent = 24, kLineStep = 1.2;

// How wide a side of an equation is set, without setting it anywhere.
double sideWidth(const std::vector<chem::Term>& terms) {
  auto scratch = make<Container>();
  Typesetter ts{*scratch, 0, 0};
  ts.side(terms);
  return ts.x;
}

// A card with a plain or ionic equation and its note: the text on a rounded panel.
ContainerPtr plainCard(const EquationArt& e, const chem::Equation& eq) {
  auto card = make<Container>();
  Typesetter ts{*card, kPad, 8 + kAscent * kSize + 4};
  ts.side(eq.left);
  ts.arrow(false);
  // A long equation goes on over a second line, indented under the arrow's
  // end, so that the card stays narrow enough to be shown beside the board
  // without squeezing its letters.
  double width = 0;
  if (ts.x + sideWidth(eq.right) + kPad > kMaxOneLine) {
    width = ts.x;
    ts.x = kPad + kSecondLineIndent;
    ts.baseline += kSize * kLineStep;
  }
  ts.side(eq.right);
  width = std::max(width, ts.x) + kPad;
  double height = ts.baseline + kSize * 0.45 + kPad;
  if (!e.note.empty()) {
    auto n = makeTextField({.font = "arial", .size = 12, .color = 0x3C5A78, .bold = false, .italic = true});
    n->setText(std::string(e.note));
    n->setX(kPad - TextField::gutter);
    n->setY(height - 4);
    card->addChild(n);
    height += 14;
    width = std::max(width, n->textWidth() + 2 * kPad);
  }
  // The card sits beneath the text so the equation reads on any backdrop.
  auto back = make<Shape>();
  back->graphics().lineStyle(1, 0x8FA9C0);
  back->graphics().beginFill(0xFFFFFF, 0.94);
  back->graphics().drawRoundRect(0.5, 0.5, width - 1, height - 1, 10);
  back->graphics().endFill();
  card->addChildAt(back, 0);
  return card;
}

// A heating card: a low panel with "heat" in a tab over the arrow, so that
// the card stays clear of the lines of text just above its left part.
ContainerPtr heatingCard(const chem::Equation& eq) {
  constexpr double kTab = 15;  // height of the tab above the panel
  constexpr double kTop = 3, kBottom = 3, kR = 6;
  auto card = make<Container>();
  Typesetter ts{*card, kPad, kTab + kTop + 0.72 * kSize, kSize, kInk, kSqueezable};
  ts.side(eq.left);
  double arrowMid = ts.arrow(true);
  ts.side(eq.right);
  double width = ts.x + kPad;
  double height = ts.baseline + kSize * 0.4 + kBottom;

  auto label = heatLabel();
  double lw = label->textWidth();
  label->setX(arrowMid - lw / 2 - TextField::gutter);
  label->setY(0);
  card->addChild(label);

  // The panel and its tab as one outline.
  double l = 0.5, r = width - 0.5, t = kTab, b = height - 0.5;
  double tl = arrowMid - lw / 2 - 4, tr = arrowMid + lw / 2 + 4, tt = 0.5;
  auto back = make<Shape>();
  auto& g = back->graphics();
  g.lineStyle(1, 0x8FA9C0);
  g.beginFill(0xFFFFFF, 0.94);
  g.moveTo(l + kR, t);
  g.lineTo(tl - 3, t);
  g.curveTo(tl, t, tl, t - 3);
  g.lineTo(tl, tt + 3);
  g.curveTo(tl, tt, tl + 3, tt);
  g.lineTo(tr - 3, tt);
  g.curveTo(tr, tt, tr, tt + 3);
  g.lineTo(tr, t - 3);
  g.curveTo(tr, t, tr + 3, t);
  g.lineTo(r - kR, t);
  g.curveTo(r, t, r, t + kR);
  g.lineTo(r, b - kR);
  g.curveTo(r, b, r - kR, b);
  g.lineTo(l + kR, b);
  g.curveTo(l, b, l, b - kR);
  g.lineTo(l, t + kR);
  g.curveTo(l, t, l + kR, t);
  g.endFill();
  card->addChildAt(back, 0);
  return card;
}

}  // namespace

std::span<const EquationArt> equationTable() { return kEquations; }

std::vector<TextSpan> formulaText(std::string_view text) {
  std::vector<TextSpan> spans;
  while (!text.empty()) {
    size_t open = text.find('{'), close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) {
      spans.push_back({.text = std::string(text)});
      break;
    }
    if (open > 0) spans.push_back({.text = std::string(text.substr(0, open))});
    std::string_view formula = text.substr(open + 1, close - open - 1);
    if (auto term = chem::parseTerm(formula)) {
      for (auto& r : chem::runsOf(*term)) {
        TextSpan s{.text = r.text, .font = kFormulaFace, .scale = 1.1};
        if (r.kind == chem::RunKind::Subscript) s.scale = 0.7, s.rise = -0.22;
        if (r.kind == chem::RunKind::Superscript) s.scale = 0.7, s.rise = 0.42;
        if (r.kind == chem::RunKind::State) s.scale = 0.8, s.italic = true;
        spans.push_back(std::move(s));
      }
    } else {
      spans.push_back({.text = std::string(formula)});  // not a formula: shown as written
    }
    text.remove_prefix(close + 1);
  }
  return spans;
}

double addFormula(Container& c, std::string_view formula, double x, double baseline, double size, uint32_t color) {
  auto t = chem::parseTerm(formula);
  if (!t) return 0;
  Typesetter ts{c, x, baseline, size, color};
  ts.term(*t);
  return ts.x - x;
}

ContainerPtr typesetEquation(const EquationArt& e) {
  auto eq = chem::parseEquation(e.notation);
  if (!eq) return make<Container>();
  return e.heat ? heatingCard(*eq) : plainCard(e, *eq);
}

}  // namespace saltlab
