// One step of a state script (tools/states/*.txt, or a step given to the
// render tool) played on the headless driver and the inert services:
//
//   "click X Y", "press X Y", "release X Y", "move X Y",
//   "drag X0 Y0 X1 Y1", "advance MS", "frames N", "seed N",
//   "online" / "offline" (the availability monitor reports),
//   "key NAME [shift]" (Tab, Enter, Space, Left, Right, Up, Down, Escape, N),
//   "media connected" / "media stream-connected" (every media connection, or
//   every stream, reports it), "media feed" / "media feed-camera" (stand-in
//   pictures in every video display, or only in those of the own camera),
//   "media nobody" / "media wrong-code" (every stream reports it),
//   "media retrying MS" (every connection reports the server unreachable),
//   "media no-camera" (no default camera from then on), "code TEXT" (typed
//   into the class code's field), "png PATH [SCALE]" (the stage written).
//
// Numbers are checked: points within 100000 units, advance up to 600000 ms,
// frames up to 100000, a seed a whole number from 0 to 2^53, a picture's
// scale from 0.25 to 8. Blank lines and what follows a '#' are no step
// (but a code is typed whole).
#pragma once

#include <string>

#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"

namespace saltlab {

// The step's first word ("" for none).
std::string stateStepVerb(const std::string& line);

// Plays `line`; false, with `why`, for a step refused (a number outside its
// range, an unknown verb or key, a picture that could not be written).
bool playStateStep(const std::string& line, Driver& d, InertServices& services, std::string& why);

}  // namespace saltlab
