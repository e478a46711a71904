// What the gas page shows: the seven gas buttons, the next button and the
// open gas test panel. Built by `ongobuttontwo` (app/gases.cpp).
#pragma once

#include <memory>

#include "app/panel.h"
#include "platform/display/display.h"
#include "widgets/labelbutton.h"

namespace saltlab {

struct GasPage {
  std::shared_ptr<videobutton> oxtext, carbondioxidetext, ammoniatext, chlorinetext, hydrogenchloridetext,
      sulphurdioxidetext, nitrogendioxidegastext;
  ContainerPtr nextbuttonthree;
  // The page's buttons, released in one call by the next page.
  PanelContents gasparts;
};

}  // namespace saltlab
