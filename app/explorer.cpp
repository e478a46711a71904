// "identification of ions": six colour buttons, each opening a panel with a
// test tube of rippling liquid of that colour and the substances that give it.
#include <array>
#include <vector>

#include "app/intro_topics.h"
#include "assets/artwork.h"
#include "effects/ripple.h"
#include "platform/surface/drop_shadow_filter.h"

namespace saltlab {

namespace {

enum class Backing {
  Multiplied,  // an empty multiplied container holds the tube and the liquid
  DarkBox,     // a black box behind the tube
  None,        // no box, no tube, no liquid
};

struct Substance {
  ContainerPtr mobileapp::*field;
  const char* picture;
  double x, y;
  bool multiply;
  double scale;
};

struct ColourPanel {
  std::shared_ptr<chembutton> mobileapp::*button;
  const char* caption;
  uint32_t boxColor;
  double y;
  bool handCursor;
  Backing backing;
  double boxX, boxY;  // the dark box's corner
  BlendMode tubeBlend;
  const char* liquid;  // liquid picture, or nullptr
  ContainerPtr mobileapp::*liquidField;
  std::vector<Substance> substances;  // in creation order
};

constexpr double kButtonX = 210.6;
constexpr double kTubeX = 519.55, kTubeY = 151.95;
constexpr double kLiquidX = 512.3, kLiquidY = 172.65, kLiquidW = 55, kLiquidH = 30;
constexpr double kBoxW = 60, kBoxH = 90;


using A = mobileapp;
const std::array<ColourPanel, 6>& colourPanels() {
  static const std::array<ColourPanel, 6> panels{{
      {&A::chembuttonone, "white solution", 0xFF0000, 120.65, false, Backing::Multiplied, 0, 0, BlendMode::Normal,
       "whitecolor", &A::white,
       {{&A::nh, "ammonium", 254.2, 279.9, true, 1},
        {&A::mg, "magnesium", 192.75, 279.9, true, 1},
        {&A::ca, "calicium", 323.55, 279.9, true, 1},
        {&A::ba, "barium", 388.25, 279.9, true, 1},
        {&A::al, "aluminium", 450.25, 279.9, true, 1},
        {&A::pb, "leadii", 511.75, 279.9, true, 1}}},
      {&A::chembuttontwo, "Green solution", 0x009933, 157.55, false, Backing::DarkBox, 508, 121, BlendMode::Normal,
       "green", &A::greencolor,
       {{&A::copperc, "coppercarbonate", 199.45, 232.95, false, 1},
        {&A::coppercl, "copperchloride", 334.65, 232.95, true, 1},
        {&A::iron2, "ironii", 423.45, 232.95, true, 1}}},
      {&A::chembuttonthree, "Blue solution", 0x0000FF, 188.85, false, Backing::DarkBox, 508.95, 121.5, BlendMode::Add,
       "blue", &A::bluecolor,
       {{&A::coppermetal, "copper", 518.45, 311.45, true, 1}}},
      {&A::chembuttonfour, "yellow solution", 0xFFFF00, 217.3, true, Backing::DarkBox, 508.95, 121.5, BlendMode::Add,
       "yellow", &A::ht,
       {{&A::bariumc, "bariumchromate", 192.75, 265, true, 1},
        {&A::leadc, "leadchromate", 260.9, 265, true, 1},
        {&A::leadi, "leadiodide", 336.85, 265, true, 1},
        {&A::leado, "leadoxide", 400, 265, true, 1},
        {&A::fe3, "ironiii", 468.15, 265, true, 1}}},
      {&A::chembuttonfive, "brown/orange", 0x990000, 253.05, false, Backing::DarkBox, 508.95, 121.5, BlendMode::Add,
       "yellow", &A::ht,
       {{&A::ion3, "ironiii", 379.9, 276.55, false, 1}}},
      {&A::chembuttonsix, "black", 0xFF33CC, 286.05, false, Backing::None, 0, 0, BlendMode::Normal, nullptr, nullptr,
       {{&A::ion2, "ironii", 381, 249.15, false, 1},
        {&A::copperm, "copper", 379.9, 149.95, false, 1},
        {&A::blackholder, "blackcontainer", 468, 165, false, 0.5}}},
  }};
  return panels;
}

// Only the liquid shows, as a white glow along the inside of its edges.
DropShadow waterdrop() {
  return {.distance = 0, .angle = 120, .colour = 0xFFFFFF, .alpha = 1, .blurX = 8, .blurY = 8, .strength = 4,
          .quality = 1, .inner = true, .knockout = true, .hideObject = true};
}

void openColourPanel(mobileapp& app, const ColourPanel& p) {
  auto& parts = app.colourparts;
  // Release order: the liquid first, then the tube, the box, the substances.
  parts.keep(app.htwoo);
  parts.keep(app.tube);
  parts.keep(app.blackbox);
  for (const auto& s : p.substances) parts.keep(app.*s.field);
  if (p.liquidField) parts.keep(app.*p.liquidField);
  parts.keep(app.waterdropfilter);

  if (p.backing == Backing::Multiplied) app.waterdropfilter = std::make_shared<DropShadowFilter>(waterdrop());
  Container* holder = &app;
  if (p.backing != Backing::None) {
    app.blackbox = make<Container>();
    app.blackbox->name = "blackbox";
    if (p.backing == Backing::Multiplied) {
      app.blackbox->setBlendMode(BlendMode::Multiply);
      holder = app.blackbox.get();
    } else {
      app.blackbox->graphics().beginFill(0x000000, 1);
      app.blackbox->graphics().drawRect(p.boxX, p.boxY, kBoxW, kBoxH);
      app.blackbox->graphics().endFill();
    }
    app.addChild(app.blackbox);

    app.tube = artwork("testtube");
    app.tube->setPosition(kTubeX, kTubeY);
    app.tube->setBlendMode(p.tubeBlend);
    holder->addChild(app.tube);

    auto& picture = app.*p.liquidField;
    picture = artwork(p.liquid);
    app.htwoo = make<Ripple>(app.clock(), *picture, kLiquidW, kLiquidH);
    holder->addChild(app.htwoo);
    app.htwoo->setPosition(kLiquidX, kLiquidY);
    if (app.waterdropfilter) app.htwoo->setFilters({app.waterdropfilter});
    else app.htwoo->setBlendMode(BlendMode::Multiply);
  }
  for (const auto& s : p.substances) {
    auto& pic = app.*s.field;
    pic = artwork(s.picture);
    pic->setPosition(s.x, s.y);
    if (s.scale != 1) pic->setScale(s.scale);
    if (s.multiply) pic->setBlendMode(BlendMode::Multiply);
    app.addChild(pic);
  }
}

void toggleColourPanel(mobileapp& app, const ColourPanel& p) {
  std::array<DisplayObject*, 5> others{};
  size_t n = 0;
  for (const auto& q : colourPanels())
    if (&q != &p) others[n++] = (app.*q.button).get();
  app.togglePanel(
      app.buttonshow, {others[0], others[1], others[2], others[3], others[4]},
      [&app, &p] {
        openColourPanel(app, p);
        // The topic cannot close under an open panel.
        if (app.identification) app.identification->setResponsive(false);
      },
      [&app] {
        if (app.identification) app.identification->setResponsive(true);
        app.colourparts.releaseAll();
      });
}

}  // namespace

void mobileapp::onidentification() {
  toggleTopic(
      *this, showing, identification.get(),
      [this] {
        cout->setText("Click again to go back home or to see other options");
        cout->setPosition(kHintX, kLowHintY);  // below the substances' captions
        cin->setText(
            "The physical and chemical properties of salts and ions are used\n"
            "to deduce which cation or anion a given salt contains.");
        for (const auto& p : colourPanels()) {
          auto& b = topicparts.keep(this->*p.button);
          b = make<chembutton>(p.caption, p.boxColor);
          b->setPosition(kButtonX, p.y);
          if (p.handCursor) b->setHandCursor(true);
          addChild(b);
          b->on(PointerEventType::Click, "oncolourpanel",
                [this, &p](const PointerEvent&) { toggleColourPanel(*this, p); });
        }
      },
      [this] {
        cin->setText("");
        cout->setText("");
        cout->setPosition(kHintX, kHintY);
        topicparts.releaseAll();
      });
}

}  // namespace saltlab
