// Inside the GStreamer media service: what its devices and streams share.
// Private to platform/services (it speaks GStreamer types).
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/services/media_wire.h"
#include "platform/services/real_services.h"

namespace saltlab {
class VideoDisplay;
class BitmapSurface;
}

namespace saltlab::media {

// Runs `fn` later on the user-interface thread; callable from any thread.
// Dropped when there is no event loop to run it.
void postToUi(std::function<void()> fn);

// Milliseconds of a steady clock.
double steadyMs();

// GStreamer started once for the process; false (and why) where it cannot be.
bool gstStarted(std::string* why);
// The first of these elements this machine lacks ("" when none).
std::string firstMissingElement(std::initializer_list<const char*> names);

// The end of a pipeline that plays received sound: the speakers where there
// are any (and `play` asks for them); else the sound is decoded and dropped.
std::string soundSink(bool play);

// A pipeline, set to NULL (which joins its streaming threads) and released
// when the pointer goes.
struct PipelineRelease {
  void operator()(GstElement* pipeline) const;
};
using Pipeline = std::unique_ptr<GstElement, PipelineRelease>;

// A pipeline of `source` followed by `rest` (a description whose first
// element takes the source's output). Null, with the reason, on failure.
Pipeline pipelineFrom(GstElement* source, const std::string& rest, std::string* error);
// Takes every message off the pipeline's bus as it is posted, so none pile
// up, and hands the text of errors to `onError` (on the posting thread).
void handleBus(GstElement* pipeline, std::function<void(const std::string&)> onError);

// The named element of a pipeline (a borrowed pointer: the pipeline keeps it).
GstElement* element(GstElement* pipeline, const char* name);

// A buffer probe for a VP8 depayloader's output: a key frame announcing a
// huge picture is dropped before it reaches the decoder.
GstPadProbeReturn dropUnacceptableVp8(GstPad*, GstPadProbeInfo* info, gpointer);

// The latest picture for one video display: filled from a streaming thread,
// handed to the display on the user-interface thread. Pictures that come
// faster than the display takes them replace each other.
class FrameMailbox : public std::enable_shared_from_this<FrameMailbox> {
 public:
  explicit FrameMailbox(std::weak_ptr<VideoDisplay> view) : view_(std::move(view)) {}
  // From an appsink's sample of BGRA pictures.
  void put(GstSample* sample);
  bool viewGone() const { return view_.expired(); }
  uint64_t shown() const { return shown_; }

 private:
  void deliver();
  std::mutex mutex_;
  std::vector<uint32_t> pixels_;
  int width_ = 0, height_ = 0;
  bool posted_ = false;
  std::weak_ptr<VideoDisplay> view_;
  std::shared_ptr<BitmapSurface> surface_;  // user-interface thread only
  std::atomic<uint64_t> shown_{0};
};

// Where a device's RTP packets go: an outgoing stream.
class PacketSink {
 public:
  virtual ~PacketSink() = default;
  // From the device's streaming thread.
  virtual void sendRtp(Kind kind, std::span<const uint8_t> rtp) = 0;
};

// One capture device's pipeline: pictures for the displays that show it and
// encoded RTP packets for the streams that send it. Starts with its first
// user; the encoder's input is shut while no stream sends it.
class DeviceCore {
 public:
  DeviceCore(Kind kind, std::string name, GstElement* source);
  ~DeviceCore();
  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  void addView(std::shared_ptr<FrameMailbox> view);
  void addSender(const std::shared_ptr<PacketSink>& sink);
  void removeSender(const PacketSink* sink);
  bool running() const { return pipeline_ != nullptr; }
  // Asks the encoder for a key frame now (a receiver that just joined, or
  // lost pictures, needs one); at most one every 300 ms. Any thread.
  void requestKeyFrame();

 private:
  void start();
  void openValve(bool open);
  static GstFlowReturn onView(GstElement* sink, gpointer self);
  static GstFlowReturn onRtp(GstElement* sink, gpointer self);

  Kind kind_;
  std::string name_;
  std::atomic<double> lastKeyFrameRequest_{-1e9};
  GstElement* source_;  // owned until the pipeline takes it
  Pipeline pipeline_;
  bool failed_ = false;
  std::mutex mutex_;
  std::vector<std::weak_ptr<FrameMailbox>> views_;
  std::vector<std::weak_ptr<PacketSink>> senders_;
};

class GstCamera : public Camera {
 public:
  explicit GstCamera(std::shared_ptr<DeviceCore> core) : core_(std::move(core)) {}
  std::string name() const override { return core_->name(); }
  DeviceCore& core() { return *core_; }

 private:
  std::shared_ptr<DeviceCore> core_;
};

class GstMicrophone : public Microphone {
 public:
  explicit GstMicrophone(std::shared_ptr<DeviceCore> core) : core_(std::move(core)) {}
  std::string name() const override { return core_->name(); }
  DeviceCore& core() { return *core_; }

 private:
  std::shared_ptr<DeviceCore> core_;
};

// The devices side of a GStreamer media service: the default camera and
// microphone (one object each while anyone holds it, so a device opens
// once), and a camera shown in a video display.
class DeviceMedia : public MediaService {
 public:
  explicit DeviceMedia(const MediaSettings& settings) : settings_(settings) {}
  std::shared_ptr<Camera> defaultCamera() override;
  std::shared_ptr<Microphone> defaultMicrophone() override;
  void show(const std::shared_ptr<Camera>& camera, const std::shared_ptr<VideoDisplay>& view) override;
  using MediaService::show;

 protected:
  MediaSettings settings_;

 private:
  std::weak_ptr<Camera> camera_;
  std::weak_ptr<Microphone> microphone_;
};

// A stream of one of our transports, which counts what it does.
class StatsStream : public MediaStream {
 public:
  virtual MediaStreamStats stats() = 0;
};

// Sends the devices attached to a stream with `sink` while `on`; how it
// registers with each device's pipeline.
void sendDevices(Camera* camera, Microphone* microphone, const std::shared_ptr<PacketSink>& sink, bool on);

std::unique_ptr<MediaService> makeServerlessMedia(const MediaSettings& settings);
std::unique_ptr<MediaService> makeServerMedia(const MediaSettings& settings);

// The default device of a kind as the settings ask: the system's (through
// the device monitor), a test source, or none.
std::shared_ptr<DeviceCore> openDefaultDevice(Kind kind, const MediaSettings& settings);

}  // namespace saltlab::media
