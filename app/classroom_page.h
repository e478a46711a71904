// What the classroom page shows and uses. Built by `onnextvideobutton`
// (app/classroom.cpp).
#pragma once

#include <memory>
#include <optional>

#include "platform/display/display.h"
#include "platform/display/media_display.h"
#include "platform/services/services.h"
#include "platform/text/text.h"
#include "widgets/labelbutton.h"

namespace saltlab {

struct ClassroomPage {
  std::shared_ptr<videobutton> join;  // "joining classroom"
  // The class code beside it: typed before joining (empty: the open group).
  std::unique_ptr<TextEntry> classcode;
  std::string joincode;  // the code joined with, tidied
  ContainerPtr classcodebox;  // its caption and outline, drawn on the stage under the field
  // What is happening, in plain words, under the frames: the state of the
  // connection on the first line, a missing camera on the second.
  TextFieldPtr joinstate;
  std::string joinline, cameraline;
  // Over the remote frame while nobody else is shown: dark, with a note.
  ContainerPtr nobodyview;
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
