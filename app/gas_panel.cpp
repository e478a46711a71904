// The gas test panel, one mechanism for all seven gases: a tube of water with
// the gas rising from it, red and blue litmus strips to drag into the gas, a
// nose to bring to it, an eye that tells its colour and a confirmatory test.
// What a gas shows and writes comes from its row (app/gas_tests.cpp).
#include <algorithm>
#include <cmath>

#include "app/gas_tests.h"
#include "app/stage_helpers.h"
#include "assets/artwork.h"
#include "platform/surface/drop_shadow_filter.h"
#include "platform/surface/noise.h"

namespace saltlab {

namespace {

using A = mobileapp;

constexpr Point kTubeAt{234, 200};
constexpr double kTubeScale = 2;
constexpr Point kLiquidAt{243, 230};
constexpr Point kPlumeAt{220, 100};
constexpr double kStripScale = 0.5;
constexpr double kFrameTop = 35;  // the inner edge of the page's frame: the gas rises no higher
constexpr Point kEyeAt{424, 267};
constexpr Point kNoseAt{164.3, 54.2};

// Where the observations stand while a panel is open: the strips' above the
// gas buttons' column, the others by the button of their test.
constexpr Point kStripTextAt{75, 36};
constexpr Point kConfirmAt{384, 86};
constexpr Point kSmellTextAt{400, 184};
constexpr Point kColourTextAt{400, 311};

// The liquid's shake: drifting two-octave turbulence, the same every opening.
constexpr double kWaterShakeX = 10, kWaterShakeY = 60;

// Chlorine's bleaching: ten seconds after a drop the strip is white.
constexpr double kBleachDelay = 1000;
constexpr int kBleachRepeats = 10;
constexpr uint32_t kBleached = 0xFFFFFF;

struct Strip {
  std::shared_ptr<litmus> mobileapp::*field;
  uint32_t colour;
  Point at;
  DragNames names;
  const char* accessibleName;
  StripResult GasTest::*result;
  const char* bleachEnd;  // the bleaching timer's completion, by name
};

const Strip kStrips[] = {
    {.field = &A::redlitmuspapergas, .colour = litmus::red, .at = {46, 331},
     .names = {.press = "onredlitmuspapergasdrag", .release = "onredlitmuspapergasdrop"},
     .accessibleName = "red litmus paper", .result = &GasTest::red, .bleachEnd = "redlitmustimerend"},
    {.field = &A::bluelitmuspapergas, .colour = litmus::blue, .at = {134, 331},
     .names = {.press = "onbluelitmuspapergasdrag", .release = "onbluelitmuspapergasdrop"},
     .accessibleName = "blue litmus paper", .result = &GasTest::blue, .bleachEnd = "bluelitmustimerend"},
};

// A soft shadow under each strip, so that a bleached (white) strip still
// reads against the glass and the pale bench.
FilterPtr paperShadow() {
  return std::make_shared<DropShadowFilter>(DropShadow{
      .distance = 2, .angle = 90, .colour = 0x223344, .alpha = 0.75, .blurX = 5, .blurY = 5, .strength = 2.5});
}

struct TestButton {
  std::shared_ptr<videobutton> mobileapp::*field;
  const char* caption;
  double y;
  const char* handler;
  void (*toggle)(mobileapp&, const GasTest&);
};

constexpr double kTestButtonX = 424;

// What the pupil picks up is lifted above everything, so that the release
// that puts it down is its own and tests it, wherever it lands.
PointerHandler liftOnPress(mobileapp& app, DisplayObject& o) {
  return [&app, &o](const PointerEvent&) { app.addChild(o.shared_from_this()); };
}

// A picture of the panel, shown at `at` on top of everything.
void showArtwork(mobileapp& app, ContainerPtr& field, const char* symbol, Point at, const std::string& name) {
  field = artwork(symbol);
  field->setPosition(at.x, at.y);
  field->setAccessibleName(name);
  app.addChild(field);
}

// Second-level toggles inside an open panel, each by its own flag.
void toggleTest(mobileapp& app, bool& flag, const std::function<void()>& on, const std::function<void()>& off) {
  app.togglePanel(flag, std::span<DisplayObject* const>{}, on, off);
}

void toggleConfirmation(mobileapp& app, const GasTest& row) {
  toggleTest(
      app, app.back, [&app, &row] { writeText(app.confirm, row.confirmatory, kConfirmAt); },
      [&app] { writeText(app.confirm, ""); });
}

// Where the keyboard can take the nose or a strip: into the gas.
DropPlaces inTheGas(mobileapp& app) {
  return [&app] {
    std::vector<DropPlace> out;
    if (app.generalgas) addPlace(out, app.generalgas, "in the " + app.generalgas->accessibleName());
    return out;
  };
}

void toggleSmell(mobileapp& app, const GasTest& row) {
  toggleTest(
      app, app.noseshow,
      [&app, &row] {
        showArtwork(app, app.nosep, "nose", kNoseAt, "nose: waft the gas towards your nose; never sniff it from the tube");
        dragAndDrop(*app.nosep, {.press = "onnosepdrag", .release = "onnosepdrop"}, liftOnPress(app, *app.nosep),
                    [&app, &row](const PointerEvent&) {
                      if (app.nosep && app.generalgas && app.nosep->overlaps(*app.generalgas))
                        writeText(app.*row.smellField, row.smell, kSmellTextAt);
                    },
                    inTheGas(app));
      },
      [&app, &row] {
        release(app.nosep);
        writeText(app.*row.smellField, "");
      });
}

void toggleColour(mobileapp& app, const GasTest& row) {
  toggleTest(
      app, app.buttonshow,
      [&app, &row] {
        showArtwork(app, app.eyetestgas, "smellingeye", kEyeAt, "eye: the colour of the gas");
        app.eyetestgas->setHandCursor(true);
        app.eyetestgas->on(PointerEventType::Click, "oneyetestgas",
                           [&app, &row](const PointerEvent&) { writeText(app.colortext, row.colour, kColourTextAt); });
      },
      [&app] {
        release(app.eyetestgas);
        writeText(app.colortext, "");
      });
}

// Top to bottom, right of the gas.
const TestButton kTestButtons[] = {
    {.field = &A::confirmatorytest, .caption = "Confirmatory Test", .y = 62, .handler = "onconfirmatorytest",
     .toggle = toggleConfirmation},
    {.field = &A::smelltest, .caption = "smell for the gas", .y = 160, .handler = "onsmelltest",
     .toggle = toggleSmell},
    {.field = &A::eyecolor, .caption = "Color of Gas", .y = 243, .handler = "oneyecolor", .toggle = toggleColour},
};

// A new bleaching timer for the strip; one started earlier runs on.
void startBleaching(mobileapp& app, const Strip& s, std::unique_ptr<Timer> mobileapp::*field) {
  auto& timer = app.*field;
  if (timer) app.bleachingtimers.push_back(std::move(timer));
  std::erase_if(app.bleachingtimers, [](const std::unique_ptr<Timer>& t) { return !t->running(); });
  timer = std::make_unique<Timer>(app.clock(), kBleachDelay, kBleachRepeats);
  timer->onComplete(s.bleachEnd, [&app, &s] {
    if (auto& strip = app.*s.field) strip->turn(kBleached);
  });
  timer->start();
}

void dropStrip(mobileapp& app, const Strip& s, const GasTest& row) {
  const auto& strip = app.*s.field;
  if (!strip || !app.generalgas || !strip->overlaps(*app.generalgas)) return;
  const StripResult& r = row.*s.result;
  writeText(app.*r.field, r.text, kStripTextAt);
  // Bleaching cannot be undone: a white strip stays white.
  if (r.bleach && strip->colorTransform() == ColorTransform::tint(kBleached)) return;
  if (r.tint) strip->turn(*r.tint);
  if (r.bleach) startBleaching(app, s, r.bleach);
}

// Mid grey (no shift) wherever the liquid is not drawn, clear where it is:
// laid over the noise, it keeps the shaken liquid inside its own outline.
SurfacePtr stillOutside(const DisplayObject& liquid, int w, int h) {
  BitmapSurface drawn(w, h, true, 0);
  drawn.draw(liquid);
  auto still = std::make_shared<BitmapSurface>(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      still->setPixel32(x, y, ((0xFFu - (drawn.getPixel32(x, y) >> 24)) << 24) | 0x808080u);
  return still;
}

void openGasPanel(mobileapp& app, const GasTest& row) {
  auto& parts = app.gaspanelparts;
  // Released in this order when the panel closes (timers and motions first).
  parts.keep(app.watereffect);
  parts.keep(app.bluelitmustimer);
  parts.keep(app.redlitmustimer);
  for (const auto& b : kTestButtons) parts.keep(app.*b.field);
  parts.keep(app.generalgas);
  for (const auto& s : kStrips) parts.keep(app.*s.field);
  parts.keep(app.oxygenbeaker);
  parts.keep(app.waterdisplacement);
  parts.keep(app.waterbitmapdata);
  parts.keep(app.waterstill);
  parts.keep(app.waterclipping);
  parts.keep(app.nosep);
  parts.keep(app.eyetestgas);
  parts.then([&app] {
    app.bleachingtimers.clear();
    for (auto* f : {&app.reporttext, &app.sendtext, &app.colortext, &app.confirm}) writeText(*f, "");
    app.noseshow = app.buttonshow = app.back = true;
  });

  showArtwork(app, app.oxygenbeaker, "testtube", kTubeAt, std::string("test tube of ") + row.gas);
  app.oxygenbeaker->setScale(kTubeScale);

  app.offset = {Point{0, 0}, Point{0, 0}};
  app.waterclipping = artwork("whitewater");
  app.waterclipping->setPosition(kLiquidAt.x, kLiquidAt.y);
  app.waterclipping->setBlendMode(BlendMode::Multiply);
  app.addChild(app.waterclipping);
  Rect liquid = app.waterclipping->bounds(app.waterclipping.get());
  const int w = std::max(1, static_cast<int>(std::ceil(liquid.width)));
  const int h = std::max(1, static_cast<int>(std::ceil(liquid.height)));
  app.waterbitmapdata = std::make_shared<BitmapSurface>(w, h);
  app.waterstill = stillOutside(*app.waterclipping, w, h);
  app.waterdisplacement = std::make_shared<DisplacementFilter>(app.waterbitmapdata, Point{0, 0}, Channel::Red,
                                                               Channel::Green, kWaterShakeX, kWaterShakeY);
  app.watereffect = std::make_unique<FrameHandler>(app.clock(), [&app] { app.onwatereffect(); });
  app.watereffect->start();

  app.generalgas = make<gas>(app.clock(), row.plume);
  app.generalgas->setPosition(kPlumeAt.x, kPlumeAt.y);
  if (row.plumeBlend) app.generalgas->setBlendMode(*row.plumeBlend);
  app.generalgas->setCeiling(kFrameTop);
  app.generalgas->setAccessibleName(std::string(row.gas) + " gas");
  app.addChild(app.generalgas);

  for (const auto& s : kStrips) {
    auto& strip = app.*s.field;
    strip = make<litmus>(s.colour, 0);
    strip->setPosition(s.at.x, s.at.y);
    strip->setScale(kStripScale);
    strip->setFilters({paperShadow()});
    strip->setAccessibleName(s.accessibleName);
    app.addChild(strip);
    dragAndDrop(*strip, s.names, liftOnPress(app, *strip),
                [&app, &s, &row](const PointerEvent&) { dropStrip(app, s, row); }, inTheGas(app));
  }

  for (const auto& b : kTestButtons)
    app.*b.field = app.addButton(b.caption, kTestButtonX, b.y, b.handler,
                                 [&app, &row, toggle = b.toggle] { toggle(app, row); });
}

}  // namespace

void toggleGasPanel(mobileapp& app, const GasTest& row) {
  app.toggleTopicPanel(
      app.showing, app.gasButtons(), (app.*row.button).get(), app.nextbuttonthree.get(),
      [&app, &row] { openGasPanel(app, row); }, [&app] { app.gaspanelparts.releaseAll(); });
  app.instruct(app.gasparts, app.showing ? kGasPageLine : kGasPanelLine);
}

void mobileapp::onwatereffect() {
  if (!waterbitmapdata || !waterclipping) return;
  offset[0].x += 10;
  offset[1].y += 5;
  perlinNoise(*waterbitmapdata, {.baseX = 45,
                                 .baseY = 9,
                                 .octaves = 2,
                                 .seed = 50,
                                 .stitch = true,
                                 .fractal = false,
                                 .channels = NoiseRed | NoiseGreen | NoiseBlue,
                                 .greyscale = true,
                                 .offsets = offset});
  if (waterstill) waterbitmapdata->copyPixels(*waterstill, waterstill->rect(), 0, 0, true);
  waterclipping->setFilters({waterdisplacement});
}

}  // namespace saltlab
