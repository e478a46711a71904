// Releasing what a page or panel made: stop what works on it, destroy it if
// it is an effect, take it out of the display tree and empty its field.
// Releasing an empty field does nothing, so closing twice is harmless.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "effects/effect.h"
#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/toolkit.h"

namespace saltlab {

template <class T>
void release(std::shared_ptr<T>& field) {
  if (!field) return;
  if constexpr (std::is_base_of_v<Effect, T>) {
    field->destroyEffect();
  } else if constexpr (std::is_base_of_v<DisplayObject, T>) {
    if (auto* e = dynamic_cast<Effect*>(field.get())) e->destroyEffect();
  }
  if constexpr (std::is_base_of_v<DisplayObject, T>) field->removeFromParent();
  field.reset();
}

inline void release(std::unique_ptr<Timer>& timer) {
  if (!timer) return;
  timer->stop();
  timer.reset();
}

inline void release(std::unique_ptr<FrameHandler>& motion) {
  if (!motion) return;
  motion->stop();
  motion.reset();
}

// Everything one open panel made, released together when it closes: motions
// and timers first, then effects and objects in the order they were kept.
class PanelContents {
 public:
  template <class T>
  std::shared_ptr<T>& keep(std::shared_ptr<T>& field) {
    steps_.push_back([&field] { release(field); });
    return field;
  }
  void keep(std::unique_ptr<Timer>& t) { stops_.push_back([&t] { release(t); }); }
  void keep(std::unique_ptr<FrameHandler>& m) { stops_.push_back([&m] { release(m); }); }
  // An extra step of the close, run after the releases (clearing a text…).
  void then(std::function<void()> step) { after_.push_back(std::move(step)); }

  void releaseAll() {
    auto stops = std::move(stops_);
    auto steps = std::move(steps_);
    auto after = std::move(after_);
    stops_.clear();
    steps_.clear();
    after_.clear();
    for (auto& s : stops) s();
    for (auto& s : steps) s();
    for (auto& s : after) s();
  }
  bool empty() const { return stops_.empty() && steps_.empty() && after_.empty(); }

 private:
  std::vector<std::function<void()>> stops_, steps_, after_;
};

}  // namespace saltlab
