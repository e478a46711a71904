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
};

// Whether `o` itself reacts to the pointer: it listens to clicks or presses,
// or is draggable. The stage is never one.
bool isControl(const DisplayObject& o);
AccessibleRole controlRole(const DisplayObject& o);

// Its accessible name when it has one; otherwise its caption: the texts of
// the text fields and push buttons inside it, in order. Empty: no name.
std::string accessibleNameOf(const DisplayObject& o);

// Whether `o` and all its ancestors are shown and responsive, and it is on
// a stage.
bool shownAndResponsive(const DisplayObject& o);

// A stage point where a press goes to `o` (or to something inside it): the
// middle of its box when a press there reaches it, otherwise the point of its
// box nearest the middle that does. None where it is covered everywhere or
// lies off the stage.
std::optional<Point> pressPoint(Stage& stage, const DisplayObject& o);

}  // namespace saltlab
