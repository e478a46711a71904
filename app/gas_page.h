// What the gas page shows: the seven gas buttons, the next button and the
// open gas test panel. Built by `ongobuttontwo` (app/gases.cpp); the panel is
// app/gas_panel.cpp, the seven gases' settings app/gas_tests.cpp.
#pragma once

#include <memory>
#include <vector>

#include "app/panel.h"
#include "effects/gas.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/surface/displacement_filter.h"
#include "widgets/labelbutton.h"
#include "widgets/litmus.h"

namespace saltlab {

struct GasPage {
  std::shared_ptr<videobutton> oxtext, carbondioxidetext, ammoniatext, chlorinetext, hydrogenchloridetext,
      sulphurdioxidetext, nitrogendioxidegastext;
  ContainerPtr nextbuttonthree;
  // The page's buttons, released in one call by the next page.
  PanelContents gasparts;

  // ---- the open gas test panel (one set, shared by the seven gases) ----
  PanelContents gaspanelparts;
  ContainerPtr oxygenbeaker;                    // the tube
  ContainerPtr waterclipping;                   // the liquid in it, shaken by the noise
  SurfacePtr waterbitmapdata;                   // that noise, never shown itself
  SurfacePtr waterstill;                        // flat grey where the liquid is not, laid over the noise
  std::shared_ptr<DisplacementFilter> waterdisplacement;
  std::vector<Point> offset{Point{}, Point{}};  // the two noise octaves' offsets
  std::unique_ptr<FrameHandler> watereffect;    // runs `onwatereffect` every frame
  std::shared_ptr<gas> generalgas;              // the plume every test is made against
  std::shared_ptr<litmus> redlitmuspapergas, bluelitmuspapergas;
  std::shared_ptr<videobutton> confirmatorytest, smelltest, eyecolor;
  ContainerPtr eyetestgas;  // while the colour test is on
  ContainerPtr nosep;       // while the smell test is on
  // Chlorine bleaches both strips: each drop starts a timer whose completion
  // whitens the strip. The latest one per strip is in the field, earlier ones
  // that still run in `bleachingtimers`.
  std::unique_ptr<Timer> bluelitmustimer, redlitmustimer;
  std::vector<std::unique_ptr<Timer>> bleachingtimers;
};

}  // namespace saltlab
