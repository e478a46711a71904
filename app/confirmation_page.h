// What the confirmation page shows: the four test buttons, the next button
// and the open test panel. Built by `onnextbuttonfour` (app/confirmation.cpp);
// the panels are rows (app/confirmation_panels.cpp).
#pragma once

#include <memory>

#include "app/panel.h"
#include "app/reagent_drop.h"
#include "effects/rect.h"
#include "effects/ripple.h"
#include "effects/superfire.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "widgets/labelbutton.h"
#include "widgets/whiteppt.h"

namespace saltlab {

struct ConfirmationPage {
  std::shared_ptr<videobutton> chlorideionone, sulphateionone, nitrateionone, carbonateionone;
  ContainerPtr nextvideobutton;
  // The page's buttons, released in one call by the next page.
  PanelContents confirmparts;
  // What the open test panel made.
  PanelContents confirmpanelparts;

  // One set of fields serves the four panels (the third dropper is the ion
  // page's `dropperthree`, the carbonate test's plume the heating page's `coppergas`).
  ContainerPtr droppertestone, droppertesttwo;
  std::shared_ptr<rect> leadnosone, leadnos, dilnitric, sulphuricaciddrop;
  ContainerPtr sulphatetube, chlorinetube;
  // The picture the liquids are drawn from (a tube's colourless solution); never shown itself.
  ContainerPtr watertile;
  std::shared_ptr<Ripple> sulphatewater, chloridewater;
  // The left and right tube groups (the carbonate test's gas group is the left one's field).
  ContainerPtr holdernitratesoln, holderonesolution;
  ContainerPtr fireholder, fireburner;  // the burner group, dragged as one
  std::shared_ptr<superfire> sp;
  std::shared_ptr<whiteppt> leadchlorideone, leadchloride, leadsulphateppt, leadsulphateppt2;
  // Pictures of the results: the equation of a precipitate, the brown ring,
  // the carbonate's reaction with the acid.
  ContainerPtr sliverchloride, bariumsulphateppt, brownringforming, acidreaction;
  // The chloride test's second card: lead(II) chloride, for the heated tube.
  ContainerPtr leadchloridecard;
  // The carbonate test's limewater: its tube and liquid, the delivery tube
  // the gas takes to it, the bubbles while the gas flows and the milkiness.
  ContainerPtr limewatertube, deliverytube, limewaterbubbles, limewatermilk;
  std::shared_ptr<Ripple> limewater;
  // Behind each tube's liquid, inside its glass: what lies further back (the
  // burner's flame) does not show through the solution.
  ContainerPtr leftliquidback, rightliquidback;
  // The nitrate test's solution once the tube is tilted: level, as a liquid lies.
  ContainerPtr levelliquid;

  // The falls of the first, second and third dropper's drops (each named
  // after the panel's motion handler).
  std::shared_ptr<ReagentDrop> firstfall, secondfall, thirdfall;
  // The one-step move of a tube group after the first landing: the shift
  // under the acid dropper, or the nitrate tube carried right and tilted.
  std::unique_ptr<FrameHandler> groupmove;
  // The chloride panel's right precipitate dissolving while it is heated.
  std::unique_ptr<FrameHandler> makeleadchlorideappear;
  // How long the carbonate test gives off its gas.
  std::unique_ptr<Timer> dragtimer;
};

}  // namespace saltlab
