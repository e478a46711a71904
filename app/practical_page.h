// What the practical test shows: the test buttons, the unknown salt, the
// observation table, the conclusion and the open test panel. Built by
// `onnextpracticalbutton` (app/practical.cpp); the unknowns and what each
// test shows of them are rows (app/practical_rows.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/panel.h"
#include "app/practical_rows.h"
#include "app/reagent_drop.h"
#include "effects/gas.h"
#include "effects/rect.h"
#include "effects/ripple.h"
#include "effects/superfire.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/text/text.h"
#include "widgets/labelbutton.h"
#include "widgets/litmus.h"
#include "widgets/whiteppt.h"

namespace saltlab {

struct PracticalPage {
  // The page's buttons: eight tests, the table and the conclusion.
  std::shared_ptr<videobutton> watertest, heattest, hydroxidetest, ammoniatest, silvertest, bariumtest,
      brownringtest, limewatertest, observationtable, conclusion;
  TextFieldPtr unknownlabel;  // "salt K"
  // The page's buttons and label, and what the open panel made.
  PanelContents practicalparts, practicalpanelparts;

  // The unknown: drawn when the page opens and at "another salt".
  practical::Salt unknown{};
  char unknownletter = 'A';
  bool unknowndissolved = false;  // brought into solution for the solution tests
  // The observation table, one row per test made, in the order made.
  struct TableRow {
    practical::Test test;
    std::string observation;
  };
  std::vector<TableRow> observations;

  // A test panel: the action buttons and the apparatus.
  std::vector<std::shared_ptr<videobutton>> testactions;
  std::shared_ptr<videobutton> dissolvebutton;
  ContainerPtr testdropper, testbeaker, brownring, sampletube, samplesolid, samplestand;
  std::shared_ptr<rect> testdrop;
  ContainerPtr testwater;  // the picture the liquid is drawn from; never shown itself
  std::shared_ptr<Ripple> testliquid;
  ContainerPtr testcolour;  // a coloured solution's colour, laid over the liquid
  // The limewater the gas is led into, and its liquid (clear, then milky).
  ContainerPtr unknownlimewatertube, unknownlimewater;
  std::shared_ptr<whiteppt> testprecipitate;
  std::shared_ptr<ReagentDrop> testfall;
  std::shared_ptr<gas> testbubbles, samplegas;
  std::shared_ptr<superfire> sampleflame;
  std::shared_ptr<litmus> redstrip, bluestrip;
  std::unique_ptr<Timer> sampletimer;
  // The observation table's text.
  TextFieldPtr tabletext;
  // The conclusion: the two lists, the check and another salt, the answer.
  std::vector<std::shared_ptr<videobutton>> cationchoices, anionchoices;
  std::shared_ptr<videobutton> checkanswer, anothersalt;
  TextFieldPtr verdict;
  std::optional<practical::Cation> chosencation;
  std::optional<practical::Anion> chosenanion;
};

}  // namespace saltlab
