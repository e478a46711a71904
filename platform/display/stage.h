// The stage: the root of the display tree, where pointer input arrives and
// is dispatched, and where drags are carried out.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/display/focus.h"

namespace saltlab {

enum class RenderQuality { Low, Medium, High };

class Stage : public Container {
 public:
  Stage(Clock& clock, double width = 640, double height = 400);
  ~Stage() override;

  Clock& clock() const { return *clock_; }
  double stageWidth() const { return width_; }
  double stageHeight() const { return height_; }
  // What shows where nothing is drawn (the window's letterbox too).
  uint32_t backgroundColor() const { return background_; }
  void setBackgroundColor(uint32_t rgb) { background_ = rgb; changed(); }
  RenderQuality quality() const { return quality_; }
  void setQuality(RenderQuality q) { quality_ = q; }

  // ---- pointer input, in stage units ----
  // A press or release goes to the topmost shown, responsive object under the
  // pointer (the stage itself where there is none) and bubbles to its
  // ancestors. A release ends any drag under way; when it lands on the object
  // that took the press, a click on it follows. A position that is not a
  // number or is infinite is dropped (the event does not happen); one farther
  // than kPointerReach from the origin is held at that distance, so every
  // position, and whatever a drag makes of it, stays a number that integer
  // pixels can hold.
  static constexpr double kPointerReach = 1e6;
  void pointerDown(Point p);
  void pointerUp(Point p);
  void pointerMove(Point p);
  Point pointerPosition() const { return pointer_; }

  // The object a press at `p` would go to.
  DisplayObject* targetAt(Point p);
  bool handCursorAt(Point p);

  // Moves `o` with the pointer, keeping its offset from it, until the next
  // release or stopDrag(). Starting a drag ends the one under way. `places`
  // names where it can be put down, for the keyboard (see focus.h).
  void startDrag(DisplayObject& o, DropPlaces places = {});
  void stopDrag();
  DisplayObject* dragged() const { return drag_.lock().get(); }
  const DropPlaces& dragPlaces() const { return dragPlaces_; }
  // Where the playing area's aim can go (a game's targets), while the page
  // plays by clicks on the stage; empty: none.
  void setAimPlaces(DropPlaces places) { aimPlaces_ = std::move(places); }
  const DropPlaces& aimPlaces() const { return aimPlaces_; }

  // ---- keyboard ----
  // Focus, activation and keyboard drags (see focus.h). Returns whether the
  // key was used.
  bool keyDown(Key k, bool shift = false) { return focus_.key(k, shift); }
  StageFocus& focus() { return focus_; }
  const StageFocus& focus() const { return focus_; }

  // ---- what a screen reader is told ----
  // A short sentence to be spoken now, beside what focus and the texts say
  // (a result, what a carried object is over). The window's accessibility
  // side presents it through onAnnounce; the last few are kept for tests.
  void announce(std::string text);
  const std::deque<std::string>& announcements() const { return announced_; }
  std::function<void(const std::string&)> onAnnounce;

 private:
  static bool accept(Point& p);
  void dispatch(PointerEventType type, DisplayObject* target, Point p);
  void followDrag();
  DisplayObject* hitIn(DisplayObject& o, const Matrix& toStage, Point p);

  Clock* clock_;
  double width_, height_;
  uint32_t background_ = 0xFFFFFF;
  RenderQuality quality_ = RenderQuality::High;
  Point pointer_;
  std::weak_ptr<DisplayObject> pressTarget_;
  bool pressIsStage_ = false;
  std::weak_ptr<DisplayObject> drag_;
  DropPlaces dragPlaces_, aimPlaces_;
  Point dragOffset_;
  std::weak_ptr<DisplayObject> hover_;
  StageFocus focus_{*this};
  std::deque<std::string> announced_;
};

}  // namespace saltlab
