// Cameras and microphones: the system's default devices through the device
// monitor, or test sources standing in for them, each captured by one
// pipeline that makes 160 x 120 pictures and VP8 (or Opus) RTP packets.
#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstdio>

#include "platform/diagnostics.h"
#include "platform/display/media_display.h"
#include "platform/services/gst_media.h"

namespace saltlab::media {

namespace {

// After the source: one size and rate for the picture and the encoder; the
// encoder's input stays shut (while its stickies pass) until a stream sends.
// Key frames come every second, so a peer that joins sees a picture soon.
const char* const kCameraPipeline =
    "videoconvert ! videoscale ! videorate ! "
    "video/x-raw,format=I420,width=160,height=120,framerate=15/1,pixel-aspect-ratio=1/1 ! tee name=split "
    "split. ! queue max-size-buffers=2 leaky=downstream ! videoconvert ! video/x-raw,format=BGRA ! "
    "appsink name=view sync=false async=false max-buffers=1 drop=true "
    "split. ! queue max-size-buffers=4 leaky=downstream ! valve name=gate drop=true drop-mode=forward-sticky-events ! "
    "vp8enc deadline=1 cpu-used=8 lag-in-frames=0 keyframe-max-dist=15 end-usage=cbr target-bitrate=160000 "
    "threads=1 ! rtpvp8pay pt=96 mtu=1200 ! appsink name=rtp sync=false async=false";

// The valve sits before the encoder, so while no stream sends, no sound is encoded. There is no
// "view" sink here, which start() relies on to tell that there are no pictures to deliver.
const char* const kMicrophonePipeline =
    "audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! "
    "valve name=gate drop=true drop-mode=forward-sticky-events ! "
    "opusenc bitrate=32000 frame-size=20 ! rtpopuspay pt=97 mtu=1200 ! appsink name=rtp sync=false async=false";

// Returns a floating reference, which DeviceCore's constructor takes over, or null when the
// element cannot be made.
GstElement* testSource(Kind kind, const MediaSettings& settings) {
  if (kind == Kind::Video) {
    GstElement* e = gst_element_factory_make("videotestsrc", nullptr);
    if (e) {
      g_object_set(e, "is-live", TRUE, nullptr);
      gst_util_set_object_arg(G_OBJECT(e), "pattern", "ball");
      // The OR makes the colour opaque: 0x336699 becomes 0xFF336699.
      g_object_set(e, "background-color", guint(0xFF000000u | settings.testColour), "foreground-color",
                   guint(0xFFFFFFFFu), nullptr);
    }
    return e;
  }
  GstElement* e = gst_element_factory_make("audiotestsrc", nullptr);
  // At 48000 samples a second, 960 samples last 20 ms, the frame size the Opus encoder is given.
  if (e) g_object_set(e, "is-live", TRUE, "freq", settings.testToneHz, "volume", 0.2, "samplesperbuffer", 960, nullptr);
  return e;
}

// The system's default device of a kind: the one marked default, else the first.
GstElement* systemSource(Kind kind, std::string& name) {
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  GstCaps* caps = gst_caps_new_empty_simple(kind == Kind::Video ? "video/x-raw" : "audio/x-raw");
  gst_device_monitor_add_filter(monitor, kind == Kind::Video ? "Video/Source" : "Audio/Source", caps);
  gst_caps_unref(caps);
  // The monitor is not started, so this probes for the devices present now; one plugged in later
  // is not noticed by this call.
  GList* devices = gst_device_monitor_get_devices(monitor);
  GstDevice* chosen = nullptr;
  for (GList* d = devices; d; d = d->next) {
    auto* device = GST_DEVICE(d->data);
    gboolean isDefault = FALSE;
    if (GstStructure* props = gst_device_get_properties(device)) {
      gst_structure_get_boolean(props, "is-default", &isDefault);
      gst_structure_free(props);
    }
    // With devices A, B (default) and C, A is taken first, B replaces it and the loop stops. With
    // none marked, A stays.
    if (!chosen || isDefault) chosen = device;
    if (isDefault) break;
  }
  GstElement* source = nullptr;
  if (chosen) {
    gchar* display = gst_device_get_display_name(chosen);
    name = display ? display : "device";
    g_free(display);
    // The chosen device is borrowed from the list, so the element has to be made before the list
    // is freed.
    source = gst_device_create_element(chosen, nullptr);
  }
  g_list_free_full(devices, gst_object_unref);
  gst_object_unref(monitor);
  return source;
}

}  // namespace

// Sinking the source's floating reference makes this object its owner until start() passes it on.
DeviceCore::DeviceCore(Kind kind, std::string name, GstElement* source)
    : kind_(kind), name_(std::move(name)), source_(GST_ELEMENT(gst_object_ref_sink(source))) {}

DeviceCore::~DeviceCore() {
  // Must come first: releasing the pipeline joins the streaming threads, whose callbacks use this
  // object. Left to the members' own destruction, the sender and view lists and the mutex would go
  // before the pipeline, as they are declared after it.
  pipeline_.reset();
  if (source_) gst_object_unref(source_);
}

void DeviceCore::start() {
  // Every new user calls this, and only the first call does the work. A failure is remembered, so
  // a device that could not start is not tried again by this object.
  if (pipeline_ || failed_) return;
  std::string error;
  GstElement* source = source_;
  // Cleared so that the destructor does not release a source that is given up below.
  source_ = nullptr;
  pipeline_ = pipelineFrom(source, kind_ == Kind::Video ? kCameraPipeline : kMicrophonePipeline, &error);
  gst_object_unref(source);  // the pipeline holds it now, or it is gone
  if (!pipeline_) {
    failed_ = true;
    diag("media: cannot capture from " + name_ + ": " + error);
    return;
  }
  std::string device = name_;
  // Captures a copy of the name, not this object: the posted call may run after the device is
  // gone.
  handleBus(pipeline_.get(), [device](const std::string& text) {
    postToUi([device, text] { diag("media: " + device + ": " + text); });
  });
  // Callbacks are set before the pipeline plays, so the first sample already finds them. They hold
  // a bare pointer to this object, valid because the destructor stops the pipeline first.
  GstAppSinkCallbacks rtp{};
  rtp.new_sample = [](GstAppSink* sink, gpointer self) { return onRtp(GST_ELEMENT(sink), self); };
  gst_app_sink_set_callbacks(GST_APP_SINK(element(pipeline_.get(), "rtp")), &rtp, this, nullptr);
  if (GstElement* view = element(pipeline_.get(), "view")) {
    GstAppSinkCallbacks pictures{};
    pictures.new_sample = [](GstAppSink* sink, gpointer self) { return onView(GST_ELEMENT(sink), self); };
    gst_app_sink_set_callbacks(GST_APP_SINK(view), &pictures, this, nullptr);
  }
  if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    diag("media: " + name_ + " does not start");
    pipeline_.reset();
    failed_ = true;
  }
}

