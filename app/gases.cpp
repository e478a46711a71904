// The gas page: the seven gas buttons in a column at the left and the next
// button, on the heating page's backdrop.
#include "app/gas_tests.h"
#include "app/mobileapp.h"
#include "platform/toolkit.h"

namespace saltlab {

namespace {
// Below the nose's place and its caption (app/gas_panel.cpp).
constexpr double kButtonX = 28, kFirstButtonY = 104, kButtonStep = 32;
constexpr double kNextX = 263, kNextY = 326;
}  // namespace

void mobileapp::ongobuttontwo() {
  heatingparts.releaseAll();
  reclaimMemory();
  setTitle("identification of gases in the laboratory");
  double y = kFirstButtonY;
  for (const auto& g : gasTests()) {
    gasparts.keep(this->*g.button) =
        addButton(g.caption, kButtonX, y, g.handler, [this, &g] { toggleGasPanel(*this, g); });
    y += kButtonStep;
  }
  gasparts.keep(nextbuttonthree) = makeNextButton(kNextX, kNextY, [this] { onnextbuttonthree(); });
  instruct(gasparts, kGasPageLine);
}

std::vector<DisplayObject*> mobileapp::gasButtons() { return buttonsOf(*this, gasTests()); }

}  // namespace saltlab
