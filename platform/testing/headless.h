// Driving a stage without a window: pointer input at stage coordinates,
// time on a virtual clock, pictures as PNG. For tests and tools.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/render/render.h"
#include "platform/display/stage.h"

namespace saltlab {

class Driver {
 public:
  explicit Driver(Stage& stage) : stage_(stage) {}
  Stage& stage() { return stage_; }
  Clock& clock() { return stage_.clock(); }

  void move(double x, double y) { stage_.pointerMove({x, y}); }
  void press(double x, double y);
  void release(double x, double y);
  // Press and release at one place.
  void click(double x, double y);
  // Press at the start, move there in `steps` even steps, release at the end.
  void drag(double x0, double y0, double x1, double y1, int steps = 5);
  // A key pressed on the stage (as the window passes it on); whether it was used.
  bool key(Key k, bool shift = false) { return stage_.keyDown(k, shift); }
  // Advances the virtual clock (frame ticks and timers run on the way).
  void advance(double ms) { clock().advance(ms); }
  void frames(int n) { clock().advance(n * clock().frameInterval()); }

  BitmapSurface render(double scale = 1) { return renderStage(stage_, scale); }
  bool savePng(const std::string& path, double scale = 1);

 private:
  Stage& stage_;
};

// Random input anywhere on the stage, repeatable from its seed: presses,
// releases, clicks, drags, pointer moves, keys (Tab, Shift+Tab, Enter, Space,
// arrows, Escape) and steps of time, and reports of availability where asked
// for.
class Monkey {
 public:
  Monkey(Driver& driver, uint64_t seed) : driver_(driver), rng_(seed) {}
  // Runs `actions` random actions. Returns the number of frames that passed.
  uint64_t run(int actions);
  // Biases a share of the presses onto points that something takes.
  void setAim(double shareOnTargets) { aim_ = shareOnTargets; }
  // Mixes random reports of availability (true or false) into the actions,
  // delivered through `report`.
  void setReports(std::function<void(bool available)> report) { report_ = std::move(report); }

 private:
  Point somewhere();
  Driver& driver_;
  std::mt19937_64 rng_;
  double aim_ = 0.5;
  std::function<void(bool)> report_;
};

}  // namespace saltlab
