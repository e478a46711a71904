// One participant of a media group, joining as the classroom page does:
// connect; on success open an outgoing and an incoming stream; publish the
// camera and microphone once the first is connected, play into the remote
// view once the second is. For tests and measurements of a real service.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/media_display.h"
#include "platform/services/real_services.h"

namespace saltlab {

struct MediaParticipant {
  explicit MediaParticipant(MediaSettings settings) : media(makeMediaService(settings)) {}

  void join(const std::string& group, const std::string& stream = "remotevideo", const std::string& code = "") {
    connection = media->makeConnection();
    connection->onStatus = [this, group, stream, code](const MediaReport& r) {
      if (r.status != MediaStatus::ConnectSucceeded) return;
      GroupSpec spec(group, code);
      spec.serverChannelEnabled = true;
      spec.multicastEnabled = true;
      out = connection->openStream(spec);
      out->onStatus = [this, stream](const MediaReport& r) {
        outReports.push_back(r.status);
        if (r.status != MediaStatus::StreamConnected) return;
        local = std::make_shared<VideoDisplay>(160, 120);
        auto camera = media->defaultCamera();
        media->show(camera, local);
        out->attachAudio(media->defaultMicrophone());
        out->attachCamera(camera);
        out->publish(stream);
      };
      in = connection->openStream(spec);
      in->onStatus = [this, stream](const MediaReport& r) {
        inReports.push_back(r.status);
        if (r.status != MediaStatus::StreamConnected) return;
        remote = std::make_shared<VideoDisplay>(160, 120);
        media->show(*in, remote);
        in->play(stream);
      };
    };
    connection->connect();
  }

  MediaStreamStats received() { return in ? mediaStreamStats(*in) : MediaStreamStats{}; }
  MediaStreamStats sent() { return out ? mediaStreamStats(*out) : MediaStreamStats{}; }
  bool seesPictures() { return remote && remote->frame(); }

  std::unique_ptr<MediaService> media;
  std::unique_ptr<MediaConnection> connection;
  std::unique_ptr<MediaStream> out, in;
  std::shared_ptr<VideoDisplay> local, remote;
  std::vector<MediaStatus> outReports, inReports;
};

// A media test's deadline: `quietMs`, a few seconds that a quiet machine
// needs a small part of, times kSanitizerSlowdown in the sanitizer build.
// There the media libraries' every allocation is unwound for the leak
// checker and our code runs unoptimised with every access checked: the
// same work takes about ten times as long quiet, more beside other builds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerSlowdown = 4;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif
constexpr int mediaDeadlineMs(int quietMs) { return quietMs * kSanitizerSlowdown; }

// Test sources for the devices, a colour and a tone to tell participants
// apart; received sound is dropped.
inline MediaSettings testDevices(uint32_t colour, double toneHz) {
  MediaSettings s;
  s.devices = MediaSettings::Devices::TestSources;
  s.testColour = colour;
  s.testToneHz = toneHz;
  s.playSound = false;
  return s;
}

// Share of the pixels of a display's picture near `rgb` (0 without a
// picture): the test camera's colour around its white ball, through the codec.
inline double shareOfPictureNear(const std::shared_ptr<VideoDisplay>& view, uint32_t rgb) {
  if (!view || !view->frame()) return 0;
  const BitmapSurface& f = *view->frame();
  int near = 0;
  for (int y = 0; y < f.height(); ++y)
    for (int x = 0; x < f.width(); ++x) {
      uint32_t p = f.getPixel(x, y);
      int d = 0;
      for (int shift : {16, 8, 0}) d = std::max(d, std::abs(int((p >> shift) & 255) - int((rgb >> shift) & 255)));
      near += d < 40;
    }
  return double(near) / (f.width() * f.height());
}

}  // namespace saltlab
