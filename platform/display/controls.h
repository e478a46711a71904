// What a keyboard and a screen reader see of the display tree: which objects
// are controls, what they are called, and where a press reaches them.
#pragma once

#include <optional>
#include <string>

#include "platform/display/display.h"

namespace saltlab {

class Stage;

enum class AccessibleRole {
  Button,     // reacts to a click or a press
  Draggable,  // a press on it starts a drag
  Picture,    // a named picture that takes no input
  Text,       // a text field's text
  Native,     // a native view laid over the stage (it speaks for itself)
  Area,       // the stage's playing area, where a click anywhere counts
};

// Whether `o` itself reacts to the pointer: it listens to clicks or presses,
// or is draggable. The stage is never one (see stageTakesPointer).
bool isControl(const DisplayObject& o);
AccessibleRole controlRole(const DisplayObject& o);

// Whether the stage itself listens to clicks or presses anywhere on it (a
// game played over the whole page). Watchers (a diagnostic trace) do not
// count. Such a stage is a control of its own: its playing area.
bool stageTakesPointer(const Stage& stage);

// Its accessible name when it has one; otherwise its caption: the texts of
// the text fields and push buttons inside it, in order. Empty: no name. The
// stage's is the name its page gave it, or a plain one.
std::string accessibleNameOf(const DisplayObject& o);

// Whether `o` and all its ancestors are shown and responsive, and it is on
// a stage.
bool shownAndResponsive(const DisplayObject& o);

// A stage point where a press goes to `o` (or to something inside it): the
// middle of its box when a press there reaches it, otherwise the point of its
// box nearest the middle that does. None where it is covered everywhere or
// lies off the stage. For the stage itself: a point where a press reaches the
// stage through no control on the way.
std::optional<Point> pressPoint(Stage& stage, const DisplayObject& o);
// Whether a press at `p` reaches the stage through no control on the way.
bool reachesStageAlone(Stage& stage, Point p);

}  // namespace saltlab
