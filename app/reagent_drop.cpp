/*
 * Moves the drop one step per clock tick and tests for contact only after each move, so what
 * counts is where a step ends, not the path between two steps.
 */
#include "app/reagent_drop.h"

namespace saltlab {

ReagentDrop::ReagentDrop(Clock& clock, std::string name, std::weak_ptr<DisplayObject> drop,
                         std::weak_ptr<const DisplayObject> liquid, DropPath path, std::function<void()> landed)
    : name_(std::move(name)),
      drop_(std::move(drop)),
      liquid_(std::move(liquid)),
      path_(path),
      landed_(std::move(landed)),
      motion_(clock, [this] { step(); }) {}

void ReagentDrop::fall() { motion_.start(); }

void ReagentDrop::stop() { motion_.stop(); }

void ReagentDrop::step() {
  auto drop = drop_.lock();
  auto liquid = liquid_.lock();
  if (!drop || !liquid) {
    motion_.stop();
    return;
  }
  drop->setPosition(drop->x() + path_.step.x, drop->y() + path_.step.y);
  if (!drop->overlaps(*liquid)) return;
  // Stopping and resetting come before the callback, so a landing that calls fall() starts a new
  // fall from the rest place.
  motion_.stop();
  drop->setPosition(path_.rest.x, path_.rest.y);
  if (landed_) landed_();
}

}  // namespace saltlab
