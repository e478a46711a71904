// "identification of ions": six colour buttons, each opening a panel with a
// test tube of rippling liquid of that colour and the substances that give it.
#include <array>
#include <vector>

#include "app/intro_topics.h"
#include "app/stage_helpers.h"
#include "assets/artwork.h"
#include "effects/ripple.h"
#include "platform/surface/drop_shadow_filter.h"

namespace saltlab {

namespace {

// The choice decides three things in `openColourPanel`: which container holds the tube and liquid,
// whether a black rectangle is drawn, and whether the liquid gets the glow filter or a multiply
// blend.
enum class Backing {
  Multiplied,  // an empty multiplied container holds the tube and the liquid
  DarkBox,     // a black box behind the tube
  None,        // no box, no tube, no liquid
};

// One picture placed straight on the page, not in the tube's holder, so `at` is in page
// coordinates.
struct Substance {
  ContainerPtr mobileapp::*field;
  const char* picture;
  Point at;
  bool multiply = false;
  double scale = 1;
};

// Rows are written with designated initialisers, so a row must name its fields in the order
// declared here. Unless `backing` is None, `liquid` and `liquidField` must both be set, because
// the panel code uses them unchecked.
struct ColourPanel {
  std::shared_ptr<chembutton> mobileapp::*button;
  const char* caption;
  uint32_t boxColor;
  double y;
  bool handCursor = false;
  Backing backing;
  Point box;  // the dark box's corner
  BlendMode tubeBlend = BlendMode::Normal;
  const char* liquid = nullptr;  // liquid picture
  // Two rows may share a field, as yellow and brown/orange do with `ht`; each opening assigns it a
  // new picture, so it can serve only one open panel at a time.
  ContainerPtr mobileapp::*liquidField = nullptr;
  // The liquid's glow would cover the glass's outline: draw the outline again above it.
  bool outlineOverGlow = false;
  std::vector<Substance> substances;  // in creation order
};

constexpr double kButtonX = 210.6;
constexpr double kTubeX = 519.55, kTubeY = 151.95;
constexpr double kLiquidX = 512.3, kLiquidY = 172.65, kLiquidW = 55, kLiquidH = 30;
// The box has to cover the liquid: from {508, 121} it spans 508 to 568 across and 121 to 211 down,
// around a liquid reaching from 512.3 to 567.3 and from 172.65 to 202.65.
constexpr double kBoxW = 60, kBoxH = 90;


using A = mobileapp;
const std::array<ColourPanel, 6>& colourPanels() {
  // Click and panel callbacks keep references to these rows, so the table must outlive them; being
  // static, it is built once and its rows never move.
  static const std::array<ColourPanel, 6> panels{{
      {.button = &A::chembuttonone, .caption = "white solution", .boxColor = 0xFF0000, .y = 120.65,
       .backing = Backing::Multiplied, .liquid = "whitecolor", .liquidField = &A::white, .outlineOverGlow = true,
       .substances = {{.field = &A::nh, .picture = "ammonium", .at = {254.2, 279.9}, .multiply = true},
                      {.field = &A::mg, .picture = "magnesium", .at = {192.75, 279.9}, .multiply = true},
                      {.field = &A::ca, .picture = "calicium", .at = {323.55, 279.9}, .multiply = true},
                      {.field = &A::ba, .picture = "barium", .at = {388.25, 279.9}, .multiply = true},
                      {.field = &A::al, .picture = "aluminium", .at = {450.25, 279.9}, .multiply = true},
                      {.field = &A::pb, .picture = "leadii", .at = {511.75, 279.9}, .multiply = true}}},
      {.button = &A::chembuttontwo, .caption = "Green solution", .boxColor = 0x009933, .y = 157.55,
       .backing = Backing::DarkBox, .box = {508, 121}, .liquid = "green", .liquidField = &A::greencolor,
       .substances = {{.field = &A::copperc, .picture = "coppercarbonate", .at = {199.45, 232.95}},
                      {.field = &A::coppercl, .picture = "copperchloride", .at = {334.65, 232.95}, .multiply = true},
                      {.field = &A::iron2, .picture = "ironii", .at = {423.45, 232.95}, .multiply = true}}},
      {.button = &A::chembuttonthree, .caption = "Blue solution", .boxColor = 0x0000FF, .y = 188.85,
       .backing = Backing::DarkBox, .box = {508.95, 121.5}, .tubeBlend = BlendMode::Add, .liquid = "blue",
       .liquidField = &A::bluecolor,
       .substances = {{.field = &A::coppermetal, .picture = "copper", .at = {518.45, 311.45}, .multiply = true}}},
      {.button = &A::chembuttonfour, .caption = "yellow solution", .boxColor = 0xFFFF00, .y = 217.3,
       .handCursor = true, .backing = Backing::DarkBox, .box = {508.95, 121.5}, .tubeBlend = BlendMode::Add,
       .liquid = "yellow", .liquidField = &A::ht,
       .substances = {{.field = &A::bariumc, .picture = "bariumchromate", .at = {192.75, 265}, .multiply = true},
                      {.field = &A::leadc, .picture = "leadchromate", .at = {260.9, 265}, .multiply = true},
                      {.field = &A::leadi, .picture = "leadiodide", .at = {336.85, 265}, .multiply = true},
                      {.field = &A::leado, .picture = "leadoxide", .at = {400, 265}, .multiply = true},
                      {.field = &A::fe3, .picture = "ironiii", .at = {468.15, 265}, .multiply = true}}},
      {.button = &A::chembuttonfive, .caption = "brown/orange", .boxColor = 0x990000, .y = 253.05,
       .backing = Backing::DarkBox, .box = {508.95, 121.5}, .tubeBlend = BlendMode::Add, .liquid = "yellow",
       .liquidField = &A::ht,
       .substances = {{.field = &A::ion3, .picture = "ironiii", .at = {379.9, 265}}}},  // captions clear of the hint
      {.button = &A::chembuttonsix, .caption = "black", .boxColor = 0xFF33CC, .y = 286.05, .backing = Backing::None,
       .substances = {{.field = &A::ion2, .picture = "ironii", .at = {381, 249.15}},
                      {.field = &A::copperm, .picture = "copper", .at = {379.9, 149.95}},
                      {.field = &A::blackholder, .picture = "blackcontainer", .at = {468, 165}, .scale = 0.5}}},
  }};
  return panels;
}

// Only the liquid shows, as a white glow along the inside of its edges.
DropShadow waterdrop() {
  // With distance 0 the angle shifts nothing, so the glow is even on all sides.
  return {.distance = 0, .angle = 120, .colour = 0xFFFFFF, .alpha = 1, .blurX = 8, .blurY = 8, .strength = 4,
          .quality = 1, .inner = true, .knockout = true, .hideObject = true};
}

// First registers every field the panel may fill, then builds from back to front, since later
// children lie above earlier ones. Closing relies on that registration: a new field filled here
// needs its own `keep`, or `releaseAll` will not know of it.
void openColourPanel(mobileapp& app, const ColourPanel& p) {
  auto& parts = app.colourparts;
  // Release order: the liquid first, then the tube, the box, the substances.
  parts.keep(app.htwoo);
  parts.keep(app.tuberim);
  parts.keep(app.tube);
  parts.keep(app.blackbox);
  for (const auto& s : p.substances) parts.keep(app.*s.field);
  // The black panel has no liquid field, and a null member pointer must not be applied to the
  // page.
  if (p.liquidField) parts.keep(app.*p.liquidField);
  parts.keep(app.waterdropfilter);

  // The liquid's look is chosen further down by whether this field is set, not by `backing`, so it
  // has to be empty when a dark-box panel opens.
  if (p.backing == Backing::Multiplied) app.waterdropfilter = std::make_shared<DropShadowFilter>(waterdrop());
  Container* holder = &app;
  if (p.backing != Backing::None) {
    app.blackbox = make<Container>();
    app.blackbox->name = "blackbox";
    if (p.backing == Backing::Multiplied) {
      app.blackbox->setBlendMode(BlendMode::Multiply);
      // Tube, liquid and outline now go inside the multiplied container, so they meet the page as
      // one group. With a dark box they are instead added to the page, above the box.
      holder = app.blackbox.get();
    } else {
      app.blackbox->graphics().beginFill(0x000000, 1);
      app.blackbox->graphics().drawRect(p.box.x, p.box.y, kBoxW, kBoxH);
      app.blackbox->graphics().endFill();
    }
    app.addChild(app.blackbox);

    app.tube = artwork("testtube");
    app.tube->setPosition(kTubeX, kTubeY);
    // Adding onto black gives the tube's own colours, as 0 plus a value is that value; this is why
    // the Add rows also have the dark box.
    app.tube->setBlendMode(p.tubeBlend);
    holder->addChild(app.tube);

    auto& picture = app.*p.liquidField;
    picture = artwork(p.liquid);
    // The picture itself is not added to the page; only the ripple made from it is. The field
    // holds the picture, and it is registered after the ripple so that the ripple goes first.
    app.htwoo = make<Ripple>(app.clock(), *picture, kLiquidW, kLiquidH);
    holder->addChild(app.htwoo);
    app.htwoo->setPosition(kLiquidX, kLiquidY);
    if (app.waterdropfilter) app.htwoo->setFilters({app.waterdropfilter});
    else app.htwoo->setBlendMode(BlendMode::Multiply);
    if (p.outlineOverGlow) {
      app.tuberim = artwork("testtubeoutline");
      // The outline takes the tube's exact position, so that it falls on the glass beneath.
      app.tuberim->setPosition(kTubeX, kTubeY);
      holder->addChild(app.tuberim);
    }
  }
  // Substances are added last and directly to the page, so they lie above the tube group, and the
  // multiplied ones blend with whatever is already there.
  for (const auto& s : p.substances) {
    auto& pic = app.*s.field;
    pic = artwork(s.picture);
    pic->setPosition(s.at.x, s.at.y);
    if (s.scale != 1) pic->setScale(s.scale);
    if (s.multiply) pic->setBlendMode(BlendMode::Multiply);
    app.addChild(pic);
  }
}

// Hands `togglePanel` the other five buttons together with an opening and a closing action. The
// button pointers are collected afresh at each click because the buttons are remade whenever the
// topic opens; all six exist by then, since a click can only come from a built topic.
void toggleColourPanel(mobileapp& app, const ColourPanel& p) {
  std::vector<DisplayObject*> buttons;
  for (const auto& q : colourPanels()) buttons.push_back((app.*q.button).get());
  app.togglePanel(
      app.buttonshow, othersThan(buttons, (app.*p.button).get()),
      [&app, &p] {
        openColourPanel(app, p);
        // The topic cannot close under an open panel.
        if (app.identification) app.identification->setResponsive(false);
      },
      [&app] {
        // Undoes the lock set on opening; without it the topic button would stay unresponsive
        // after the panel closed.
        if (app.identification) app.identification->setResponsive(true);
        app.colourparts.releaseAll();
      });
}

}  // namespace

void mobileapp::onidentification() {
  toggleTopic(
      *this, showing, identification.get(),
      [this] {
        writeText(cout, "Click again to go back home or to see other options", Point{kHintX, kLowHintY});  // below the substances' captions
        cin->setText(
            "The physical and chemical properties of salts and ions are used\n"
            "to deduce which cation or anion a given salt contains.");
        for (const auto& p : colourPanels()) {
          // `keep` gives back the field itself, so it is registered first and the new button is
          // then assigned through the reference.
          auto& b = topicparts.keep(this->*p.button);
          b = make<chembutton>(p.caption, p.boxColor);
          b->setPosition(kButtonX, p.y);
          if (p.handCursor) b->setHandCursor(true);
          addChild(b);
          // `p` is captured by reference, which holds only because it names a row of the static
          // table and not a copy local to the loop.
          b->on(PointerEventType::Click, "oncolourpanel",
                [this, &p](const PointerEvent&) { toggleColourPanel(*this, p); });
        }
      },
      [this] {
        cin->setText("");
        // Opening moved the hint down to `kLowHintY`; clearing it also puts it back at the usual
        // `kHintY`.
        writeText(cout, "", Point{kHintX, kHintY});
        topicparts.releaseAll();
      });
}

}  // namespace saltlab
