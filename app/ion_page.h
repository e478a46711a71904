// What the ion page shows: the board, the captions and the twelve ion
// buttons, the next button and the open ion panel. Built by
// `onnextbuttonthree` (app/ions.cpp); the panels are rows (app/ion_panels.cpp).
#pragma once

#include <memory>

#include "app/panel.h"
#include "app/reagent_drop.h"
#include "effects/rect.h"
#include "effects/ripple.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/surface/filter.h"
#include "widgets/labelbutton.h"
#include "widgets/whiteppt.h"

namespace saltlab {

struct IonPage {
  ContainerPtr blackboard;  // the confirmation page shows it again
  std::shared_ptr<videobutton> cation, anion;  // column captions
  std::shared_ptr<videobutton> mag, cal, alu, zin, iron22, iron3, lead, cup;
  std::shared_ptr<videobutton> sulphateion, chlorideion, nitrateion, carbonateion;
  ContainerPtr nextbuttonfour;
  // The page's buttons, released in one call by the next page.
  PanelContents ionparts;
  // What the open ion panel made.
  PanelContents ionpanelparts;

  // The slots of the open panel, left to right (every panel reuses these).
  ContainerPtr dropperone, droppertwo;
  ContainerPtr dropperthree;  // the confirmation page reuses the field
  std::shared_ptr<rect> waterdropone, waterdroptwo, waterdropthree;
  ContainerPtr beakerone, beakertwo, beakerthree;
  std::shared_ptr<Ripple> waterdropping, waterdroppingtwo, waterdroppingthree;
  std::shared_ptr<whiteppt> whitesolid, whitesolidone, whitesolidtwo;
  // Each slot's falling drop (its motion carries the panel's handler name).
  std::shared_ptr<ReagentDrop> dropfallone, dropfalltwo, dropfallthree;
  // The picture the liquids are drawn from; never shown itself.
  ContainerPtr waterorignal;
  FilterPtr waterfilter;

  // Equation artwork of the panels, hidden until a dropper or a landing shows it.
  ContainerPtr mgco, mgion, caion, alion, alionc, zeq, zcq, znamine, ironiieqn, ironoxidationeqn, Ironiiieqn,
      pbeqn, pbcq, cueqn, coppercarbonateeqn, coppera, leadsulphat, bariumsulphate, lcppt, ppt;
  // The brown surfaces of the iron(II) panel.
  ContainerPtr brownppt, brownppt2;

  // Timed changes, created at each opening and started by a landing.
  std::unique_ptr<Timer> caliciumtimer, aluminiumtimer, zinctimerone, zinctimertwo, irontimerone,
      irontimerammonia, ironthreetimer, ironthreetimerpart, leadiitimer, coppertimerone;
  // The tints, each made afresh when it is applied.
  ColorTransform ironcolortransform, ironcolorammonia, ironthreecolortransform, ironthreecolortransformtwo,
      coppercolorchangeone, coppercolorchange, coppercolorchangetwo;
};

}  // namespace saltlab
