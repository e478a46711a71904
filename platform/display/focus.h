// Keyboard focus on the stage, and what assistive technology reads of it.
//
// Every control that a press can reach (see controls.h) is a focus stop, and
// so is each native view laid over the stage (a web panel). Tab and Shift+Tab
// go through the stops in reading order of the page as it stands, computed
// afresh at each key: hidden, unresponsive and covered controls are skipped.
// nodes() gives the controls in this same order, so Tab and a screen reader
// agree.
//
// Keys on the focused control go through the stage's own pointer input, so a
// page cannot tell them from the pointer:
// - Enter or Space: a press, a release and (as always after both on one
//   object) a click, at the control's press point (its middle where a press
//   there reaches it). Focus then follows the page: if the control went (a
//   next button goes with its page) or is a control no more, focus goes to
//   the first control of the page as it now stands; controls that the press
//   made appear (a topic's panel) come right after it in the order, for Tab
//   and assistive technology alike, while both are there.
// - Space on a draggable control picks it up: the press at its press point.
//   While it is carried, the arrow keys move the pointer (5 units, 25 with
//   Shift, held within the stage) and the object with it; Space or Enter puts
//   it down, which is the release at that place; Escape carries it back to
//   where it was picked up and releases it there. Tab is ignored meanwhile.
//   A press that starts no drag is completed at once by its release.
// - N (Shift+N) during a carry moves the object straight to the next
//   (previous) place it can be put down, as the drag names them (see
//   DropPlace), in the page's order: the object's middle onto the place's.
//   Whenever what the object is over changes, it is announced ("over the
//   flame", "over nothing") and shown beside the ring (label()).
// - While a keyboard carry is under way the clock holds the timers that wait
//   for the pupil (Clock::holdWaitingTimers): a timed step goes on only while
//   the pupil is not in the middle of moving something.
// A pointer release ends a keyboard carry as it ends any drag.
//
// A stage that listens to clicks or presses itself (a game where a click
// anywhere counts; see stageTakesPointer) is one more stop, its playing
// area, first in the order and named by its page (the stage's accessible
// name). Focus there keeps the pointer where a press reaches the stage
// through no control, moving it to the point nearest the middle that does
// if need be; the arrow keys move the pointer (5 units, 25 with Shift, held
// within the stage), and Enter or Space is a press and a release at the
// pointer, as a pointer click there would be, whatever it lands on. The
// places a page names for its aim (Stage::setAimPlaces) are told and shown
// as a carry's are, and N / Shift+N take the aim to them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/controls.h"
#include "platform/geometry.h"

namespace saltlab {

class Stage;

enum class Key { Tab, Enter, Space, Left, Right, Up, Down, Escape, Next };

// A place where a carried object can be put down (or an aim can go), named
// for the pupil: "over the flame", "in the gas of zinc carbonate". The object
// is over it while their boxes overlap; a column place reaches from its
// object up and down the whole stage (what falls or is shot there lands on
// it), and N moves across to it, not up or down.
struct DropPlace {
  std::string name;
  std::weak_ptr<DisplayObject> object;
  bool column = false;
  // Where N puts the carried object's middle (stage units); none: onto the
  // place's middle.
  std::optional<Point> at = std::nullopt;
};
// The places as they stand now (asked at each key: they come and go).
using DropPlaces = std::function<std::vector<DropPlace>()>;

// A native view over the stage that takes keyboard focus in its turn.
struct NativeStop {
  Rect area;         // stage units
  std::string name;  // what assistive technology calls it
  // Hands the keyboard to the view (forward: entered with Tab).
  std::function<void(bool forward)> enter;
};

// One thing assistive technology is told about, in reading order.
struct AccessibleNode {
  AccessibleRole role;
  DisplayObject* object = nullptr;  // nullptr for a native stop
  const void* native = nullptr;     // the native stop's key
  std::string name;                 // for Text: the text
  Rect box;                         // stage units
  bool focused = false;
  bool carried = false;
  bool spoken = false;  // for Text: read out as it appears or changes (TextField::spoken)
};

class StageFocus {
 public:
  explicit StageFocus(Stage& stage) : stage_(stage) {}

  // A key pressed on the stage. Returns whether it was used.
  bool key(Key k, bool shift = false);

  // The focused control (nullptr: none, or a native stop has focus); the
  // stage itself while its playing area has focus.
  DisplayObject* focused() const;
  const void* focusedNative() const { return native_; }
  void focus(DisplayObject* o);
  void clear();
  // What is being carried by the keyboard, if anything.
  DisplayObject* carried() const;

  // The focus stops in order: controls (object set) and native stops.
  struct Stop {
    DisplayObject* object = nullptr;
    const void* native = nullptr;
    Rect box;
  };
  std::vector<Stop> order() const;

  // The box to ring (stage units), while anything is focused and shown.
  std::optional<Rect> ring() const;
  // What the ring's label says: where the carried object or the aim is,
  // while it is over one of its places.
  std::optional<std::string> label() const;
  // Where Enter clicks (the pointer), while the playing area has focus.
  std::optional<Point> aim() const;

  // Controls, named pictures, texts and native stops as they stand, in
  // reading order. A named object or a control speaks for what is inside it.
  std::vector<AccessibleNode> nodes() const;

  // Native stops, keyed by their owner.
  void setNativeStop(const void* key, NativeStop stop);
  void removeNativeStop(const void* key);
  // A native stop gave the keyboard back (Tab past its last element):
  // focus moves on from it.
  void leaveNative(const void* key, bool forward);
  // A native stop took the keyboard itself (a page that focuses itself as it
  // loads): the ring goes to it.
  void nativeTookFocus(const void* key);

  // Runs whenever focus moves, is lost or a carry starts or ends.
  std::function<void()> onChange;

 private:
  struct Native {
    const void* key;
    NativeStop stop;
  };
  void move(bool forward);
  void setFocus(DisplayObject* o, const void* native);
  bool carrying();
  void endCarry();
  bool playingArea() const;  // the stage is a stop
  void step(Point& p, Key k, bool shift) const;
  std::optional<Stop> current() const;
  void followActivation(const std::shared_ptr<DisplayObject>& o, const std::vector<Stop>& before);
  std::vector<DropPlace> places() const;  // of the carry or the aim, shown ones only
  std::optional<size_t> over(const std::vector<DropPlace>& places) const;
  void jump(bool forward, Point& p);
  void tellWhere(bool announce);
  void holdTimers();

  Stage& stage_;
  std::weak_ptr<DisplayObject> object_;
  const void* native_ = nullptr;
  bool onStage_ = false;  // the playing area has focus
  std::vector<Native> natives_;
  // The keyboard carry under way.
  std::weak_ptr<DisplayObject> carried_;
  Point pickedAt_, at_;
  // Where the carry or the aim was last told to be ("" : over nothing).
  std::optional<std::string> where_;
  std::optional<size_t> jumped_;  // the place N went to last
  bool holding_ = false;
  // The controls a keyboard press on `opener_` made appear: next after it.
  std::weak_ptr<DisplayObject> opener_;
  std::vector<std::weak_ptr<DisplayObject>> opened_;

  friend class Stage;
};

}  // namespace saltlab
