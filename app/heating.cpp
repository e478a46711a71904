// The heating page: the backdrop and frame that every later page keeps, the
// four sample-group buttons, the next button and the observation fields.
#include "app/heating_rows.h"
#include "app/mobileapp.h"
#include "platform/random.h"
#include "platform/toolkit.h"

namespace saltlab {

namespace {

// The group buttons down the left edge, in stacking order.
struct GroupButton {
  std::shared_ptr<videobutton> mobileapp::*field;
  const char* caption;
  Point at;
  // holdGroupButton and freeGroupButton take this click off and put it back by the group row's
  // `listener` name, so the two names must agree.
  const char* handler;
  void (mobileapp::*toggle)();
};

const GroupButton kGroupButtons[] = {
    {.field = &mobileapp::carbonatef, .caption = "carbonate salt samples", .at = {28, 47},
     .handler = "oncarbonatef", .toggle = &mobileapp::oncarbonatef},
    {.field = &mobileapp::nitratef, .caption = "Nitrate salt samples", .at = {28, 87}, .handler = "onitratef",
     .toggle = &mobileapp::onitratef},
    {.field = &mobileapp::sulphatef, .caption = "Sulphate salt samples", .at = {28, 126},
     .handler = "onsulphatef", .toggle = &mobileapp::onsulphatef},
    {.field = &mobileapp::chloridef, .caption = "chloride salt samples", .at = {31, 163},
     .handler = "onchloridef", .toggle = &mobileapp::onchloridef},
};

}  // namespace

void mobileapp::ongobutton() {
  if (onlineclassroom) onlineclassroom->setPosition(140, 375);

  introparts.releaseAll();
  cout->setText("");
  cin->setText("");
  reclaimMemory();

  // Backdrop and frame are not given to `heatingparts`, so they remain when ongobuttontwo releases
  // this page's buttons.
  boundtwo = make<Container>();
  boundtwo->name = "boundtwo";
  GradientFill fill{.type = GradientType::Linear,
                    .colors = {randomBelow(0x1000000), randomBelow(0x1000000), 0xFFCCFF},
                    .alphas = {1, 1, 1},
                    .ratios = {128, 120, 255},
                    .matrix = gradientBox(100, 200, 0, -29, 31)};
  boundtwo->graphics().beginGradientFill(fill);
  boundtwo->graphics().drawRect(-29, 31, 600, 340);
  boundtwo->graphics().endFill();
  addChild(boundtwo);

  linetwo = make<Container>();
  linetwo->name = "linetwo";
  // The stroke is centred on the rectangle: 10 thick on a top edge at y 30, it covers 25 to 35.
  // That 35 is the kFrameTop at which both gas ceilings are set, so change them together.
  linetwo->graphics().lineStyle(10, randomBelow(0x1000000));
  linetwo->graphics().drawRect(-35.75, 30, 600, 340);
  addChild(linetwo);
  // Must follow both addChild calls, which put the new shapes on top of what was there.
  raiseTopEdge();

  setTitle("sample heating of same salts");

  for (const auto& g : kGroupButtons)
    heatingparts.keep(this->*g.field) =
        addButton(g.caption, g.at.x, g.at.y, g.handler, [this, toggle = g.toggle] { (this->*toggle)(); });

  heatingparts.keep(gobuttontwo) = makeNextButton(250, 322, [this] { ongobuttontwo(); });

  // These four also stay outside `heatingparts`, because the gas panel writes to them too;
  // writeText passes a position along with each observation.
  reporttext = addSharedField(lessonFormat(), 219.55, 318.45);
  sendtext = addSharedField(lessonFormat(), 220, 53);
  colortext = addSharedField(lessonFormat(), 0, 0);
  confirm = addSharedField(lessonFormat(), 0, 0);

  setBackgroundColor(0xFFFFFF);
  instruct(heatingparts, heating::kPageLine);
}

// Listed by hand, apart from kGroupButtons: a button added there must be added here too, or
// toggleTopicPanel is not told of it. The pointers do not own the buttons.
std::vector<DisplayObject*> mobileapp::groupButtons() {
  return {carbonatef.get(), nitratef.get(), sulphatef.get(), chloridef.get()};
}

}  // namespace saltlab
