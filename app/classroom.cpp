// The classroom page: one button joins the serverless media group "video
// chat"; the own camera shows in the left frame and is sent with the
// microphone as "remotevideo", and the group's "remotevideo" plays in the
// right frame. Every step waits for the report before it; reports come
// later, from the event loop, so the frames are drawn before any arrives.
#include "app/mobileapp.h"
#include "assets/artwork.h"
#include "platform/toolkit.h"

namespace saltlab {

namespace {

constexpr const char* kGroup = "video chat";
constexpr const char* kStream = "remotevideo";
constexpr double kViewWidth = 160, kViewHeight = 120;
constexpr Point kLocalAt{71, 126}, kRemoteAt{291, 129};
constexpr Point kNextAt{218, 319};

}  // namespace

void mobileapp::onnextvideobutton() {
  confirmparts.releaseAll();  // the confirmation page's test buttons
  setTitle("online video conference classroom");
  release(nextvideobutton);
  reclaimMemory();
  join = addButton("joining classroom", 74, 80, "onjoin", [this] { onjoin(); });
  nextpracticalbutton = makeNextButton(kNextAt.x, kNextAt.y, [this] { onnextpracticalbutton(); });
}

void mobileapp::onjoin() {
  zoomicon = artwork("zpng");
  addChild(zoomicon);
  zoomicon->setScale(0.5);
  zoomicon->setPosition(500, 350);

  if (services.media) {
    netconnection = services.media->makeConnection();
    netconnection->onStatus = [this](const MediaReport& r) { onstatus(r); };
    netconnection->connect();
  }

  // Works once: the button stays, but no longer answers.
  join->off(PointerEventType::Click, "onjoin");
  join->setHandCursor(false);

  auto frame = [this](Point at) {
    auto f = make<Container>();
    f->graphics().lineStyle(2, 0x000000);
    f->graphics().drawRect(at.x, at.y, kViewWidth, kViewHeight);
    addChild(f);
    return f;
  };
  localframe = frame(kLocalAt);
  remoteframe = frame(kRemoteAt);
}

void mobileapp::onstatus(const MediaReport& report) {
  MediaService* media = services.media;
  if (report.status == MediaStatus::ConnectSucceeded && !groups) {
    groups.emplace(kGroup);
    groups->serverChannelEnabled = true;
    groups->multicastEnabled = true;
    outstream = netconnection->openStream(*groups);
    outstream->onStatus = [this](const MediaReport& r) { onstatus(r); };
    instream = netconnection->openStream(*groups);
    instream->onStatus = [this](const MediaReport& r) { oninstream(r); };
  } else if (report.status == MediaStatus::StreamConnected && outstream && !localview) {
    // Without a camera the view stays empty; without either device that
    // kind is simply not sent.
    auto camera = media->defaultCamera();
    localview = make<VideoDisplay>(kViewWidth, kViewHeight);
    localview->setAccessibleName("your camera");
    media->show(camera, localview);
    addChild(localview);
    localview->setPosition(kLocalAt.x, kLocalAt.y);
    outstream->attachAudio(media->defaultMicrophone());
    outstream->attachCamera(camera);
    outstream->publish(kStream);
  }
}

void mobileapp::oninstream(const MediaReport& report) {
  if (report.status != MediaStatus::StreamConnected || remoteview) return;
  remoteview = make<VideoDisplay>(kViewWidth, kViewHeight);
  remoteview->setAccessibleName("video from the classroom");
  addChild(remoteview);
  remoteview->setPosition(kRemoteAt.x, kRemoteAt.y);
  services.media->show(*instream, remoteview);
  instream->play(kStream);
}

}  // namespace saltlab
