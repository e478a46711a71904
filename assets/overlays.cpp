#include "assets/overlays.h"

#include "platform/text/text.h"

namespace saltlab {

namespace {

// Typesets `formula` centred on `cx`, in a child of its own.
void centred(Container& c, std::string_view formula, double cx, double baseline, double size, uint32_t color) {
  auto run = make<Container>();
  double w = addFormula(*run, formula, 0, baseline, size, color);
  run->setX(cx - w / 2);
  c.addChild(run);
}

void group(Container& c, std::string_view anion, uint32_t color) { centred(c, anion, 40, 28.5, 12, color); }

// The nose's own caption, on a card behind it (the nose faces the gas):
// several of the gases are toxic, so the pupil wafts the gas and never
// sniffs it from the tube.
void waftingCaption(Container& c) {
  constexpr double kGap = 3, kPad = 3, kY = 1;
  auto card = make<Container>();
  auto text = makeTextField({.font = "arial", .size = 9, .color = 0x7A1F00, .bold = true, .italic = false});
  text->setText(
      "Waft the gas towards your nose;\n"
      "never sniff it from the tube.");
  const double w = text->width() + 2 * kPad, x = -kGap - w;
  text->setPosition(x + kPad, kY + kPad / 2);
  card->graphics().lineStyle(1, 0xB45309);
  card->graphics().beginFill(0xFFF4CC, 1);
  card->graphics().drawRoundRect(x, kY, w, text->height() + kPad, 4);
  card->graphics().endFill();
  card->addChild(text);
  c.addChild(card);
}

const Overlay kOverlays[] = {
    // The worked example: the salt and the two ions it is made of.
    {"exampleone",
     [](Container& c) {
       centred(c, "CuSO4", 77, 152, 20, 0x17263D);
       centred(c, "Cu^2+", 262, 110, 28, 0xA93226);
       centred(c, "SO4^2-", 378, 110, 28, 0x1864AB);
     }},
    {"carbonatesalth", [](Container& c) { group(c, "CO3^2-", 0x5B3CC4); }},
    {"nitratesalth", [](Container& c) { group(c, "NO3^-", 0x451506); }},
    {"chloridesalth", [](Container& c) { group(c, "Cl^-", 0x0B3019); }},
    {"sulphatesalth", [](Container& c) { group(c, "SO4^2-", 0x1B5FA8); }},
    {"nose", waftingCaption},
};

}  // namespace

std::span<const Overlay> overlays() { return kOverlays; }

}  // namespace saltlab
