// What the introduction page shows: its furniture, the five topic buttons and
// what each topic makes while it is open. Built by `init` (app/intro.cpp);
// the topics are app/intro_topics.cpp, explorer.cpp, shooter.cpp, heatdrop.cpp.
#pragma once

#include <memory>

#include "app/panel.h"
#include "effects/ripple.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/surface/filter.h"
#include "widgets/labelbutton.h"

namespace saltlab {

struct IntroPage {
  ContainerPtr bound;     // page background
  ContainerPtr line;      // the white board
  ContainerPtr gobutton;  // next button, hidden until the first topic closes
  std::shared_ptr<videobutton> qual, types, identification, swater, effect;
  // The page's furniture above, released in one call by the next page.
  PanelContents introparts;
  // What the open topic made, and what the open colour panel made.
  PanelContents topicparts, colourparts;

  // "Qualitative": its worked example.
  ContainerPtr example;

  // Coloured solutions explorer.
  std::shared_ptr<chembutton> chembuttonone, chembuttontwo, chembuttonthree, chembuttonfour, chembuttonfive,
      chembuttonsix;
  ContainerPtr blackbox, tube;
  ContainerPtr tuberim;  // the tube's outline, drawn again above the white liquid's glow
  std::shared_ptr<Ripple> htwoo;                  // the rippling liquid
  ContainerPtr white, greencolor, bluecolor, ht;  // liquid pictures, never shown themselves
  FilterPtr waterdropfilter;
  ContainerPtr mg, nh, ca, ba, al, pb, copperc, coppercl, iron2, coppermetal, bariumc, leadc, leadi, leado, fe3,
      ion3, ion2, copperm, blackholder;

  // Solubility shooter.
  ContainerPtr man, go, ballcl, ballso4, ballco, metalball, ballmetal, stone;
  bool fire = false;  // a shot is in flight
  std::unique_ptr<FrameHandler> manmotion;

  // Heat-drop quiz.
  ContainerPtr carsalt, nitsalt, chlosalt, sulsalt, fireball;
  double vx = 7;  // fall speed per frame; carried from fall to fall, never reset
  std::unique_ptr<FrameHandler> fallmotion;
};

}  // namespace saltlab
