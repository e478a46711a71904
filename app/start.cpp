// The start screen: background, enter button and the two link buttons.
#include "app/mobileapp.h"
#include "assets/artwork.h"

namespace saltlab {

void mobileapp::buildStartScreen() {
  setQuality(RenderQuality::Low);
  showstart = artwork("bgstart");
  showstart->setPosition(0, 0);
  addChild(showstart);

  lesson = make<lessonbutton>();
  lesson->setPosition(167, 343);
  addChild(lesson);

  onlineclassroom = make<videobutton>("online discussion of chemistry");
  onlineclassroom->setPosition(243, 36);
  addChild(onlineclassroom);
  onlineclassroom->on(PointerEventType::Click, "onlinemenu", [this](const PointerEvent& e) { onlinemenu(e); });

  zclass = make<zoomclass>();
  zclass->setPosition(400, 2);
  addChild(zclass);
  zclass->on(PointerEventType::Click, "activatezoomclass",
             [this](const PointerEvent& e) { activatezoomclass(e); });
}

void mobileapp::activatezoomclass(const PointerEvent&) {
  if (services.browser) services.browser->open(addresses.meeting);
}

void mobileapp::onlinemenu(const PointerEvent&) {
  if (services.browser) services.browser->open(addresses.discussion);
}

}  // namespace saltlab
