// The confirmation page as data: one row per test panel, with its pieces in
// stacking order, its droppers (what a click writes, where the drop falls,
// what its landing does), and the panel's burner, tube move and gas timer.
// Read by the one panel mechanism in app/confirmation.cpp.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "app/reagent_drop.h"
#include "app/mobileapp.h"
#include "effects/gas.h"
#include "platform/geometry.h"

namespace saltlab::confirmation {

// A field of the stage object that holds one piece of a panel; its type says
// what the piece is.
using Field = std::variant<ContainerPtr mobileapp::*,                // a picture, or a group if it has none
                           std::shared_ptr<rect> mobileapp::*,       // a drop, 5 x 4, white
                           std::shared_ptr<Ripple> mobileapp::*,     // a liquid, 30 x 50 of `watertile`
                           std::shared_ptr<whiteppt> mobileapp::*,   // a precipitate of 100 white dots
                           std::shared_ptr<superfire> mobileapp::*,  // the burner's flame, 30 x 90
                           std::shared_ptr<gas> mobileapp::*>;       // a plume of a colourless gas

struct Piece {
  Field field;
  const char* picture = nullptr;  // the artwork of a picture
  Point at = {};
  double scaleX = 1, scaleY = 1;
  double rotation = 0;  // degrees, clockwise
  BlendMode blend = BlendMode::Normal;
  bool hidden = false;
  ContainerPtr mobileapp::*in = nullptr;  // the group that holds it; none: the page
  const char* name = nullptr;             // what assistive technology calls it
  void (*draw)(Drawing&) = nullptr;       // a picture drawn here rather than by name
};

// What a landing does, one step after another.
enum class Act {
  Show,       // .object
  Hide,       // .object
  Observe,    // .text into `sendtext` at the panel's place
  MoveGroup,  // the panel's tube move, on the next tick
  StartTimer, // the panel's gas timer
};

struct Step {
  Act act;
  Field object = {};
  const char* text = nullptr;
};

struct Dropper {
  ContainerPtr mobileapp::*dropper;
  const char* click;  // the dropper's click listener
  std::shared_ptr<rect> mobileapp::*drop;
  std::shared_ptr<Ripple> mobileapp::*liquid;  // where the drop lands
  std::shared_ptr<ReagentDrop> mobileapp::*fall;
  const char* motion;        // the fall's handler name
  Point step = {0, 1};       // per tick
  double tilt = 0;           // the drop's rotation once it runs (degrees)
  Point rest;                // where it waits after a landing
  const char* label;         // written at the click
  TextFieldPtr mobileapp::*labelField = &mobileapp::reporttext;
  std::vector<Step> landing = {};
};

// A tube group put somewhere else in one step, on the tick after the first landing.
struct GroupMove {
  ContainerPtr mobileapp::*group;
  Point to;
  double rotation = 0;  // degrees, clockwise, about the group's origin
  std::vector<Step> then = {};  // right after the move
};

// The burner group: dragged by its press and release pair, put back beside
// its start when it meets the left tube; over the right tube it heats it.
struct Burner {
  const char* press;
  const char* release;
  // Meeting the left tube at a press puts it back and it answers no more presses.
  bool snapsOnPress = false;
  // The precipitate that dissolves while heated (none: heating changes nothing).
  std::shared_ptr<whiteppt> mobileapp::*dissolving = nullptr;
  const char* heated;  // written when released over the right tube
};

// A timer that shows a picture and keeps a plume shown while it runs.
struct GasTimer {
  int repeats;
  const char* tick;
  const char* complete;
  std::shared_ptr<gas> mobileapp::*plume;
  ContainerPtr mobileapp::*picture;
  // Where the gas goes: bubbles shown while it flows, and a liquid that
  // clouds a little more each second; what is written once it has.
  ContainerPtr mobileapp::*bubbles = nullptr;
  ContainerPtr mobileapp::*cloud = nullptr;
  const char* clouded = nullptr;
};

struct Panel {
  std::shared_ptr<videobutton> mobileapp::*button;
  const char* caption;
  const char* handler;  // the button's click listener
  std::vector<Piece> pieces;  // bottom first
  std::vector<Dropper> droppers;
  Point labelAt, observationAt;  // where the dropper's label and the observation are written
  std::optional<GroupMove> groupMove = {};
  std::optional<Burner> burner = {};
  std::optional<GasTimer> gasTimer = {};
  const char* instruction = "Click a dropper to add a few drops";  // what to do while it is open
};

// The four panels, in the order of their buttons.
std::span<const Panel> confirmationPanels();

// The left and right tube groups the burner meets.
inline constexpr ContainerPtr mobileapp::*kLeftGroup = &mobileapp::holdernitratesoln;
inline constexpr ContainerPtr mobileapp::*kRightGroup = &mobileapp::holderonesolution;

}  // namespace saltlab::confirmation
