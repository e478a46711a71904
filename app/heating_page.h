// What the heating page shows: the backdrop and frame that every later page
// keeps, the four group buttons and the next button, and the apparatus that
// the open sample group makes. Built by `ongobutton` (app/heating.cpp).
#pragma once

#include <memory>

#include "app/panel.h"
#include "effects/gas.h"
#include "effects/superfire.h"
#include "platform/display/display.h"
#include "widgets/labelbutton.h"

namespace saltlab {

struct HeatingPage {
  ContainerPtr boundtwo, linetwo;  // backdrop and frame, kept on every later page
  std::shared_ptr<videobutton> carbonatef, nitratef, sulphatef, chloridef;
  ContainerPtr gobuttontwo;
  // The page's group buttons and next button, released in one call by the next page.
  PanelContents heatingparts;
  // What the open sample group made.
  PanelContents groupparts;

  // Apparatus of the open group (every group reuses these fields).
  ContainerPtr candle;                   // the burner
  std::shared_ptr<superfire> candlefired;  // the flame every tube is tested against
  ContainerPtr testone, testtwo, testthree, testfour;

  // Copper(II) sulphate's plume; the confirmation page's carbonate test reuses the field.
  std::shared_ptr<gas> coppergas;
};

}  // namespace saltlab
