/*
 * Checks the pictures and equation cards that the pages create by name. A symbol from the
 * catalogue is measured by its box, or drawn into a bitmap whose pixels are then read; the
 * geometry tests set symbols at the pages' own coordinates and compare them with the layout
 * constants. The equation tests walk the table of cards, parse each notation and compare its two
 * sides, then check how formulas are split into runs and spans of text. The catalogue is shared by
 * the tests, and the entry that one of them registers is not taken out again here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "assets/artwork.h"
#include "assets/artwork_layout.h"
#include "assets/artwork_names.h"
#include "assets/chem_notation.h"
#include "assets/embedded_svg.h"
#include "assets/equations.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/testing/headless.h"
#include "platform/render/render.h"
#include "platform/display/stage.h"
#include "widgets/startbuttons.h"

using namespace saltlab;

namespace {

// Every symbol the pages create by name.
const std::vector<std::string> kSymbols = {
    "bgstart", "lessonbutton", "zoomclass", "contine", "nextbutton", "exampleone", "zpng",
    "testtube", "beaker", "dropper", "bunsen", "bunsenburner", "smellingeye", "nose",
    "whitecolor", "green", "blue", "yellow", "whitewater", "tubewater",
    "magnesium", "ammonium", "calicium", "barium", "aluminium", "leadii", "coppercarbonate", "copperchloride",
    "ironii", "copper", "bariumchromate", "leadchromate", "leadiodide", "leadoxide", "ironiii", "blackcontainer",
    "shooter", "bullet", "nitratesalt", "chloridesalt", "sulphatesalt", "carbonatesalt", "metalo", "metalh",
    "carbonatesalth", "nitratesalth", "chloridesalth", "sulphatesalth",
    "znco", "cuco", "nhco", "cuno", "pbno",
    "zincheateqn", "copperheateqn", "ammheateqn", "coppernitrateeqn", "leadnitrateheateqn", "zincnitrateheateqn",
    "coppersulphateheateqn", "zincsulphateheateqn", "ironheateqn", "ammeqn", "mgionequation",
    "mgcarbonateequation", "caliciumion", "aluminiumion", "alcomplexion", "zincion", "zinccomplex",
    "zincaminecomplex", "ironionii", "ironiioxidation", "ironiiieqn", "leadohion", "leadcomplexion", "copperiioh",
    "copperamine", "copperioncarbonate", "leadso", "bariumatom", "pbclion", "agion",
    "brownring", "acidh", "brownsurface"};

// Measured in the symbol's own space, so where it has been placed on a page does not enter.
Rect box(const ContainerPtr& a) { return a->bounds(a.get()); }

// Renders `o` (its own space, offset by `at`) into a transparent surface.
BitmapSurface renderAlone(const DisplayObject& o, int w, int h, Point at = {}) {
  // Starts fully transparent, so the alpha of a pixel afterwards comes from the object alone.
  BitmapSurface s(w, h, true, 0);
  drawInto(s, o, Matrix::translation(at.x, at.y));
  return s;
}

// The top byte of ARGB: 0x80FF0000 gives 128.
uint32_t alphaOf(uint32_t argb) { return argb >> 24; }

}  // namespace

// Two instances are made of each symbol because pages may show the same one several times. Were
// they to share a drawing or a transform, changing the first would show in the second's position,
// scale or box.
TEST(Artwork, EverySymbolIsCreatableWithABoxOfItsOwn) {
  for (auto& name : kSymbols) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(hasArtwork(name));
    auto a = artwork(name), b = artwork(name);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name, name);
    Rect r = box(a);
    EXPECT_FALSE(r.empty());
    // Independent: placing, scaling and tinting one leaves the other as it was.
    a->setX(40);
    a->setScale(0.5);
    a->tint(0xFF0000);
    EXPECT_EQ(b->x(), 0);
    EXPECT_EQ(b->scaleX(), 1);
    Rect rb = box(b);
    EXPECT_DOUBLE_EQ(rb.width, r.width);
    EXPECT_DOUBLE_EQ(rb.height, r.height);
  }
}

TEST(Artwork, UnknownNameGivesAMarkedPlaceholderAndADiagnostic) {
  std::vector<std::string> lines;
  // Captures from before the first lookup, so the single line expected below also shows that
  // hasArtwork stays silent and only artwork reports the name.
  DiagnosticCapture capture([&](const std::string& l) { lines.push_back(l); });
  EXPECT_FALSE(hasArtwork("nosuchpicture"));
  auto a = artwork("nosuchpicture");
  ASSERT_TRUE(a);
  EXPECT_FALSE(box(a).empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("nosuchpicture"), std::string::npos);
}

TEST(Artwork, RegisteredSymbolsJoinTheCatalogue) {
  // The width of 5 read back at the end comes from this drawing, which shows that the factory was
  // run and not replaced by the placeholder.
  registerArtwork("testonlyartwork", [] {
    auto c = make<Container>();
    c->graphics().beginFill(0x00FF00);
    c->graphics().drawRect(0, 0, 5, 5);
    return c;
  });
  EXPECT_TRUE(hasArtwork("testonlyartwork"));
  auto names = artworkNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "testonlyartwork"), names.end());
  EXPECT_EQ(box(artwork("testonlyartwork")).width, 5);
}

TEST(Artwork, StartButtonsAreTheirWidgetClassesAndClickableAsAWhole) {
  EXPECT_TRUE(std::dynamic_pointer_cast<lessonbutton>(ContainerPtr(artwork("lessonbutton"))));
  EXPECT_TRUE(std::dynamic_pointer_cast<zoomclass>(ContainerPtr(artwork("zoomclass"))));
  Clock clock;
  Stage stage(clock);
  Driver d(stage);
  for (std::string name : {"lessonbutton", "zoomclass", "nextbutton", "contine", "dropper", "smellingeye"}) {
    SCOPED_TRACE(name);
    auto a = artwork(name);
    a->setPosition(100, 100);
    stage.addChild(a);
    int clicks = 0;
    a->on(PointerEventType::Click, "t", [&](const PointerEvent&) { ++clicks; });
    // The box is taken in stage coordinates, the ones the driver clicks in. The click goes to its
    // centre, whatever is drawn there, and must arrive exactly once.
    Rect r = a->bounds(&stage);
    d.click(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_EQ(clicks, 1);
    // The next symbol is placed at the same point, so this one has to go first or it could still
    // lie there.
    stage.removeChild(a.get());
  }
}

TEST(Artwork, TintedSaltKeepsItsOutlineAndTransparency) {
  for (std::string name : {"znco", "cuco", "nhco", "cuno", "pbno"}) {
    SCOPED_TRACE(name);
    auto salt = artwork(name);
    Rect r = box(salt);
    // Leaves a margin of one pixel on each side. A box from x -3 with width 20 gets a surface 22
    // wide and a shift of 4, so it covers 1 to 21 and no edge is cut off.
    int w = static_cast<int>(r.width) + 2, h = static_cast<int>(r.height) + 2;
    Point at{-r.x + 1, -r.y + 1};
    BitmapSurface plain = renderAlone(*salt, w, h, at);
    salt->tint(0xFFFF00);
    BitmapSurface tinted = renderAlone(*salt, w, h, at);
    int opaque = 0, clear = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t p = plain.getPixel32(x, y), t = tinted.getPixel32(x, y);
        // The tint may change colour but not cover: alpha must agree pixel by pixel, with one step
        // allowed for rounding.
        ASSERT_NEAR(static_cast<int>(alphaOf(p)), static_cast<int>(alphaOf(t)), 1) << x << "," << y;
        if (alphaOf(t) == 0) { ++clear; continue; }
        // Only pixels more than half covered are judged by colour, as faint edge pixels hold too
        // little of it to compare within two steps. The tint is yellow: red and green full, blue
        // none.
        if (alphaOf(t) > 128) {
          ++opaque;
          EXPECT_NEAR(static_cast<int>((t >> 16) & 0xFF), 0xFF, 2);
          EXPECT_NEAR(static_cast<int>((t >> 8) & 0xFF), 0xFF, 2);
          EXPECT_NEAR(static_cast<int>(t & 0xFF), 0, 2);
        }
      }
    }
    // A compact solid: mostly body, with clear corners round its rounded bottom.
    EXPECT_GT(opaque, w * h / 3);
    EXPECT_GT(clear, 0);
  }
}

TEST(Artwork, LiquidPicturesCoverTheirSurfacesAndLeaveTheRestBlack) {
  // `w` and `h` are the area from the origin that must be covered, 55 by 30 or 30 by 50; the
  // picture itself may be larger.
  struct Case { const char* name; int w, h; };
  for (Case c : {Case{"whitecolor", 55, 30}, Case{"green", 55, 30}, Case{"blue", 55, 30}, Case{"yellow", 55, 30},
                 Case{"whitewater", 30, 50}, Case{"tubewater", 30, 50}}) {
    SCOPED_TRACE(c.name);
    auto liquid = artwork(c.name);
    // The part of the picture from its origin, drawn into a surface larger
    // than the picture: covered where the picture is, black beyond it.
    BitmapSurface s(200, 200, false, 0xFF000000);
    drawInto(s, *liquid);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) ASSERT_NE(s.getPixel(x, y), 0u) << x << "," << y;
    Rect r = box(liquid);
    // Five pixels past the edge, to stay clear of a softened border.
    EXPECT_EQ(s.getPixel(static_cast<int>(r.right()) + 5, 10), 0u);
    EXPECT_EQ(s.getPixel(10, static_cast<int>(r.bottom()) + 5), 0u);
    EXPECT_EQ(s.getPixel(199, 199), 0u);
  }
}

TEST(Artwork, SaltsLieAtTheBottomOfTheTube) {
  // Offsets and scales at which the heating page puts each salt into its tube.
  struct Held { const char* salt; double x, y, s; };
  for (Held h : {Held{"znco", 5, 95, 0.4}, Held{"cuco", 3, 95, 0.3}, Held{"nhco", 3, 95, 0.3},
                 Held{"cuno", 3, 90, 0.3}, Held{"pbno", 3, 90, 1}, Held{"znco", 3, 93, 0.4},
                 Held{"znco", 3, 90, 0.4}, Held{"nhco", 3, 90, 0.3}}) {
    SCOPED_TRACE(std::string(h.salt) + " at " + std::to_string(h.y));
    auto tube = artwork("beaker");
    auto salt = artwork(h.salt);
    salt->setPosition(h.x, h.y);
    salt->setScale(h.s);
    tube->addChild(salt);
    // Measured in the tube's space, where the salt was placed, so the result compares directly
    // with the layout constants.
    Rect r = salt->bounds(tube.get());
    Rect t = layout::kBeakerBox;
    EXPECT_GE(r.x, t.x);
    EXPECT_LE(r.right(), t.right());
    // The salt may sink at most 2.5 below the inner bottom and float at most 6 above it, a band of
    // 8.5 that all these scales must meet.
    EXPECT_LE(r.bottom(), layout::kBeakerInnerBottom + 2.5);
    EXPECT_GE(r.bottom(), layout::kBeakerInnerBottom - 6);
    EXPECT_LT(r.height, 30);  // a compact solid, not a column
  }
}

TEST(Artwork, DropsStartRightUnderTheDropperTip) {
  // Dropper placements and the drops' start boxes on the ion and confirmation pages.
  struct Slot { double x, y, s; Rect drop; };
  for (Slot k : {Slot{109, 130, 1, {133, 168, 4, 6}}, Slot{185, 130.75, 1, {208, 167, 4, 6}},
                 Slot{305, 130, 1, {329, 164, 4, 6}}, Slot{80, 112.3, 0.7, {96, 135, 5, 4}},
                 Slot{220, 120, 0.7, {236, 144, 5, 4}}, Slot{153, 117, 0.7, {168, 140, 5, 4}},
                 Slot{70, 112.3, 1, {93, 147, 5, 4}}, Slot{70, 83, 1, {93, 120, 5, 4}}}) {
    SCOPED_TRACE(k.x);
    auto page = make<Container>();
    auto d = artwork("dropper");
    d->setPosition(k.x, k.y);
    d->setScale(k.s);
    page->addChild(d);
    Rect r = d->bounds(page.get());
    // The tip is given in the dropper's own units, so it is scaled before the position is added.
    // For the first slot, whose drop box spans x 133 to 137 from y 168, the tip must lie between x
    // 132 and 138 and no lower than 168.5.
    double tipX = k.x + layout::kDropperTip.x * k.s, tipY = k.y + layout::kDropperTip.y * k.s;
    // Ties the constant to the drawing: the tip must also be the lowest point of the picture.
    EXPECT_NEAR(r.bottom(), tipY, 0.6);
    EXPECT_LE(tipY, k.drop.y + 0.5);
    EXPECT_GT(tipX, k.drop.x - 1);
    EXPECT_LT(tipX, k.drop.right() + 1);
  }
}

TEST(Artwork, GamePiecesMeetWhereThePagesPutThem) {
  // Balls in their row; the shot from the shooter's extreme positions hits the end balls.
  auto board = make<Container>();
  auto placed = [&](const char* name, double x, double y) {
    auto a = artwork(name);
    a->setPosition(x, y);
    board->addChild(a);
    return a;
  };
  // The gaps between neighbours are 65, 65, 62, 64 and 64.5, so the third and fourth leave the
  // least room. The positions rise from left to right, which is why comparing each ball with the
  // one before it is enough.
  const std::pair<const char*, double> row[] = {{"nitratesalt", 184}, {"chloridesalt", 249}, {"sulphatesalt", 314},
                                                {"carbonatesalt", 376}, {"metalo", 440}, {"metalh", 504.5}};
  std::vector<Rect> balls;
  for (auto [name, x] : row) balls.push_back(placed(name, x, 70)->bounds(board.get()));
  for (size_t i = 1; i < balls.size(); ++i) EXPECT_FALSE(balls[i - 1].intersects(balls[i]));
  auto shot = placed("bullet", 0, 0);
  // Each pair is a position of the shot and the index of the ball it must touch: 181 for the first
  // ball, 533 for the sixth.
  for (auto [x, ball] : {std::pair{181.0, 0}, std::pair{533.0, 5}}) {
    shot->setPosition(x, 120);
    EXPECT_TRUE(shot->bounds(board.get()).intersects(balls[ball])) << x;
  }
  auto shooter = artwork("shooter");
  Rect sb = box(shooter);
  // Shooter and shot must both be centred on this same offset from their origins; then giving them
  // the same x lines the shot up with the muzzle.
  EXPECT_NEAR(sb.x + sb.width / 2, layout::kShooterMuzzleX, 0.5);
  Rect bb = box(shot);
  EXPECT_NEAR(bb.x + bb.width / 2, layout::kShooterMuzzleX, 0.5);
  // With the shot starting at y 260, this allows it a height of at most 17.1.
  EXPECT_LE(260 + bb.height, 277.1);  // the shot starts above the shooter

  // The fireball at rest (x 199..239) falls onto the carbonate group first.
  Rect fireball{199, 87, 40, 40};
  const std::pair<const char*, double> groups[] = {
      {"carbonatesalth", 202}, {"nitratesalth", 306.15}, {"chloridesalth", 400}, {"sulphatesalth", 489.95}};
  std::vector<Rect> g;
  for (auto [name, x] : groups) g.push_back(placed(name, x, 316)->bounds(board.get()));
  // At 300 the fireball reaches down to 340, past the 316 at which the groups are placed. Its x
  // range, 199 to 239, then decides which group it meets: the first is placed at 202, the second
  // only at 306.15.
  fireball.y = 300;
  EXPECT_TRUE(fireball.intersects(g[0]));
  EXPECT_FALSE(fireball.intersects(g[1]));
  for (size_t i = 1; i < g.size(); ++i) EXPECT_FALSE(g[i - 1].intersects(g[i]));
}

TEST(Artwork, StartBackgroundCoversTheStage) {
  Rect r = box(artwork("bgstart"));
  EXPECT_LE(r.x, 0);
  EXPECT_LE(r.y, 0);
  EXPECT_GE(r.right(), 640);
  EXPECT_GE(r.bottom(), 400);
  Clock clock;
  Stage stage(clock);
  // A colour that would show through at once wherever the picture failed to cover the stage.
  stage.setBackgroundColor(0xFF00FF);
  stage.addChild(artwork("bgstart"));
  // At scale 1 a pixel is a stage unit, so 639 and 399 below are the last column and row of the
  // 640 by 400 stage.
  BitmapSurface s = renderStage(stage, 1);
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 399}, {639, 399}, {320, 200}})
    EXPECT_NE(s.getPixel(x, y), 0xFF00FFu) << x << "," << y;
}

// ---- equations ----

TEST(Equations, EveryEquationSymbolHasARow) {
  // Checked in one direction: each name below needs a row, while the table may hold further rows.
  std::set<std::string> rows;
  for (auto& e : equationTable()) rows.insert(std::string(e.symbol));
  for (std::string name : {"zincheateqn", "copperheateqn", "ammheateqn", "coppernitrateeqn", "leadnitrateheateqn",
                           "zincnitrateheateqn", "coppersulphateheateqn", "zincsulphateheateqn", "ironheateqn",
                           "ammeqn", "mgionequation", "mgcarbonateequation", "caliciumion", "aluminiumion",
                           "alcomplexion", "zincion", "zinccomplex", "zincaminecomplex", "ironionii",
                           "ironiioxidation", "ironiiieqn", "leadohion", "leadcomplexion", "copperiioh", "copperamine",
                           "copperioncarbonate", "leadso", "bariumatom", "pbclion", "agion"})
    EXPECT_TRUE(rows.count(name)) << name;
}

// Atoms and charge are separate conditions, as an equation can have equal atoms and still lose
// charge. The texts are parsed and counted, so a mistyped number on a card fails here.
TEST(Equations, EveryEquationBalancesInAtomsAndCharge) {
  for (auto& e : equationTable()) {
    SCOPED_TRACE(std::string(e.symbol) + ": " + std::string(e.notation));
    auto eq = chem::parseEquation(e.notation);
    ASSERT_TRUE(eq.has_value());
    EXPECT_EQ(chem::sideAtoms(eq->left), chem::sideAtoms(eq->right));
    EXPECT_EQ(chem::sideCharge(eq->left), chem::sideCharge(eq->right));
    for (auto* side : {&eq->left, &eq->right})
      for (auto& t : *side) EXPECT_FALSE(t.state.empty()) << t.formula << " has no state symbol";
  }
}

TEST(Equations, HeatingEquationsSayHeatAndIonicOnesDoNot) {
  for (auto& e : equationTable()) {
    // The name decides: a symbol containing "heat" is a heating card, and two heating cards
    // without it are listed by hand. A new heating card needs one or the other.
    bool heating = e.symbol.find("heat") != std::string_view::npos || e.symbol == "coppernitrateeqn" ||
                   e.symbol == "ammeqn";
    EXPECT_EQ(e.heat, heating) << e.symbol;
    // The heating cards are set in the sans face, where an l reads as a capital I.
    if (e.heat) {
      // This bars each small l in the notation, so a heating card can name neither chlorine nor
      // aluminium, nor use the state (l).
      EXPECT_EQ(e.notation.find('l'), std::string_view::npos) << e.symbol;
    }
  }
}

TEST(Equations, TheCheckerCatchesWrongFormulas) {
  struct Case { const char* notation; bool balanced; };
  // In the first, six oxygens on the left meet 1 + 4 + 2 = 7 on the right. In the second both
  // sides have 2 lead, 4 nitrogen and 12 oxygen. In the fourth the atoms agree but the charge is
  // -2 against -1; in the fifth +2 and twice -1 cancel to the 0 of the left.
  for (Case c : {Case{"Cu(NO3)2(s) -> CuO(s) + 2NO2(g) + O2(g)", false},  // oxygen off by one
                 Case{"2Pb(NO3)2(s) -> 2PbO(s) + 4NO2(g) + O2(g)", true},
                 Case{"(NH4)2CO3(s) -> NH3(g) + CO2(g) + H2O(g)", false},
                 Case{"Zn(OH)2(s) + 2OH^-(aq) -> [Zn(OH)4]^-(aq)", false},  // charge
                 Case{"Zn(OH)2(s) + 4NH3(aq) -> [Zn(NH3)4]^2+(aq) + 2OH^-(aq)", true},
                 Case{"Fe^3+(aq) + 2OH^-(aq) -> Fe(OH)3(s)", false}}) {
    SCOPED_TRACE(c.notation);
    auto eq = chem::parseEquation(c.notation);
    // A wrong equation must still parse: the fault is to be found by counting, not by a failure to
    // read it.
    ASSERT_TRUE(eq);
    bool ok = chem::sideAtoms(eq->left) == chem::sideAtoms(eq->right) &&
              chem::sideCharge(eq->left) == chem::sideCharge(eq->right);
    EXPECT_EQ(ok, c.balanced);
  }
}

TEST(Equations, NotationParsesGroupsComplexesAndCharges) {
  using M = std::map<std::string, int>;
  // A count after a bracket multiplies what is inside: NH4 twice gives 2 N and 8 H.
  EXPECT_EQ(chem::atomsOf("(NH4)2SO4"), (M{{"N", 2}, {"H", 8}, {"S", 1}, {"O", 4}}));
  EXPECT_EQ(chem::atomsOf("[Cu(NH3)4]"), (M{{"Cu", 1}, {"N", 4}, {"H", 12}}));
  EXPECT_EQ(chem::atomsOf("Fe2O3"), (M{{"Fe", 2}, {"O", 3}}));
  // Refused are an empty formula, a bracket left open, a small letter at the start, and closing
  // brackets that were not opened.
  for (const char* bad : {"", "Cu(NO3", "cu", "Cu)2", "Na]"}) EXPECT_FALSE(chem::atomsOf(bad)) << bad;
  auto t = chem::parseTerm("2OH^-(aq)");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->coefficient, 2);
  EXPECT_EQ(t->formula, "OH");
  // A sign without a number counts as one. The charge is kept apart from the formula, which reads
  // just OH.
  EXPECT_EQ(t->charge, -1);
  EXPECT_EQ(t->state, "aq");
  auto q = chem::parseTerm("[Zn(OH)4]^2-(aq)");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->charge, -2);
  // A charge needs its sign, and in the next line an equation needs its arrow; without them there
  // is no result rather than a guess.
  EXPECT_FALSE(chem::parseTerm("SO4^2(aq)"));
  EXPECT_FALSE(chem::parseEquation("CuO(s) + CO2(g)"));
}

TEST(Equations, RunsLowerCountsAndRaiseCharges) {
  auto t = chem::parseTerm("SO4^2-(aq)");
  ASSERT_TRUE(t);
  auto runs = chem::runsOf(*t);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].text, "SO");
  EXPECT_EQ(runs[1].kind, chem::RunKind::Subscript);
  EXPECT_EQ(runs[1].text, "4");
  EXPECT_EQ(runs[2].kind, chem::RunKind::Superscript);
  // The hyphen typed in the notation is shown as a true minus sign, after the number as charges
  // are written.
  EXPECT_EQ(runs[2].text, "2\u2212");
  EXPECT_EQ(runs[3].text, "(aq)");
  // The coefficient stays on the baseline; counts after brackets are lowered.
  auto c = chem::runsOf(*chem::parseTerm("2Cu(NO3)2(s)"));
  EXPECT_EQ(c[0].text, "2Cu(NO");
  EXPECT_EQ(c[1].text, "3");
  EXPECT_EQ(c[2].text, ")");
  EXPECT_EQ(c[3].text, "2");
  EXPECT_EQ(c[3].kind, chem::RunKind::Subscript);
}

TEST(Artwork, EveryCaptionIsAtLeastEightPixelsAtTheScaleThePagesShowIt) {
  // The symbols that pages show smaller than drawn (the rest at full size or larger).
  const std::map<std::string_view, double> shownAt = {{"exampleone", 0.6}, {"blackcontainer", 0.5}};
  const std::regex fontSize("font-size=\"([0-9.]+)\""), scale("scale\\(([0-9.]+)\\)");
  for (const auto& svg : embeddedSvgs()) {
    // The iterators below point into this string, so it must outlive both loops.
    std::string text(svg.text);
    double factor = shownAt.count(svg.name) ? shownAt.at(svg.name) : 1;
    // Multiplies in each scale found in the picture, wherever it stands, so every caption is
    // judged as if all of them applied to it.
    for (std::sregex_iterator it(text.begin(), text.end(), scale), end; it != end; ++it)
      factor *= std::stod((*it)[1]);
    for (std::sregex_iterator it(text.begin(), text.end(), fontSize), end; it != end; ++it)
      EXPECT_GE(std::stod((*it)[1]) * factor, 8) << svg.name;
  }
}

TEST(Artwork, EveryShippedSymbolHasAHumanNameThatItsInstancesCarry) {
  // The two widget classes are listed by hand; the other names are gathered from the picture and
  // equation tables, so a symbol added to either is checked without a change here.
  std::vector<std::string> shipped = {"lessonbutton", "zoomclass"};
  for (const auto& e : embeddedSvgs()) shipped.emplace_back(e.name);
  for (const auto& e : equationTable()) shipped.emplace_back(e.symbol);
  for (const auto& name : shipped) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(artworkHumanName(name).empty());
    EXPECT_EQ(artwork(name)->accessibleName(), artworkHumanName(name));
  }
}

TEST(Equations, FormulasInRunningTextAreTypesetAsOnTheCards) {
  // Braces mark what is set as a formula and do not appear themselves; {x} shows that content
  // which is no formula still comes out as text.
  auto spans = formulaText("ammonium {NH4^+} and {Al^3+} ions, {x}");
  std::string plain;
  for (auto& s : spans) plain += s.text;
  EXPECT_EQ(plain, "ammonium NH4+ and Al3+ ions, x");
  ASSERT_GE(spans.size(), 4u);
  EXPECT_EQ(spans[0].text, "ammonium ");
  EXPECT_FALSE(spans[0].font);  // the field's own face
  EXPECT_EQ(spans[1].text, "NH");
  EXPECT_EQ(spans[1].font, std::optional<std::string>("Liberation Serif"));  // l never reads as I
  EXPECT_EQ(spans[2].text, "4");
  EXPECT_LT(spans[2].rise, 0);  // lowered
  EXPECT_EQ(spans[3].text, "+");
  EXPECT_GT(spans[3].rise, 0);  // raised
  EXPECT_LT(spans[3].scale, 1);
  // A field laid out from spans keeps its lines and reads as its plain text.
  auto field = makeTextField({.font = "arial", .size = 12, .bold = true});
  field->setSpans(formulaText("e.g. {Cu^2+},\nand {SO4^2-}."));
  EXPECT_EQ(field->numLines(), 2);
  // The plain text drops raising and lowering, so the lowered 4 and the raised 2 of the sulphate
  // stand side by side as 42. The line break inside the spans gives the second line.
  EXPECT_EQ(field->text(), "e.g. Cu2+,\nand SO42\u2212.");
  EXPECT_GT(field->textWidth(), 20);
}
