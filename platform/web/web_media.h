// The classroom in a browser page: the media service of the lessons,
// carried by the page's classroom transport (site/classroom_client.js):
// the page's WebSocket to the classroom server, its camera and microphone
// (asked for when the pupil joins), its peer connections, and <video>
// elements laid over the stage where the lessons put their video displays.
// There is no serverless classroom in a browser (no UDP): with no classroom
// server set up, connecting fails and the page says why.
#pragma once

#include <memory>
#include <string>

#include "platform/services/services.h"

namespace saltlab {

class WebStage;

struct WebClassroomSettings {
  std::string serverUrl;  // wss:// (ws:// on loopback); "" for none
  std::string turnUrl;    // turns:HOST:PORT; "" for none
  std::string turnUser, turnPassword;
};

// The build's settings (SALTLAB_CLASSROOM_SERVER, SALTLAB_CLASSROOM_TURN,
// written into the page's classroom_settings.js), checked as the desktop
// checks them; `notice` says (in a pupil's words)
// why the classroom cannot be joined from this page, "" when it can.
WebClassroomSettings webClassroomSettings(std::string* notice);

std::unique_ptr<MediaService> makePageMedia(const WebClassroomSettings& settings);

// The video views' elements go over `stage`'s canvas; placeVideoViews puts
// each where its display is again (the stage moved, or a display did).
void placeVideoViewsOver(WebStage& stage);
void placeVideoViews();

// Reports from the page (called by the exported entry points).
void reportClassroom(int connection, const std::string& status, const std::string& detail, double retryInMs);
void reportDevices(int connection, bool camera, bool microphone, const std::string& note);

}  // namespace saltlab
