// The ion page: twelve ion buttons, each opening a panel of beakers with a
// reagent dropper over each. One mechanism reads the rows of
// app/ion_panels.cpp: a click lets the slot's drop fall, its landing runs the
// slot's arrival steps, and the slot's timer plays out what an excess of the
// reagent brings about.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "app/ion_panels.h"
#include "app/mobileapp.h"
#include "app/stage_helpers.h"
#include "assets/artwork.h"
#include "platform/surface/drop_shadow_filter.h"
#include "platform/toolkit.h"

namespace saltlab {

using namespace ions;

namespace {

// The cation column stands as far left as the heating page's buttons, so
// that the widest captions end short of the first dropper and its drop.
constexpr double kCationX = 28, kAnionX = 342;
constexpr double kCaptionY = 36, kFirstButtonY = 58, kButtonStep = 22;
constexpr Rect kBoard{91, 123, 300, 220};
constexpr Point kNextAt{361.5, 322};
constexpr double kTimerDelay = 1000;
constexpr double kFade = 0.2, kShrink = 0.2, kGrowth = 0.1;
constexpr const char* kIonPageLine = "Click an ion to test its solution";
constexpr const char* kIonPanelLine = "Click a dropper to add a few drops";
// A very slight precipitate: one dot in eight, half seen through.
constexpr double kSlightAlpha = 0.5;
constexpr size_t kSlightEvery = 8;

const SlotLayout& layoutOf(const IonSlot& s) { return slotLayout()[static_cast<size_t>(s.slot - 1)]; }

const IonPanel& panelOf(const IonSlot& s) {
  for (const auto& p : ionPanels())
    if (p.button == s.panel) return p;
  return ionPanels().front();
}

std::vector<const IonSlot*> slotsOf(const IonPanel& p) {
  std::vector<const IonSlot*> out;
  for (const auto& s : ionSlots())
    if (s.panel == p.button) out.push_back(&s);
  return out;
}

// A white glow along the top of the liquid; only the glow is drawn.
DropShadow waterfilterLook() {
  return {.distance = -6, .angle = 90, .colour = 0xFFFFFF, .alpha = 1, .blurX = 4, .blurY = 4, .strength = 8,
          .quality = 3, .inner = true, .knockout = true};
}

// A text right of the board, on a white ground so that it reads where it
// crosses the page's frame.
void writeBeside(const TextFieldPtr& field, const char* text, Point at) {
  if (!field || !text) return;
  writeText(field, text, at);
  field->setBackgroundColor(0xFFFFFF);
  field->setBackground(true);
}

// What a dropper is called aloud: its row's name, or for one the page
// leaves unlabelled its reagent once the label shows, else its place.
constexpr std::string_view kUnlabelled = "unlabelled dropper";
std::string dropperName(const IonSlot& s, size_t count, bool labelShown) {
  if (s.dropper != kUnlabelled) return s.dropper;
  if (labelShown && s.reagent) {
    std::string_view r = s.reagent;
    if (r.starts_with("contains ")) r.remove_prefix(9);
    return std::string(r) + " dropper";
  }
  return "dropper " + std::to_string(s.slot) + " of " + std::to_string(count);
}

// What the panel's tubes hold, from its button's caption ("Zinc ions").
std::string tubeName(std::string_view caption) {
  std::string ion(caption);
  if (!ion.empty()) ion[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(ion[0])));
  if (ion.ends_with(" ion")) ion += 's';
  else if (!ion.ends_with(" ions")) ion += " ions";
  return "test tube of " + ion;
}

void clearBeside(const TextFieldPtr& field) {
  if (!field) return;
  writeText(field, "");
  field->setBackground(false);
}

void tintWith(mobileapp& app, ColorTransform IonPage::*field, uint32_t colour, DisplayObject* o) {
  app.*field = ColorTransform::tint(colour);
  if (o) o->setColorTransform(app.*field);
}

void fade(DisplayObject& o) {
  double a = o.alpha() - kFade;
  o.setAlpha(a < 1e-9 ? 0 : a);
}

void runSteps(mobileapp& app, const IonSlot& s, const std::vector<Step>& steps) {
  const SlotLayout& at = layoutOf(s);
  whiteppt* ppt = (app.*at.precipitate).get();
  Ripple* liquid = (app.*at.liquid).get();
  Timer* timer = s.timer ? (app.*s.timer->timer).get() : nullptr;
  for (const Step& step : steps) {
    switch (step.act) {
      case Act::ShowPrecipitate: if (ppt) ppt->setVisible(true); break;
      case Act::HidePrecipitate: if (ppt) ppt->setVisible(false); break;
      case Act::TintLiquid: tintWith(app, step.tint, step.colour, liquid); break;
      case Act::TintPrecipitate: tintWith(app, step.tint, step.colour, ppt); break;
      case Act::GrowPrecipitate: if (ppt) growBy(*ppt, kGrowth, kGrowth); break;
      case Act::SlightPrecipitate:
        if (ppt) {
          ppt->setAlpha(kSlightAlpha);
          for (size_t i = 0; i < ppt->basket.size(); ++i) ppt->basket[i]->setVisible(i % kSlightEvery == 0);
        }
        break;
      case Act::Show:
      case Act::Hide:
        if (auto& o = app.*step.object) o->setVisible(step.act == Act::Show);
        break;
      case Act::StartTimer: if (timer) timer->start(); break;
      case Act::StopTimer: if (timer) timer->stop(); break;
      case Act::Observe: writeBeside(app.confirm, s.observation, kObservationAt); break;
    }
  }
}

void timerTick(mobileapp& app, const IonSlot& s) {
  const TimedChange& t = *s.timer;
  const SlotLayout& at = layoutOf(s);
  whiteppt* ppt = (app.*at.precipitate).get();
  if (!ppt) return;
  switch (t.kind) {
    case TickKind::DelayedAppearance: break;
    case TickKind::Fading: fade(*ppt); break;
    case TickKind::ShrinkingFading:
      growBy(*ppt, -kShrink, -kShrink);
      fade(*ppt);
      break;
    case TickKind::Tinting:
      tintWith(app, t.tint, t.colour, (app.*at.liquid).get());
      tintWith(app, t.tint, t.colour, ppt);
      break;
  }
}

void timerComplete(mobileapp& app, const IonSlot& s) {
  const TimedChange& t = *s.timer;
  runSteps(app, s, t.completion);
  Timer* timer = (app.*t.timer).get();
  if (!timer) return;
  if (t.keeps != Keeps::Both) timer->removeTick(t.tick);
  if (t.keeps == Keeps::Neither) timer->removeComplete(t.complete);
}

void clickDropper(mobileapp& app, const IonSlot& s) {
  if (auto& fall = app.*layoutOf(s).fall) fall->fall();
  if (s.reagent) writeBeside(app.reporttext, s.reagent, panelOf(s).reagentAt);
  if (auto& dropper = app.*layoutOf(s).dropper; dropper && s.dropper == kUnlabelled)
    dropper->setAccessibleName(dropperName(s, 0, true));
  for (auto f : s.shows)
    if (auto& o = app.*f) o->setVisible(true);
  for (auto f : s.hides)
    if (auto& o = app.*f) o->setVisible(false);
}

void openIonPanel(mobileapp& app, const IonPanel& p) {
  auto& parts = app.ionpanelparts;
  const auto slots = slotsOf(p);
  app.blackboard->setVisible(true);

  // Released in this order: the falls first, then the objects bottom up.
  for (auto* s : slots) parts.keep(app.*layoutOf(*s).fall);
  for (auto* s : slots) {
    const SlotLayout& at = layoutOf(*s);
    auto& beaker = parts.keep(app.*at.beaker);
    beaker = artwork("beaker");
    beaker->setAccessibleName(tubeName(p.caption));
    beaker->setPosition(at.beakerAt.x, at.beakerAt.y);
    app.addChild(beaker);
  }
  for (auto* s : slots) {
    const SlotLayout& at = layoutOf(*s);
    auto& dropper = parts.keep(app.*at.dropper);
    dropper = artwork("dropper");
    dropper->setPosition(at.dropperAt.x, at.dropperAt.y);
    dropper->setHandCursor(true);
    dropper->setAccessibleName(dropperName(*s, slots.size(), false));
    app.addChild(dropper);
    dropper->on(PointerEventType::Click, at.clickName, [&app, s](const PointerEvent&) { clickDropper(app, *s); });
  }
  for (const auto& e : p.equations) {
    auto& eq = parts.keep(app.*e.field);
    eq = artwork(e.symbol);
    const Point at = e.place == Place::Upper ? kUpperEquationAt : kLowerEquationAt;
    eq->setPosition(at.x, at.y);
    eq->setScaleX(kCardScaleX);
    eq->setVisible(false);
    app.addChild(eq);
  }
  parts.keep(app.waterorignal) = artwork("whitewater");
  parts.keep(app.waterfilter) = std::make_shared<DropShadowFilter>(waterfilterLook());
  for (auto* s : slots) {
    const SlotLayout& at = layoutOf(*s);
    auto& liquid = parts.keep(app.*at.liquid);
    liquid = make<Ripple>(app.clock(), *app.waterorignal, kLiquidW, kLiquidH);
    liquid->setPosition(at.liquidAt.x, at.liquidAt.y);
    liquid->setBlendMode(BlendMode::Overlay);
    if (p.solution) liquid->setColorTransform(ColorTransform::tint(*p.solution));
    app.addChild(liquid);
  }
  // The picture takes its glow once the surfaces have their snapshot of
  // it: drawn through the knocked-out glow, a surface would be black but
  // for a thin line, and the sample would read as ink, not a clear solution.
  app.waterorignal->setFilters({app.waterfilter});
  for (auto* s : slots) {
    const SlotLayout& at = layoutOf(*s);
    auto& drop = parts.keep(app.*at.drop);
    drop = make<rect>(kDropW, kDropH, kDropColour);
    drop->setPosition(at.dropStart.x, at.dropStart.y);
    app.addChild(drop);
  }
  for (auto* s : slots) {
    const SlotLayout& at = layoutOf(*s);
    auto& ppt = parts.keep(app.*at.precipitate);
    ppt = make<whiteppt>(kParticles, kParticleColour);
    ppt->setPosition(at.precipitateAt.x, at.precipitateAt.y);
    ppt->setVisible(false);
    app.addChild(ppt);
  }
  for (const auto& x : p.extras) {
    auto& pic = parts.keep(app.*x.field);
    pic = artwork(x.picture);
    pic->setPosition(x.at.x, x.at.y);
    pic->setBlendMode(x.blend);
    pic->setVisible(false);
    app.addChild(pic);
  }

  for (auto* s : slots) {
    if (!s->timer) continue;
    const TimedChange& t = *s->timer;
    auto& timer = app.*t.timer;
    timer = std::make_unique<Timer>(app.clock(), kTimerDelay, t.repeats);
    timer->onTick(t.tick, [&app, s] { timerTick(app, *s); });
    timer->onComplete(t.complete, [&app, s] { timerComplete(app, *s); });
    parts.keep(timer);
  }
  for (auto* s : slots) {
    const SlotLayout& at = layoutOf(*s);
    app.*at.fall = std::make_shared<ReagentDrop>(
        app.clock(), s->motion, app.*at.drop, app.*at.liquid, DropPath{.step = {0, kDropFall}, .rest = at.dropRest},
        [&app, s] { runSteps(app, *s, s->arrival); });
  }

  // The texts this panel writes are cleared when it closes.
  bool writesReagent = std::any_of(slots.begin(), slots.end(), [](auto* s) { return s->reagent != nullptr; });
  bool writesObservation =
      std::any_of(slots.begin(), slots.end(), [](auto* s) { return s->observation != nullptr; });
  parts.then([&app, writesReagent, writesObservation] {
    if (writesReagent) clearBeside(app.reporttext);
    if (writesObservation) clearBeside(app.confirm);
  });
}

void closeIonPanel(mobileapp& app) {
  if (app.waterorignal) app.waterorignal->setFilters({});
  app.ionpanelparts.releaseAll();
  app.blackboard->setVisible(false);
}

void toggleIonPanel(mobileapp& app, const IonPanel& p) {
  app.toggleTopicPanel(
      app.showing, buttonsOf(app, ionPanels()), (app.*p.button).get(), app.nextbuttonfour.get(),
      [&app, &p] { openIonPanel(app, p); }, [&app] { closeIonPanel(app); });
  app.instruct(app.ionparts, app.showing ? kIonPageLine : kIonPanelLine);
}

std::shared_ptr<videobutton> addCaption(mobileapp& app, const char* caption, double x, double y) {
  auto c = make<videobutton>(caption);
  c->setPosition(x, y);
  app.addChild(c);
  return c;
}

void addIonButtons(mobileapp& app, Column column) {
  const double x = column == Column::Cation ? kCationX : kAnionX;
  double y = kFirstButtonY;
  for (const auto& p : ionPanels()) {
    if (p.column != column) continue;
    app.ionparts.keep(app.*p.button) =
        app.addButton(p.caption, x, y, p.handler, [&app, &p] { toggleIonPanel(app, p); });
    y += kButtonStep;
  }
}

}  // namespace

void mobileapp::onnextbuttonthree() {
  gasparts.releaseAll();
  reclaimMemory();

  blackboard = make<Container>();
  blackboard->name = "blackboard";
  blackboard->graphics().beginFill(0x000000, 1);
  blackboard->graphics().drawRect(kBoard.x, kBoard.y, kBoard.width, kBoard.height);
  blackboard->graphics().endFill();
  addChild(blackboard);
  blackboard->setVisible(false);

  setTitle("indentifcation of cations and anions");

  ionparts.keep(cation) = addCaption(*this, "Cation tested in o'level", kCationX, kCaptionY);
  ionparts.keep(nextbuttonfour) = makeNextButton(kNextAt.x, kNextAt.y, [this] { onnextbuttonfour(); });
  addIonButtons(*this, Column::Cation);
  ionparts.keep(anion) = addCaption(*this, "Anion tested in o'level", kAnionX, kCaptionY);
  addIonButtons(*this, Column::Anion);
  instruct(ionparts, kIonPageLine);
}

}  // namespace saltlab
