// What the ion page shows: the board, the captions and the twelve ion
// buttons, the next button and the open ion panel. Built by
// `onnextbuttonthree` (app/ions.cpp).
#pragma once

#include <memory>

#include "app/panel.h"
#include "platform/display/display.h"
#include "widgets/labelbutton.h"

namespace saltlab {

struct IonPage {
  ContainerPtr blackboard;  // the confirmation page shows it again
  ContainerPtr nextbuttonfour;
  // The third dropper; the confirmation page reuses the field.
  ContainerPtr dropperthree;
  // The page's buttons, released in one call by the next page.
  PanelContents ionparts;
};

}  // namespace saltlab
