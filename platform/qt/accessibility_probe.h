// The stage window read through the toolkit's accessibility interface, as
// assistive technology reads it; for tests. No toolkit types here.
#pragma once

#include <string>
#include <vector>

namespace saltlab {

class StageWindow;

struct AccessibleItem {
  std::string role;         // "button", "graphic", "static text", "client", "notification"...
  std::string name;
  std::string description;
  bool focusable = false, focused = false, movable = false, pressed = false;
  std::vector<std::string> actions;
};

// The window's children, in order.
std::vector<AccessibleItem> accessibleChildren(StageWindow& window);
// The window's own role and name ("window saltlab").
std::string accessibleWindow(StageWindow& window);
// Runs the named action ("Press", "SetFocus") of the first child called `name`.
bool accessibleAction(StageWindow& window, const std::string& name, const std::string& action);

// While it lives, records the accessibility events that the stage windows
// hand to the toolkit, one line each: "<event> <role> <name>", and for text
// changes ": <text>". Brings the window up to date first, so only later
// changes count.
class AccessibilityEvents {
 public:
  explicit AccessibilityEvents(StageWindow& window);
  ~AccessibilityEvents();
  // Brings the window's children up to date (as a frame would).
  void sync();
  const std::vector<std::string>& lines() const;

 private:
  StageWindow& window_;
};

}  // namespace saltlab
