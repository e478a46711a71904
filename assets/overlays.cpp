#include "assets/overlays.h"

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

const Overlay kOverlays[] = {
    // The worked example: the salt and the two ions it is made of.
    {"exampleone",
     [](Container& c) {
       centred(c, "CuSO4", 77, 152, 20, 0x17263D);
       centred(c, "Cu^2+", 262, 110, 28, 0xC0392B);
       centred(c, "SO4^2-", 378, 110, 28, 0x1864AB);
     }},
    {"carbonatesalth", [](Container& c) { group(c, "CO3^2-", 0x5B3CC4); }},
    {"nitratesalth", [](Container& c) { group(c, "NO3^-", 0xC2410C); }},
    {"chloridesalth", [](Container& c) { group(c, "Cl^-", 0x1E7A35); }},
    {"sulphatesalth", [](Container& c) { group(c, "SO4^2-", 0x1B5FA8); }},
};

}  // namespace

std::span<const Overlay> overlays() { return kOverlays; }

}  // namespace saltlab
