// Small mechanisms that every page uses: the siblings a panel hides, a
// drag-and-drop pair of named listeners, writing an observation, resizing.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/focus.h"
#include "platform/geometry.h"
#include "platform/text/text.h"

namespace saltlab {

// The objects of `all` other than `self` (empty entries dropped), in order.
std::vector<DisplayObject*> othersThan(std::span<DisplayObject* const> all, const DisplayObject* self);
inline std::vector<DisplayObject*> othersThan(std::initializer_list<DisplayObject*> all, const DisplayObject* self) {
  return othersThan(std::span<DisplayObject* const>(all.begin(), all.size()), self);
}

// The listener names of a drag-and-drop pair (the press and the release).
struct DragNames {
  std::string press, release;
};

// A press on `o` picks it up (the stage drags it with the pointer) and then
// runs `afterPress`; a release on it puts it down and then runs
// `afterRelease`. Either may be empty. Marks `o` as draggable. `places` names
// where it can be put down, for a pupil carrying it by keyboard.
void dragAndDrop(DisplayObject& o, const DragNames& names, PointerHandler afterPress = {},
                 PointerHandler afterRelease = {}, DropPlaces places = {});

// One named place, as DropPlaces list them: nothing while `o` is empty.
template <class P>
void addPlace(std::vector<DropPlace>& out, const P& o, std::string name, bool column = false) {
  if (o) out.push_back({std::move(name), o, column});
}
// Takes the pair off `o` again: presses no longer pick it up.
void undrag(DisplayObject& o, const DragNames& names);

// Replaces the text of `field` by `text` and moves it to `at`; without a
// place the field stays where it last was. An empty field does nothing.
void writeText(const TextFieldPtr& field, const std::string& text, std::optional<Point> at = std::nullopt);

// Makes `o` `dw` units wider and `dh` units higher as it shows (through its
// scale, about its origin), none below 0. What draws nothing keeps its scale.
void growBy(DisplayObject& o, double dw, double dh);

}  // namespace saltlab
