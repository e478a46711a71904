// The start screen's two push-button pictures: the button that enters the
// lessons and the one that opens the video meeting.
#pragma once

#include <memory>

#include "platform/display/media_display.h"

namespace saltlab {

class lessonbutton : public Container {
 public:
  lessonbutton();
  std::shared_ptr<PushButton> button;
};

class zoomclass : public Container {
 public:
  zoomclass();
  std::shared_ptr<PushButton> button;
};

}  // namespace saltlab
