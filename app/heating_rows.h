// The heating page's sample groups as data: one row per tube (what it holds,
// what a tap, a drop on the flame, each second of heating, its end and a
// later drag do) and one row per group (its tubes, equations, strip pairs,
// stacking order and release order). One mechanism reads them
// (app/heating_groups.cpp); the rows are app/heating_rows.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/mobileapp.h"
#include "app/stage_helpers.h"
#include "platform/geometry.h"

namespace saltlab::heating {

struct GroupRow;
struct TubeRow;

// A peculiarity of one tube that no setting expresses, run at a tick or at
// the completion.
using Hook = void (*)(mobileapp&, const GroupRow&, const TubeRow&);

// One of the four tube places of the bench.
struct TubePlace {
  ContainerPtr mobileapp::*field;
  Point home;
};

// 1. The solid in the tube.
struct Salt {
  ContainerPtr mobileapp::*field;
  const char* artwork;
  Point at;  // in the tube
  double scale = 1;
  bool multiply = false;  // as the lesson first drew it; every salt is now drawn as it is
  // A colour transform the picture is shown through, where its own colours
  // are not the salt's.
  std::optional<ColorTransform> shade = std::nullopt;
  const char* name = "";  // what the salt is called, for the tube's accessible name
};

// 2. A tap on the tube: its description and equation.
struct Description {
  const char* listener;   // the click listener's name
  const char* text;       // lines joined by "\n", into `reporttext`
  std::optional<Point> at = std::nullopt;
  int equation = -1;      // index into the group's equations; -1: none
  std::optional<double> equationScaleX = std::nullopt;  // given to it as it shows
};

// 3. The tube put on the flame (its first press/release pair).
struct Drop {
  DragNames pair;
  const char* text = nullptr;  // into `sendtext`; nullptr: no text
  std::optional<Point> at = std::nullopt;
  bool showEquation = false;
  std::optional<double> equationScaleX = std::nullopt;
  int strips = -1;  // index of the strip pair shown and made draggable; -1: strips untouched
};

// 4. The heating timer: 1000 ms, `repeats` ticks.
struct TimerRow {
  std::unique_ptr<Timer> mobileapp::*field;
  int repeats;
  const char* tick;      // tick handler's name
  const char* complete;  // completion handler's name
};

// 5. The gas that rises from the tube, attached at `offset` in the tube.
struct Plume {
  std::shared_ptr<gas> mobileapp::*field;
  uint32_t colour;
  Point offset;
};

// One litmus test of a tick: on overlap of the strip with the plume.
enum class Paper { Red, Blue };
struct LitmusTest {
  Paper paper;
  TextFieldPtr mobileapp::*field = nullptr;  // where the result is written; nullptr: no text
  const char* text = nullptr;
  std::optional<Point> at = std::nullopt;
  std::optional<uint32_t> tint = std::nullopt;  // the strip's new colour
  // The seconds of the heating in which the test runs (1 is the first tick):
  // a salt that gives two gases one after the other tests them in turn.
  int fromTick = 1, toTick = 1 << 30;
};

// 6. Each second of the heating.
struct Tick {
  std::optional<uint32_t> tint = std::nullopt;  // of the salt
  double shrink = 0;                            // of the salt's shown width and height
  std::vector<LitmusTest> tests = {};           // in order: the last text written stands
  Hook hook = nullptr;
};

// 7. The heating's end.
struct Completion {
  std::optional<uint32_t> tint = std::nullopt;
  Hook hook = nullptr;
};

// 8. The press/release pair that replaces the first one at the completion.
struct AfterHeating {
  DragNames pair;
  std::optional<uint32_t> pressTint = std::nullopt;
  std::optional<uint32_t> onFlameTint = std::nullopt;   // at a release over the flame
  std::optional<uint32_t> offFlameTint = std::nullopt;  // at a release elsewhere
};

struct TubeRow {
  TubePlace tube;
  Salt salt;
  Description click;
  Drop drop;
  TimerRow timer;
  Plume plume;
  Tick tick;
  Completion completion;
  AfterHeating after;
};

struct EquationRow {
  ContainerPtr mobileapp::*field;
  const char* artwork;
  Point at;
  double scaleX = 1;  // as made
};

struct StripRow {
  std::shared_ptr<litmus> mobileapp::*field;
  double y;
  DragNames pair;
};

struct StripPair {
  StripRow red, blue;
  const StripRow& operator[](Paper p) const { return p == Paper::Red ? red : blue; }
};

// A place in a group's stacking or release order.
struct Piece {
  enum class Kind { burner, flame, tube, salt, plume, equation, strip } kind;
  int index = 0;  // of the tube, equation or strip pair
  Paper paper = Paper::Red;
  friend bool operator==(const Piece&, const Piece&) = default;
};
constexpr Piece burner() { return {Piece::Kind::burner}; }
constexpr Piece flame() { return {Piece::Kind::flame}; }
constexpr Piece tube(int i) { return {Piece::Kind::tube, i}; }
constexpr Piece salt(int i) { return {Piece::Kind::salt, i}; }
constexpr Piece plume(int i) { return {Piece::Kind::plume, i}; }
constexpr Piece equation(int i) { return {Piece::Kind::equation, i}; }
constexpr Piece red(int pair) { return {Piece::Kind::strip, pair, Paper::Red}; }
constexpr Piece blue(int pair) { return {Piece::Kind::strip, pair, Paper::Blue}; }

struct GroupRow {
  std::shared_ptr<videobutton> mobileapp::*button;
  const char* listener;  // the button's click listener
  std::vector<TubeRow> tubes;
  std::vector<EquationRow> equations;
  std::vector<StripPair> strips;
  bool stripsDraggableAtOpen = false;
  // The order in which the opening adds the pieces: later ones lie above.
  std::vector<Piece> stacking;
  // The order in which the closing releases them (timers stop first).
  std::vector<Piece> release;
};

// What to do, on the page and in an open group.
inline constexpr const char* kPageLine = "Click a group of salts to open it";
inline constexpr const char* kGroupLine = "Drag a tube onto the flame, then a strip into its gas";

const GroupRow& carbonates();
const GroupRow& nitrates();
const GroupRow& sulphates();
const GroupRow& chlorides();
std::span<const GroupRow* const> groups();

// The named hooks.
// While it heats, the tube's group button ignores clicks...
void holdGroupButton(mobileapp& a, const GroupRow& g, const TubeRow& t);
// ...and from its completion on it takes them again.
void freeGroupButton(mobileapp& a, const GroupRow& g, const TubeRow& t);
// The tube's strips can no longer be picked up (a drag under way still ends).
void stripsStopPickingUp(mobileapp& a, const GroupRow& g, const TubeRow& t);

// Opens the group when no group is open, closes it when it is the open one.
void toggleGroup(mobileapp& a, const GroupRow& g);

}  // namespace saltlab::heating
