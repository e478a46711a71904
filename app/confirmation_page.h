// What the confirmation page shows: the four test buttons, the next button
// and the open test panel. Built by `onnextbuttonfour` (app/confirmation.cpp).
#pragma once

#include <memory>

#include "app/panel.h"
#include "platform/display/display.h"
#include "widgets/labelbutton.h"

namespace saltlab {

struct ConfirmationPage {
  std::shared_ptr<videobutton> chlorideionone, sulphateionone, nitrateionone, carbonateionone;
  ContainerPtr nextvideobutton;
  // The page's buttons, released in one call by the next page.
  PanelContents confirmparts;
};

}  // namespace saltlab
