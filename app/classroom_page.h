// What the classroom page shows and uses. Built by `onnextvideobutton`
// (app/classroom.cpp).
#pragma once

#include <memory>

#include "platform/display/display.h"
#include "widgets/labelbutton.h"

namespace saltlab {

struct ClassroomPage {
  std::shared_ptr<videobutton> join;
  ContainerPtr zoomicon;
};

}  // namespace saltlab
