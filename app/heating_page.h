// What the heating page shows: the backdrop and frame that every later page
// keeps, the four group buttons and the next button, and the apparatus,
// salts, equations, litmus strips, plumes and timers that the open sample
// group makes. Built by `ongobutton` (app/heating.cpp); the groups are rows
// (app/heating_rows.cpp) read by one mechanism (app/heating_groups.cpp).
#pragma once

#include <memory>

#include "app/panel.h"
#include "effects/gas.h"
#include "effects/superfire.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "widgets/labelbutton.h"
#include "widgets/litmus.h"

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
  ContainerPtr candle;                     // the burner
  std::shared_ptr<superfire> candlefired;  // the flame every tube is tested against
  ContainerPtr testone, testtwo, testthree, testfour;

  // Litmus strips: the carbonate, nitrate and sulphate groups share the
  // second and third pairs' fields.
  std::shared_ptr<litmus> redpaper1, bluepaper1, redpaper2, bluepaper2;

  // Carbonates.
  ContainerPtr picture, coppercarbonatesalt, ammoniumcarbonatesalt;
  ContainerPtr znq, cmq, amq;
  std::shared_ptr<litmus> redpaper, bluepaper;
  std::shared_ptr<gas> gasone, carbongas, ammoniumgas;
  std::unique_ptr<Timer> timer, timercarbon, ammotimer;

  // Nitrates.
  ContainerPtr coppernitratesalt, leadnitrate, zincnitrate;
  ContainerPtr ccn, lcn, zcn;
  std::shared_ptr<litmus> redpapertwo, bluepapertwo;
  std::shared_ptr<gas> nitrogengas, leadgas, zincgas;
  std::unique_ptr<Timer> cunotimer, leadtimer, zinctimer;

  // Sulphates.
  ContainerPtr coppersulphate, zincsulphate, ironiisulphate, ammoniumsulphate;
  ContainerPtr cs, zs, irons, am;
  std::shared_ptr<litmus> redpaperthree, bluepaperthree, redpaper3, bluepaper3;
  // Copper(II) sulphate's plume; the confirmation page's carbonate test reuses the field.
  std::shared_ptr<gas> coppergas;
  std::shared_ptr<gas> zincsulphategas, ironiisulphategas, ammoniumsulphategas;
  std::unique_ptr<Timer> coppersulphatetimer, zincsulphatetimer, ironiisulphatetimer, ammoniumsulphatetimer;

  // Chloride.
  ContainerPtr ammoniumchloride;
  std::shared_ptr<litmus> redpaperfour, bluepaperfour;
  std::shared_ptr<gas> ammoniumchloridegas;
  std::unique_ptr<Timer> ammoniumchloridetimer;
};

}  // namespace saltlab
