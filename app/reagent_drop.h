// A reagent drop falling from its dropper into a liquid. Each frame tick
// moves the drop by its step; as soon as its box meets the liquid's box it
// has landed: the motion ends, the drop is put back at its rest place under
// the dropper, ready to fall again, and the landing runs. Asking a falling
// drop to fall changes nothing in the fall. A drop that never meets its
// liquid keeps falling until it is stopped.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/geometry.h"

namespace saltlab {

struct DropPath {
  Point step;  // units moved per frame tick
  Point rest;  // where the drop waits after a landing
};

class ReagentDrop {
 public:
  // `name` is the motion's handler name (for the diagnostic log and tests).
  // The drop and the liquid are watched, not owned: once either is gone the
  // motion ends.
  ReagentDrop(Clock& clock, std::string name, std::weak_ptr<DisplayObject> drop,
              std::weak_ptr<const DisplayObject> liquid, DropPath path, std::function<void()> landed);

  void fall();  // subscribes the motion; already falling: nothing changes
  void stop();  // the drop stays where it is
  bool falling() const { return motion_.running(); }
  const std::string& name() const { return name_; }

 private:
  void step();

  std::string name_;
  std::weak_ptr<DisplayObject> drop_;
  std::weak_ptr<const DisplayObject> liquid_;
  DropPath path_;
  std::function<void()> landed_;
  FrameHandler motion_;
};

}  // namespace saltlab
