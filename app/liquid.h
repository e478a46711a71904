// The rippling liquid of a test tube: a surface of `width` x `height` that
// shows `picture` (never added to the display tree itself) and ripples.
#pragma once

#include "platform/clock.h"
#include "platform/display.h"

namespace saltlab {

ContainerPtr makeLiquid(Clock& clock, const ContainerPtr& picture, double width, double height);

}  // namespace saltlab
