// A stand-in for the peer-to-peer media service, for tests, tools and the
// headless driver: it joins nothing, records what is asked of it, reports
// only when told, and paints stand-in pictures into its video displays when
// fed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/services/services.h"

namespace saltlab {

class InertCamera : public Camera {
 public:
  std::string name() const override { return "stand-in camera"; }
};

class InertMicrophone : public Microphone {
 public:
  std::string name() const override { return "stand-in microphone"; }
};

class InertStream : public MediaStream {
 public:
  explicit InertStream(GroupSpec g) : group(std::move(g)) {}
  void attachCamera(std::shared_ptr<Camera> c) override { camera = std::move(c); }
  void attachAudio(std::shared_ptr<Microphone> m) override { microphone = std::move(m); }
  void publish(const std::string& name) override { published.push_back(name); }
  void play(const std::string& name) override { played->push_back(name); }
  // Delivers a report, as the real service would from the event loop.
  void report(MediaStatus status) {
    if (!onStatus) return;
    MediaStatusHandler h = onStatus;
    h({status, "stand-in"});
  }
  GroupSpec group;
  std::shared_ptr<Camera> camera;
  std::shared_ptr<Microphone> microphone;
  std::vector<std::string> published;
  // Shared with the service, which feeds a played stream's display.
  std::shared_ptr<std::vector<std::string>> played = std::make_shared<std::vector<std::string>>();
};

class InertMedia;

class InertConnection : public MediaConnection {
 public:
  explicit InertConnection(InertMedia& media) : media_(media) {}
  void connect() override { ++connects; }
  std::unique_ptr<MediaStream> openStream(const GroupSpec& group) override;
  void report(MediaStatus status) {
    if (!onStatus) return;
    MediaStatusHandler h = onStatus;
    h({status, "stand-in"});
  }
  int connects = 0;

 private:
  InertMedia& media_;
};

class InertMedia : public MediaService {
 public:
  std::unique_ptr<MediaConnection> makeConnection() override {
    auto c = std::make_unique<InertConnection>(*this);
    connections.push_back(c.get());
    return c;
  }
  std::shared_ptr<Camera> defaultCamera() override { return hasCamera ? camera : nullptr; }
  std::shared_ptr<Microphone> defaultMicrophone() override { return hasMicrophone ? microphone : nullptr; }
  void show(const std::shared_ptr<Camera>& c, const std::shared_ptr<VideoDisplay>& view) override {
    shown.push_back({view, c, nullptr});
  }
  void show(MediaStream& stream, const std::shared_ptr<VideoDisplay>& view) override {
    auto* s = dynamic_cast<InertStream*>(&stream);
    shown.push_back({view, nullptr, s ? s->played : nullptr});
  }
  // Paints a stand-in picture into every display still shown that shows a
  // camera, or (with `streams`) a stream that plays: a pupil in blue for the
  // own camera, one in green for the other side.
  void feed(bool streams = true);

  bool hasCamera = true, hasMicrophone = true;
  std::shared_ptr<Camera> camera = std::make_shared<InertCamera>();
  std::shared_ptr<Microphone> microphone = std::make_shared<InertMicrophone>();
  // Kept by the page; valid while it lives.
  std::vector<InertConnection*> connections;
  std::vector<InertStream*> streams;
  struct Shown {
    std::weak_ptr<VideoDisplay> view;
    std::shared_ptr<Camera> camera;                          // or
    std::shared_ptr<std::vector<std::string>> playedNames;  // of the stream shown
  };
  std::vector<Shown> shown;
};

inline std::unique_ptr<MediaStream> InertConnection::openStream(const GroupSpec& group) {
  auto s = std::make_unique<InertStream>(group);
  media_.streams.push_back(s.get());
  return s;
}

}  // namespace saltlab
