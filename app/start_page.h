// What the start screen shows and uses: the start background, the enter
// button, the two link buttons (kept on every page), the availability
// monitor, the web panel with its local page and continue button, and the
// offline message.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/display/display.h"
#include "platform/services/services.h"
#include "platform/text/text.h"
#include "widgets/labelbutton.h"
#include "widgets/startbuttons.h"

namespace saltlab {

struct StartPage {
  ContainerPtr showstart;
  std::shared_ptr<lessonbutton> lesson;
  std::shared_ptr<videobutton> onlineclassroom;  // moved to the bottom edge by the heating page
  std::shared_ptr<zoomclass> zclass;
  std::unique_ptr<AvailabilityMonitor> monitar;  // made on the enter click, never stopped
  std::unique_ptr<WebPanel> view;                // while the web panel is up
  std::string local;                             // the temporary copy of the local page ("" if none)
  ContainerPtr continued;
  TextFieldPtr timeroutput;                      // the offline message
  // In its place for a while after a link button with no address is pressed.
  TextFieldPtr noaddress;
  std::unique_ptr<Timer> noaddresstimer;
};

}  // namespace saltlab
