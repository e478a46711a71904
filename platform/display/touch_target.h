// A fingertip is wider than a mouse pointer: a touch that lands on no control
// but within the least target size of one is a touch on that control.
#pragma once

#include "platform/display/stage.h"

namespace saltlab {

// Where a press by a finger at `p` goes, in stage units. Unchanged where `p`
// is on a control, where the stage itself takes presses anywhere (a game
// played over the whole page) or where no control is near. Otherwise: each
// shown button or draggable object counts as at least `leastSize` wide and
// high, centred on its box; of those whose area holds `p`, the one whose box
// is nearest `p` takes the press, at the point of its box nearest `p` where a
// press reaches it (else its own press point).
Point touchPoint(Stage& stage, Point p, double leastSize);

}  // namespace saltlab
