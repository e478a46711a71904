/*
 * Moves a drop by a fixed step at a time until it overlaps its liquid, then puts it at its rest
 * point and reports the landing.
 */
#include "app/confirmation_fall.h"

#include "platform/display/stage.h"

namespace saltlab::confirmation {

Fall::Fall(Clock& clock, std::string name, std::weak_ptr<DisplayObject> drop,
           std::weak_ptr<const DisplayObject> liquid, FallPath path, std::function<void()> landed)
    : name_(std::move(name)),
      drop_(std::move(drop)),
      liquid_(std::move(liquid)),
      path_(path),
      landed_(std::move(landed)),
      motion_(clock, [this] { step(); }) {}

void Fall::fall() { motion_.start(); }

void Fall::stop() { motion_.stop(); }

void Fall::step() {
  auto drop = drop_.lock();
  auto liquid = liquid_.lock();
  // Both are held weakly, so either may be gone by now; the motion then ends without a landing.
  if (!drop || !liquid) {
    motion_.stop();
    return;
  }
  drop->setPosition(drop->x() + path_.step.x, drop->y() + path_.step.y);
  if (drop->overlaps(*liquid)) {
    // Stopping first means a fall started again from landed_ is not cancelled here.
    motion_.stop();
    drop->setPosition(path_.rest.x, path_.rest.y);
    if (landed_) landed_();
    return;
  }
  // Drops only ever move down, and nothing they can land in lies below the stage.
  const Stage* stage = drop->stage();
  // A miss skips landed_ and the return to rest.
  if (stage && drop->bounds(stage).top() > stage->stageHeight()) motion_.stop();
}

}  // namespace saltlab::confirmation
