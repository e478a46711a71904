// The four confirmatory tests as rows. Quoted texts are the lesson's own,
// kept as they are written, except where the chemistry needed mending.
#include "app/confirmation_panels.h"

#include <array>
#include <cmath>
#include <numbers>

namespace saltlab::confirmation {

namespace {

using A = mobileapp;

// Where every panel stands its tubes, liquids, burner and flame.
constexpr Point kLeftTubeAt{84, 158}, kRightTubeAt{227, 169};
constexpr Point kLeftLiquidAt{86, 227}, kRightLiquidAt{229, 236};
constexpr Point kBurnerAt{465, 280}, kFlameAt{488, 310};

// The two-tube panels' labels stand right of the tubes; the observations,
// the longest of which needs all of the page's width right of the button
// column, go along the top, clear of the open panel's button.
constexpr Point kTwoTubeLabelAt{268, 128};
constexpr Point kChlorideObservationAt{305, 42}, kSulphateObservationAt{236, 42};
// The precipitates' equations below the tubes, inside the page's frame.
constexpr Point kChlorideEquationAt{70, 300}, kSulphateEquationAt{79, 300};
// The heated tube's card, below and right of it, clear of the burner's home.
constexpr Point kLeadChlorideCardAt{290, 300};

// The carbonate test's limewater tube, right of the acid's reaction.
constexpr Point kLimewaterTubeAt{440, 158}, kLimewaterAt{442, 227};
constexpr uint32_t kGlass = 0x8A9AAE;

constexpr const char* kBurnerLine = "Click the droppers, then drag the burner under a tube";

// From inside the reaction tube, above its liquid, over to the bottom of
// the limewater.
void drawDeliveryTube(Drawing& d) {
  d.lineStyle(3, kGlass);
  d.moveTo(110, 205);
  d.lineTo(110, 145);
  d.lineTo(457, 145);
  d.lineTo(457, 268);
}

void drawBubbles(Drawing& d) {
  d.lineStyle(1, 0x5A6A80);
  d.beginFill(0xFFFFFF, 0.8);
  for (auto [x, y, r] : {std::array{452.0, 262.0, 2.5}, {461.0, 255.0, 2.0}, {455.0, 246.0, 2.5},
                         {460.0, 236.0, 2.0}})
    d.drawCircle(x, y, r);
  d.endFill();
}

// Milky limewater: a white cloud over the liquid, rounded as the tube's bottom.
void drawMilk(Drawing& d) {
  d.beginFill(0xFFFFFF, 1);
  d.moveTo(kLimewaterAt.x + 1, kLimewaterAt.y + 4);
  d.lineTo(kLimewaterAt.x + 29, kLimewaterAt.y + 4);
  d.lineTo(kLimewaterAt.x + 29, kLimewaterAt.y + 35);
  d.curveTo(kLimewaterAt.x + 29, kLimewaterAt.y + 50, kLimewaterAt.x + 15, kLimewaterAt.y + 50);
  d.curveTo(kLimewaterAt.x + 1, kLimewaterAt.y + 50, kLimewaterAt.x + 1, kLimewaterAt.y + 35);
  d.lineTo(kLimewaterAt.x + 1, kLimewaterAt.y + 4);
  d.endFill();
}

// The nitrate solution in the tilted tube, in the tube group's own units:
// the group is turned 45 degrees clockwise, so a level surface runs along
// x + y = constant; the constant keeps the liquid's amount.
void drawLevelLiquid(Drawing& d) {
  d.lineStyle(1, 0x7C8CC0);
  d.beginFill(0xC8D2F0, 0.75);
  d.moveTo(87, 242);
  d.lineTo(115, 214);
  d.lineTo(115, 262);
  d.curveTo(115, 276, 101, 276);
  d.curveTo(87, 276, 87, 262);
  d.lineTo(87, 242);
  d.endFill();
}

std::vector<Piece> burnerPieces() {
  return {{.field = &A::fireholder, .name = "Bunsen burner"},
          {.field = &A::fireburner, .picture = "bunsenburner", .at = kBurnerAt, .in = &A::fireholder},
          {.field = &A::sp, .at = kFlameAt, .in = &A::fireholder}};
}

// A tube group: a plain container holding a tube and its liquid (and perhaps
// a precipitate). The groups and the liquids blend normally: a multiplied
// group would show a white precipitate or a white gas as nothing at all.
// The inside of a tube where its liquid stands, rounded as its bottom.
// The inside of a tube's glass (within its outline) from `top` down, in the
// space whose origin is `origin`: straight walls and a round bottom, the arc
// drawn as a polygon inscribed in it so nothing reaches past the glass.
void drawTubeInside(Drawing& d, Point tubeAt, double top, Point origin) {
  constexpr double kHalfWidth = 12.8, kCentreX = 15, kArcCentreY = 107;  // the picture's own units
  constexpr int kSegments = 24;
  const double cx = tubeAt.x + kCentreX - origin.x, cy = tubeAt.y + kArcCentreY - origin.y, y0 = top - origin.y;
  d.beginFill(0xFFFFFF, 1);
  d.moveTo(cx - kHalfWidth, y0);
  d.lineTo(cx + kHalfWidth, y0);
  d.lineTo(cx + kHalfWidth, cy);
  for (int i = 1; i <= kSegments; ++i) {
    const double a = std::numbers::pi * i / kSegments;
    d.lineTo(cx + kHalfWidth * std::cos(a), cy + kHalfWidth * std::sin(a));
  }
  d.lineTo(cx - kHalfWidth, y0);
  d.endFill();
}
void drawLeftLiquidBack(Drawing& d) { drawTubeInside(d, kLeftTubeAt, kLeftLiquidAt.y, {0, 0}); }
void drawRightLiquidBack(Drawing& d) { drawTubeInside(d, kRightTubeAt, kRightLiquidAt.y, {0, 0}); }
void drawLeftLiquidShape(Drawing& d) { drawTubeInside(d, kLeftTubeAt, kLeftLiquidAt.y, kLeftLiquidAt); }
void drawRightLiquidShape(Drawing& d) { drawTubeInside(d, kRightTubeAt, kRightLiquidAt.y, kRightLiquidAt); }
void drawLimewaterShape(Drawing& d) { drawTubeInside(d, kLimewaterTubeAt, kLimewaterAt.y, kLimewaterAt); }

std::vector<Piece> tubeGroup(ContainerPtr mobileapp::*group, ContainerPtr mobileapp::*tube, Point tubeAt,
                             std::shared_ptr<Ripple> mobileapp::*liquid, Point liquidAt, const char* name) {
  const bool left = liquidAt.x == kLeftLiquidAt.x && liquidAt.y == kLeftLiquidAt.y;
  return {{.field = group},
          {.field = tube, .picture = "beaker", .at = tubeAt, .in = group, .name = name},
          {.field = left ? &A::leftliquidback : &A::rightliquidback, .in = group,
           .draw = left ? drawLeftLiquidBack : drawRightLiquidBack},
          {.field = liquid, .at = liquidAt, .in = group, .draw = left ? drawLeftLiquidShape : drawRightLiquidShape}};
}

std::vector<Piece> leftTubeGroup(std::shared_ptr<whiteppt> mobileapp::*precipitate, Point precipitateAt) {
  auto out = tubeGroup(&A::holdernitratesoln, &A::sulphatetube, kLeftTubeAt, &A::sulphatewater, kLeftLiquidAt,
                       "left test tube");
  out.push_back({.field = precipitate, .at = precipitateAt, .hidden = true, .in = &A::holdernitratesoln});
  return out;
}

std::vector<Piece> rightTubeGroup() {
  return tubeGroup(&A::holderonesolution, &A::chlorinetube, kRightTubeAt, &A::chloridewater, kRightLiquidAt,
                   "right test tube");
}

template <class... Lists>
std::vector<Piece> join(Lists&&... lists) {
  std::vector<Piece> out;
  (out.insert(out.end(), lists.begin(), lists.end()), ...);
  return out;
}

Piece dropperPiece(ContainerPtr mobileapp::*field, Point at, double scale, const char* name, double rotation = 0) {
  return {.field = field, .picture = "dropper", .at = at, .scaleX = scale, .scaleY = scale, .rotation = rotation,
          .name = name};
}

Piece dropPiece(std::shared_ptr<rect> mobileapp::*field, Point at) { return {.field = field, .at = at}; }

// The chloride test. The right tube's reagent is lead(II) nitrate: its white
// precipitate, lead(II) chloride, dissolves in hot water, which is what the
// burner shows; silver chloride would not. So the second dropper's label
// names lead(II) nitrate and the equation shown with that precipitate is
// lead(II) chloride's. The first dropper stays silver nitrate: silver
// chloride does not dissolve in dilute nitric acid.
Panel chloridePanel() {
  return {
      .button = &A::chlorideionone,
      .caption = "chloride ion confirmation test",
      .handler = "onchlorideionone",
      .pieces = join(
          std::vector<Piece>{
              {.field = &A::sliverchloride, .picture = "agion", .at = kChlorideEquationAt, .scaleX = 0.5, .hidden = true},
              {.field = &A::leadchloridecard, .picture = "pbclion", .at = kLeadChlorideCardAt, .scaleX = 0.5,
               .hidden = true},
              dropperPiece(&A::droppertestone, {80, 112.3}, 0.7, "silver nitrate dropper"),
              dropperPiece(&A::droppertesttwo, {220, 120}, 0.7, "lead(II) nitrate dropper"),
              dropperPiece(&A::dropperthree, {153, 117}, 0.7, "dilute nitric acid dropper"),
              dropPiece(&A::leadnos, {236, 144}),
              dropPiece(&A::leadnosone, {96, 135})},
          burnerPieces(),
          rightTubeGroup(),
          // Above the right tube's liquid, so that the liquid does not tint it.
          std::vector<Piece>{{.field = &A::leadchloride, .at = {220, 215}, .hidden = true}},
          leftTubeGroup(&A::leadchlorideone, {70, 225}),
          std::vector<Piece>{dropPiece(&A::dilnitric, {168, 140})}),
      .droppers =
          {{.dropper = &A::droppertestone, .click = "ondroppertestone", .drop = &A::leadnosone,
            .liquid = &A::sulphatewater, .fall = &A::firstfall, .motion = "moveleadnosone", .rest = {95, 134},
            .label = "it contains sliver nitrate solution",
            .landing = {{.act = Act::Show, .object = &A::leadchlorideone},
                        {.act = Act::Show, .object = &A::sliverchloride},
                        {.act = Act::MoveGroup}}},
           {.dropper = &A::droppertesttwo, .click = "ondroppertesttwo", .drop = &A::leadnos,
            .liquid = &A::chloridewater, .fall = &A::secondfall, .motion = "moveleadnos", .rest = {236, 148},
            .label = "it contains lead(II) nitrate solution",
            .landing = {{.act = Act::Show, .object = &A::leadchloride},
                        {.act = Act::Show, .object = &A::leadchloridecard},
                        {.act = Act::Observe, .text = "white precipitate formed"}}},
           {.dropper = &A::dropperthree, .click = "ondropperthree", .drop = &A::dilnitric,
            .liquid = &A::sulphatewater, .fall = &A::thirdfall, .motion = "movedilnitric", .rest = {168, 140},
            .label = "it contains dilute nitric acid",
            .landing = {{.act = Act::Observe, .text = "white precipitate insoluble in the acid"}}}},
      .labelAt = kTwoTubeLabelAt,
      .observationAt = kChlorideObservationAt,
      .groupMove = GroupMove{.group = &A::holdernitratesoln, .to = {75, 0}},
      .burner = Burner{.press = "startdragconfirmone", .release = "stopdragconfirmone", .snapsOnPress = true,
                       .dissolving = &A::leadchloride, .heated = "white precipitate soluble on heating"},
      .instruction = kBurnerLine,
  };
}

Panel sulphatePanel() {
  return {
      .button = &A::sulphateionone,
      .caption = "sulphate ion confirmation test",
      .handler = "onsulphateionone",
      .pieces = join(
          std::vector<Piece>{{.field = &A::bariumsulphateppt, .picture = "bariumatom", .at = kSulphateEquationAt,
                              .scaleX = 0.5, .hidden = true}},
          // The burner lies behind the tubes, so its flame is seen behind
          // the glass and the solution.
          burnerPieces(),
          rightTubeGroup(),
          leftTubeGroup(&A::leadsulphateppt, {69, 228}),
          std::vector<Piece>{
              dropperPiece(&A::droppertestone, {70, 112.3}, 1, "barium nitrate dropper"),
              dropperPiece(&A::droppertesttwo, {218, 120}, 1, "second barium nitrate dropper"),
              dropperPiece(&A::dropperthree, {156, 110}, 0.8, "dilute nitric acid dropper"),
              dropPiece(&A::leadnos, {240, 153}),
              dropPiece(&A::leadnosone, {93, 145}),
              dropPiece(&A::dilnitric, {175, 140}),
              {.field = &A::leadsulphateppt2, .at = {219, 230}, .hidden = true}}),
      .droppers =
          {{.dropper = &A::droppertestone, .click = "ondroppertestone", .drop = &A::leadnosone,
            .liquid = &A::sulphatewater, .fall = &A::firstfall, .motion = "movestartone", .rest = {92, 145},
            .label = "contains barium (ii)nitrate solution",
            .landing = {{.act = Act::Show, .object = &A::leadsulphateppt},
                        {.act = Act::Observe, .text = "white precipiate."},
                        {.act = Act::MoveGroup}}},
           {.dropper = &A::droppertesttwo, .click = "ondroppertesttwo", .drop = &A::leadnos,
            .liquid = &A::chloridewater, .fall = &A::secondfall, .motion = "moveleadppttwo", .rest = {239, 152},
            .label = "contians barium nitrate solution",
            .landing = {{.act = Act::Show, .object = &A::leadsulphateppt2},
                        {.act = Act::Show, .object = &A::bariumsulphateppt},
                        {.act = Act::Observe, .text = "white precipitate formed,try heating it"}}},
           {.dropper = &A::dropperthree, .click = "ondropperthree", .drop = &A::dilnitric,
            .liquid = &A::sulphatewater, .fall = &A::thirdfall, .motion = "movesliver", .rest = {174, 135},
            .label = "contains dilute nitric acid",
            .landing = {{.act = Act::Show, .object = &A::bariumsulphateppt},
                        {.act = Act::Observe, .text = "white precipitate is formed insoluble in dilute nitric acid"}}}},
      .labelAt = kTwoTubeLabelAt,
      .observationAt = kSulphateObservationAt,
      .groupMove = GroupMove{.group = &A::holdernitratesoln, .to = {75, 0}},
      .burner = Burner{.press = "startfireholderdrag", .release = "startfireholderdrop",
                       .heated = "white precipitate insoluble on heating"},
      .instruction = kBurnerLine,
  };
}

// The brown ring test: iron(II) sulphate, then concentrated sulphuric acid
// run down the side of the tilted tube; the ring forms where they meet.
Panel nitratePanel() {
  return {
      .button = &A::nitrateionone,
      .caption = "Nitrate ion confirmation test",
      .handler = "onnitrateionone",
      .pieces = join(
          tubeGroup(&A::holdernitratesoln, &A::sulphatetube, kLeftTubeAt, &A::sulphatewater, kLeftLiquidAt,
                    "test tube of the nitrate solution"),
          std::vector<Piece>{
                 {.field = &A::levelliquid, .hidden = true, .in = &A::holdernitratesoln, .draw = drawLevelLiquid},
                 dropperPiece(&A::droppertestone, {70, 83}, 1, "iron(II) sulphate dropper"),
                 dropPiece(&A::leadnos, {93, 120}),
                 dropperPiece(&A::droppertesttwo, {373, 150}, 1, "concentrated sulphuric acid dropper", 60),
                 dropPiece(&A::sulphuricaciddrop, {344, 193}),
                 {.field = &A::brownringforming, .picture = "brownring", .at = {305, 217},
                  .blend = BlendMode::Multiply, .hidden = true, .name = "brown ring"}}),
      .droppers = {{.dropper = &A::droppertestone, .click = "ondroppertestone", .drop = &A::leadnos,
                    .liquid = &A::sulphatewater, .fall = &A::firstfall, .motion = "movenitrateclickone",
                    .rest = {93, 111}, .label = "contains freshly prepared iron(II) sulphate solution",
                    .labelField = &A::sendtext, .landing = {{.act = Act::MoveGroup}}},
                   {.dropper = &A::droppertesttwo, .click = "ondroppertesttwo", .drop = &A::sulphuricaciddrop,
                    .liquid = &A::sulphatewater, .fall = &A::secondfall, .motion = "ontuberotate", .step = {-1, 1},
                    .tilt = 2.35, .rest = {344, 194}, .label = "contains concentrated sulphuric acid",
                    .labelField = &A::sendtext,
                    .landing = {{.act = Act::Show, .object = &A::brownringforming},
                                {.act = Act::Observe,
                                 .text = "a brown ring forms where the acid\nmeets the solution: a nitrate"}}}},
      .labelAt = {120, 40},
      .observationAt = {120, 40},
      // Tilted, the solution stays level: the upright picture gives way to a level one.
      .groupMove = GroupMove{.group = &A::holdernitratesoln, .to = {400, 0}, .rotation = 45,
                             .then = {{.act = Act::Hide, .object = &A::sulphatewater},
                                      {.act = Act::Hide, .object = &A::leftliquidback},
                                      {.act = Act::Show, .object = &A::levelliquid}}},
      .instruction = "Click the left dropper, then the right one",
  };
}

// Dilute acid sets carbon dioxide free from a carbonate; the reaction's
// picture says the gas turns limewater milky.
Panel carbonatePanel() {
  return {
      .button = &A::carbonateionone,
      .caption = "Carbonate ion confirmation test",
      .handler = "oncarbonateionone",
      .pieces = join(
          std::vector<Piece>{
              {.field = &A::acidreaction, .picture = "acidh", .at = {247, 256}, .scaleX = 0.5, .hidden = true}},
          tubeGroup(&A::holderonesolution, &A::sulphatetube, kLeftTubeAt, &A::sulphatewater, kLeftLiquidAt,
                    "test tube of the carbonate solution"),
          std::vector<Piece>{
              // The gas group.
              {.field = &A::holdernitratesoln},
              {.field = &A::coppergas, .at = {46, 100}, .hidden = true, .in = &A::holdernitratesoln},
              dropperPiece(&A::droppertestone, {70, 112.3}, 1, "dilute nitric acid dropper"),
              dropPiece(&A::leadnos, {93, 147}),
              // The limewater the gas bubbles into.
              {.field = &A::limewatertube, .picture = "beaker", .at = kLimewaterTubeAt, .name = "limewater tube"},
              {.field = &A::limewater, .at = kLimewaterAt, .draw = drawLimewaterShape},
              {.field = &A::limewatermilk, .hidden = true, .draw = drawMilk},
              {.field = &A::deliverytube, .draw = drawDeliveryTube},
              {.field = &A::limewaterbubbles, .hidden = true, .draw = drawBubbles}}),
      .droppers = {{.dropper = &A::droppertestone, .click = "ondroppertestone", .drop = &A::leadnos,
                    .liquid = &A::sulphatewater, .fall = &A::firstfall, .motion = "movenitricacidsample",
                    .rest = {92, 146}, .label = "contains dilute nitric acid",
                    .landing = {{.act = Act::Show, .object = &A::coppergas},
                                {.act = Act::Observe, .text = "effervescence"},
                                {.act = Act::StartTimer}}}},
      .labelAt = {160, 170},
      .observationAt = {160, 196},
      .gasTimer = GasTimer{.repeats = 8, .tick = "ondragtimer", .complete = "ondragtimercomplete",
                           .plume = &A::coppergas, .picture = &A::acidreaction, .bubbles = &A::limewaterbubbles,
                           .cloud = &A::limewatermilk,
                           .clouded = "effervescence: the gas turns\nlimewater milky: carbon dioxide"},
  };
}

}  // namespace

std::span<const Panel> confirmationPanels() {
  static const std::vector<Panel> panels{chloridePanel(), sulphatePanel(), nitratePanel(), carbonatePanel()};
  return panels;
}

}  // namespace saltlab::confirmation