void DeviceCore::addView(std::shared_ptr<FrameMailbox> view) {
  {
    std::lock_guard lock(mutex_);
    views_.push_back(std::move(view));
  }
  start();
}

void DeviceCore::addSender(const std::shared_ptr<PacketSink>& sink) {
  {
    std::lock_guard lock(mutex_);
    // Once each: a sink added twice would send every packet twice.
    bool known = std::any_of(senders_.begin(), senders_.end(), [&](auto& s) { return s.lock() == sink; });
    if (!known) senders_.push_back(sink);
  }
  start();
  // After start(), because the valve exists only once the pipeline does; if starting failed, this
  // does nothing.
  openValve(true);
}

// Also clears out senders that have died, so they cannot keep the valve open. When the last one
// goes, encoding stops but the pipeline runs on for the displays.
void DeviceCore::removeSender(const PacketSink* sink) {
  bool any;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(senders_, [sink](auto& s) {
      auto live = s.lock();
      return !live || live.get() == sink;
    });
    any = !senders_.empty();
  }
  if (!any) openValve(false);
}

void DeviceCore::requestKeyFrame() {
  double now = steadyMs(), last = lastKeyFrameRequest_;
  // The exchange lets one of several threads through: if two read the same last time, the first to
  // store its own wins and the other returns. After a request at 1000 ms, one at 1250 is dropped
  // and one at 1300 passes.
  if (kind_ != Kind::Video || now - last < 300 || !lastKeyFrameRequest_.compare_exchange_strong(last, now)) return;
  // The pipeline is in place while anyone sends (that is who asks).
  if (!pipeline_) return;
  // Upstream from the packets' end, through the payloader, to the encoder.
  if (GstElement* rtp = element(pipeline_.get(), "rtp"))
    gst_element_send_event(rtp, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
}

void DeviceCore::openValve(bool open) {
  if (!pipeline_) return;
  // The property says whether to drop, so it is the reverse of open.
  if (GstElement* gate = element(pipeline_.get(), "gate")) g_object_set(gate, "drop", open ? FALSE : TRUE, nullptr);
}

// Runs on a streaming thread. Live mailboxes are copied out under the lock and filled after it, so
// a slow picture copy does not hold up addView on another thread.
GstFlowReturn DeviceCore::onView(GstElement* sink, gpointer data) {
  auto* self = static_cast<DeviceCore*>(data);
  GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
  if (!sample) return GST_FLOW_OK;
  std::vector<std::shared_ptr<FrameMailbox>> views;
  {
    std::lock_guard lock(self->mutex_);
    std::erase_if(self->views_, [](auto& v) {
      auto live = v.lock();
      return !live || live->viewGone();
    });
    for (auto& v : self->views_)
      if (auto live = v.lock()) views.push_back(std::move(live));
  }
  for (auto& v : views) v->put(sample);
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

// Works as onView does, for packets. Since sending happens outside the lock, a sink removed
// meanwhile may still get this one packet; the shared pointer keeps it alive until then.
GstFlowReturn DeviceCore::onRtp(GstElement* sink, gpointer data) {
  auto* self = static_cast<DeviceCore*>(data);
  GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
  if (!sample) return GST_FLOW_OK;
  std::vector<std::shared_ptr<PacketSink>> senders;
  {
    std::lock_guard lock(self->mutex_);
    std::erase_if(self->senders_, [](auto& s) { return s.expired(); });
    for (auto& s : self->senders_)
      if (auto live = s.lock()) senders.push_back(std::move(live));
  }
  GstMapInfo map;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // The bytes are mapped only until the unmap below, so a sink that needs them later must copy
    // them.
    for (auto& s : senders) s->sendRtp(self->kind_, {map.data, map.size});
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

void sendDevices(Camera* camera, Microphone* microphone, const std::shared_ptr<PacketSink>& sink, bool on) {
  DeviceCore* cores[2] = {nullptr, nullptr};
  // The cast gives null for a missing camera or one of another kind, and that device is then
  // passed over.
  if (auto* c = dynamic_cast<GstCamera*>(camera)) cores[0] = &c->core();
  if (auto* m = dynamic_cast<GstMicrophone*>(microphone)) cores[1] = &m->core();
  for (DeviceCore* core : cores) {
    if (!core) continue;
    if (on) core->addSender(sink);
    else core->removeSender(sink.get());
  }
}

// The weak pointer shares one camera among its holders without keeping the device open; when the
// last holder lets go, the next call opens it afresh. A failed opening is not stored, so it is
// tried again.
std::shared_ptr<Camera> DeviceMedia::defaultCamera() {
  if (auto c = camera_.lock()) return c;
  auto core = openDefaultDevice(Kind::Video, settings_);
  if (!core) return nullptr;
  auto c = std::make_shared<GstCamera>(std::move(core));
  camera_ = c;
  return c;
}

std::shared_ptr<Microphone> DeviceMedia::defaultMicrophone() {
  if (auto m = microphone_.lock()) return m;
  auto core = openDefaultDevice(Kind::Audio, settings_);
  if (!core) return nullptr;
  auto m = std::make_shared<GstMicrophone>(std::move(core));
  microphone_ = m;
  return m;
}

namespace {

// A camera shown in a display: kept open, and its pictures delivered, for
// as long as the display holds this.
struct ShownCamera {
  // Keeps the device's core, and so its pipeline, alive.
  std::shared_ptr<Camera> camera;
  // The core holds mailboxes weakly, so this is the reference that keeps pictures coming; when the
  // display drops it, the next picture's sweep removes the entry.
  std::shared_ptr<FrameMailbox> mailbox;
};

}  // namespace

void DeviceMedia::show(const std::shared_ptr<Camera>& camera, const std::shared_ptr<VideoDisplay>& view) {
  if (!view) return;
  auto* c = dynamic_cast<GstCamera*>(camera.get());
  if (!c) {
    // No camera, or one not made here, clears the display, which also lets go of a camera shown
    // before.
    view->setSource(nullptr);
    return;
  }
  // The mailbox points back to the display weakly; a strong pointer would form a cycle, and
  // neither would be freed.
  auto shown = std::make_shared<ShownCamera>(ShownCamera{camera, std::make_shared<FrameMailbox>(view)});
  c->core().addView(shown->mailbox);
  view->setSource(shown);
}

std::shared_ptr<DeviceCore> openDefaultDevice(Kind kind, const MediaSettings& settings) {
  if (settings.devices == MediaSettings::Devices::None || !gstStarted(nullptr)) return nullptr;
  std::string name;
  GstElement* source = nullptr;
  if (settings.devices == MediaSettings::Devices::TestSources) {
    source = testSource(kind, settings);
    char colour[16];
    // Masked to 24 bits and padded to six digits, so 0xFF gives "test camera 0000FF".
    std::snprintf(colour, sizeof colour, "%06X", settings.testColour & 0xFFFFFF);
    name = kind == Kind::Video ? std::string("test camera ") + colour
                               : "test microphone " + std::to_string(int(settings.testToneHz)) + " Hz";
  } else {
    source = systemSource(kind, name);
  }
  // Reached when the system has no such device or the element could not be made; callers then get
  // no device.
  if (!source) return nullptr;
  return std::make_shared<DeviceCore>(kind, std::move(name), source);
}

}  // namespace saltlab::media
