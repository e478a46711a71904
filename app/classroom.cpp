// The classroom page: one button joins the media group "video chat" (with
// the class code typed beside it, if any); the own camera shows in the left
// frame and is sent with the microphone as "remotevideo", and the group's
// "remotevideo" plays in the right frame. Every step waits for the report
// before it; reports come later, from the event loop, so the frames are
// drawn before any arrives. What is happening is written under the frames
// in plain words and said.
#include <cmath>

#include "app/mobileapp.h"
#include "assets/artwork.h"
#include "platform/services/class_code.h"
#include "platform/toolkit.h"

namespace saltlab {

namespace {

constexpr const char* kGroup = "video chat";
constexpr const char* kStream = "remotevideo";
constexpr double kViewWidth = 160, kViewHeight = 120;
constexpr Point kLocalAt{71, 126}, kRemoteAt{291, 129};
// The class code's field, beside the joining button, with its caption above.
constexpr Rect kCodeField{200, 80, 130, 20};
constexpr Point kStateAt{71, 258};
constexpr Point kNextAt{218, 319};

}  // namespace

void mobileapp::onnextvideobutton() {
  confirmparts.releaseAll();  // the confirmation page's test buttons
  setTitle("online video conference classroom");
  release(nextvideobutton);
  reclaimMemory();
  join = addButton("joining classroom", 74, 80, "onjoin", [this] { onjoin(); });

  // The caption and an outline where the field goes: the field lies over
  // them in the window (and pictures of the stage still show where it is).
  classcodebox = make<Container>();
  classcodebox->graphics().beginFill(0xFFFFFF);
  classcodebox->graphics().lineStyle(1, 0x505050);
  classcodebox->graphics().drawRect(kCodeField.x, kCodeField.y, kCodeField.width, kCodeField.height);
  classcodebox->graphics().endFill();
  auto caption = makeTextField({.font = "arial", .size = 11, .color = 0x202020, .bold = true});
  caption->setText("class code (empty: open class)");
  caption->setPosition(kCodeField.x, kCodeField.y - 16);
  classcodebox->addChild(caption);
  addChild(classcodebox);
  if (services.makeTextEntry) classcode = services.makeTextEntry("class code", int(media::kMaxCodeCharacters));
  if (classcode) {
    classcode->setViewport(kCodeField);
    classcode->onSubmit = [this] { onjoin(); };
  }

  joinstate = makeTextField({.font = "arial", .size = 13, .color = 0x000000, .bold = true});
  joinstate->setPosition(kStateAt.x, kStateAt.y);
  addChild(joinstate);
  if (!services.classroomNotice.empty()) showjoinstate(services.classroomNotice, "");
  nextpracticalbutton = makeNextButton(kNextAt.x, kNextAt.y, [this] { onnextpracticalbutton(); });
}

void mobileapp::showjoinstate(const std::string& line, const std::string& camera) {
  if (line == joinline && camera == cameraline) return;
  bool cameraNew = camera != cameraline && !camera.empty();
  bool lineNew = line != joinline;
  joinline = line;
  cameraline = camera;
  joinstate->setText(camera.empty() ? line : line + "\n" + camera);
  if (lineNew && !line.empty()) announce(line);
  if (cameraNew) announce(camera);
}

void mobileapp::onjoin() {
  if (netconnection) return;  // joined (or joining) already
  std::optional<std::string> code = media::normalisedClassCode(classcode ? classcode->text() : "");
  if (!code) {
    // The button keeps working: the pupil mends the code and joins.
    showjoinstate("a class code has 4 to 32 characters", "");
    return;
  }

  if (!zoomicon) {
    zoomicon = artwork("zpng");
    addChild(zoomicon);
    zoomicon->setScale(0.5);
    zoomicon->setPosition(500, 350);
  }

  announce("joining the classroom");
  if (services.media) {
    joincode = *code;
    netconnection = services.media->makeConnection();
    netconnection->onStatus = [this](const MediaReport& r) { onstatus(r); };
    netconnection->connect();
  }
  if (classcode) classcode->setEnabled(false);

  // Works once (until a refused code lets the pupil type another): the
  // button stays, but no longer answers.
  join->off(PointerEventType::Click, "onjoin");
  join->setHandCursor(false);
  showjoinstate("joining...", "");

  if (localframe) return;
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

void mobileapp::leaveclass() {
  outstream.reset();
  instream.reset();
  netconnection.reset();
  groups.reset();
  if (localview) release(localview);
  if (remoteview) release(remoteview);
  if (nobodyview) release(nobodyview);
  if (classcode) classcode->setEnabled(true);
  join->on(PointerEventType::Click, "onjoin", [this](const PointerEvent&) { onjoin(); });
  join->setHandCursor(true);
  reclaimMemory();
}

void mobileapp::onstatus(const MediaReport& report) {
  MediaService* media = services.media;
  if (report.status == MediaStatus::ConnectRetrying) {
    int seconds = std::max(1, int(std::ceil(report.retryInMs / 1000)));
    showjoinstate("the classroom server cannot be reached: trying again in " + std::to_string(seconds) + " s", cameraline);
  } else if (report.status == MediaStatus::Reconnected) {
    showjoinstate(localview ? "connected" : "joining...", cameraline);
  } else if (report.status == MediaStatus::ConnectFailed) {
    // Nothing to wait for: the line says so instead of "joining...".
    showjoinstate(services.classroomNotice.empty() ? "the classroom cannot be joined on this device"
                                                   : services.classroomNotice,
                  "");
  } else if (report.status == MediaStatus::WrongCode) {
    leaveclass();
    showjoinstate("the class code is wrong", "");
  } else if (report.status == MediaStatus::ConnectSucceeded && !groups) {
    showjoinstate("joining...", "");
    groups.emplace(kGroup, joincode);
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
    auto microphone = media->defaultMicrophone();
    outstream->attachAudio(microphone);
    outstream->attachCamera(camera);
    outstream->publish(kStream);
    std::string note = media->deviceNote();
    showjoinstate("connected", !note.empty() ? note : camera ? "" : "no camera found: others will hear you but not see you");
    announce(std::string("joined the classroom: ") + (camera ? "camera found" : "no camera found") + ", " +
             (microphone ? "microphone found" : "no microphone found"));
  }
}

void mobileapp::oninstream(const MediaReport& report) {
  if (report.status == MediaStatus::WrongCode) return onstatus(report);
  if (report.status == MediaStatus::NobodyElse || report.status == MediaStatus::PeerShown) {
    if (!nobodyview) {
      // A dark view with a note instead of a frozen picture.
      nobodyview = make<Container>();
      nobodyview->graphics().beginFill(0x202428);
      nobodyview->graphics().drawRect(0, 0, kViewWidth, kViewHeight);
      nobodyview->graphics().endFill();
      auto note = makeTextField({.font = "arial", .size = 12, .color = 0xFFFFFF, .bold = true});
      note->setText("nobody else has joined yet");
      note->setPosition((kViewWidth - note->width()) / 2, (kViewHeight - note->height()) / 2);
      nobodyview->addChild(note);
      addChild(nobodyview);
      nobodyview->setPosition(kRemoteAt.x, kRemoteAt.y);
      nobodyview->setVisible(false);
    }
    bool nobody = report.status == MediaStatus::NobodyElse;
    if (nobodyview->visible() != nobody) {
      nobodyview->setVisible(nobody);
      announce(nobody ? "nobody else has joined yet" : "another pupil is shown");
    }
    return;
  }
  if (report.status != MediaStatus::StreamConnected || remoteview) return;
  remoteview = make<VideoDisplay>(kViewWidth, kViewHeight);
  remoteview->setAccessibleName("video from the classroom");
  addChild(remoteview);
  remoteview->setPosition(kRemoteAt.x, kRemoteAt.y);
  services.media->show(*instream, remoteview);
  instream->play(kStream);
  announce("the classroom's video is showing");
}

}  // namespace saltlab
