// The ion page as data: the slot layout every panel shares, one row per
// panel (its button, equations and extra pictures) and one row per panel and
// slot (what a click, a landing, a timer tick and a completion do). Read by
// the one panel mechanism in app/ions.cpp.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/ion_page.h"
#include "platform/display/display.h"
#include "platform/geometry.h"

namespace saltlab::ions {

// ---- where things stand ----

// One slot of a panel: its objects, fields and places (top-left corners).
struct SlotLayout {
  ContainerPtr IonPage::*dropper;
  Point dropperAt;
  std::shared_ptr<rect> IonPage::*drop;
  Point dropStart, dropRest;
  ContainerPtr IonPage::*beaker;
  Point beakerAt;
  std::shared_ptr<Ripple> IonPage::*liquid;
  Point liquidAt;
  std::shared_ptr<whiteppt> IonPage::*precipitate;
  Point precipitateAt;
  std::shared_ptr<ReagentDrop> IonPage::*fall;
  const char* clickName;  // the dropper's click listener
};
const std::array<SlotLayout, 3>& slotLayout();

// A drop falls 5 units a tick; its box and the liquid surface's box.
constexpr double kDropFall = 5;
constexpr double kDropW = 4, kDropH = 6;
constexpr uint32_t kDropColour = 0xFFFFFF;
constexpr double kLiquidW = 30, kLiquidH = 50;
constexpr unsigned kParticles = 100;
constexpr uint32_t kParticleColour = 0xFFFFFF;

// Right of the board: the reagent, the observation and the equations.
constexpr Point kReagentAt{395, 123};
constexpr Point kObservationAt{389, 160};
constexpr Point kUpperEquationAt{393, 221};
constexpr Point kLowerEquationAt{393, 282};
// Every card is shown at this width: a long equation is set on two lines
// (assets/equations.cpp), so at this width each card ends inside the frame.
constexpr double kCardScaleX = 0.55;

// ---- panels ----

enum class Column { Cation, Anion };
enum class Place { Upper, Lower };

struct Equation {
  ContainerPtr IonPage::*field;
  const char* symbol;
  double scaleX;
  Place place = Place::Upper;
};

// A picture of the panel besides its equations, hidden at opening.
struct Extra {
  ContainerPtr IonPage::*field;
  const char* picture;
  Point at;
  BlendMode blend = BlendMode::Normal;
};

struct IonPanel {
  std::shared_ptr<videobutton> IonPage::*button;
  const char* caption;
  const char* handler;  // the button's click listener
  Column column;
  std::vector<Equation> equations = {};
  std::vector<Extra> extras = {};
  // Where the reagent is written, where the panel's own button stands at
  // the usual place.
  Point reagentAt = kReagentAt;
  // The sample solution's own colour; none: colourless.
  std::optional<uint32_t> solution = std::nullopt;
};
std::span<const IonPanel> ionPanels();

// ---- slots ----

// What a landing or a completion does, one step after another.
enum class Act {
  ShowPrecipitate,
  HidePrecipitate,
  TintLiquid,       // to .colour, kept in .tint
  TintPrecipitate,  // to .colour, kept in .tint
  GrowPrecipitate,  // 0.1 units wider and higher
  SlightPrecipitate,  // only a faint few of its dots: a very slight precipitate
  Show,             // .object
  Hide,             // .object
  StartTimer,
  StopTimer,
  Observe,  // the slot's observation into `confirm`
};

struct Step {
  Act act;
  uint32_t colour = 0;
  ColorTransform IonPage::*tint = nullptr;
  ContainerPtr IonPage::*object = nullptr;
};

// What each tick of a slot's timer does.
enum class TickKind {
  DelayedAppearance,  // nothing; the completion shows the precipitate
  Fading,             // the precipitate 0.2 more transparent
  ShrinkingFading,    // and 0.2 units narrower and lower
  Tinting,            // the liquid and the precipitate take the slot's colour
};

// Which of the timer's handlers its completion leaves subscribed: what a
// further drop into a beaker whose change has finished brings about.
enum class Keeps { Both, CompletionOnly, Neither };

struct TimedChange {
  std::unique_ptr<Timer> IonPage::*timer;
  int repeats;
  TickKind kind;
  const char* tick;      // the tick handler's name
  const char* complete;  // the completion handler's name
  uint32_t colour = 0;   // Tinting: the colour, kept in .tint
  ColorTransform IonPage::*tint = nullptr;
  std::vector<Step> completion = {};
  Keeps keeps = Keeps::Both;
};

struct IonSlot {
  std::shared_ptr<videobutton> IonPage::*panel;  // the panel's button
  int slot;                                     // 1 (left) to 3 (right)
  const char* motion;                           // the drop motion's handler name
  const char* dropper;                          // what the dropper is called aloud
  const char* reagent = nullptr;                // into `reporttext` at the click
  std::vector<ContainerPtr IonPage::*> shows = {}, hides = {};  // equations at the click
  std::vector<Step> arrival = {};
  std::optional<TimedChange> timer = {};
  const char* observation = nullptr;
};
std::span<const IonSlot> ionSlots();

}  // namespace saltlab::ions
