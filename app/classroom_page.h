// What the classroom page shows and uses. Built by `onnextvideobutton`
// (app/classroom.cpp).
#pragma once

#include <memory>
#include <optional>

#include "platform/display/display.h"
#include "platform/display/media_display.h"
#include "platform/services/services.h"
#include "widgets/labelbutton.h"

namespace saltlab {

struct ClassroomPage {
  std::shared_ptr<videobutton> join;  // "joining classroom"
  ContainerPtr zoomicon;              // the meeting icon, once the student joins
  std::unique_ptr<MediaConnection> netconnection;
  std::optional<GroupSpec> groups;
  std::unique_ptr<MediaStream> outstream;  // publishes "remotevideo"
  std::unique_ptr<MediaStream> instream;   // plays "remotevideo"
  // Drawn on joining and kept to the end: the frames, and in them the own
  // camera's picture and the picture from the group.
  ContainerPtr localframe, remoteframe;
  std::shared_ptr<VideoDisplay> localview, remoteview;
  ContainerPtr nextpracticalbutton;  // to the practical test
};

}  // namespace saltlab
