// Starting GStreamer, building pipelines, and handing pictures and reports
// from streaming threads to the user-interface thread.
#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <cstring>

#include "platform/display/media_display.h"
#include "platform/services/gst_media.h"

namespace saltlab::media {

void postToUi(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

double steadyMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The static initializer starts GStreamer on the first call and keeps the outcome for the life of
// the process, so a failure is not retried. `why` is left alone on success.
bool gstStarted(std::string* why) {
  static std::string failure = [] {
    GError* error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error)) return std::string();
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return "GStreamer does not start: " + text;
  }();
  if (!failure.empty() && why) *why = failure;
  return failure.empty();
}

std::string firstMissingElement(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory) return name;
    gst_object_unref(factory);
  }
  return {};
}

std::string soundSink(bool play) {
  // Samples are discarded without waiting for the clock, and async=false keeps the sink from
  // holding up the pipeline's change of state until a first buffer comes.
  const std::string silent = "fakesink sync=false async=false";
  if (!play) return silent;
  GstElement* probe = gst_element_factory_make("autoaudiosink", nullptr);
  if (!probe) return silent;
  // Going to READY makes the element pick and open a real output, which creating it alone does not
  // prove possible.
  bool works = gst_element_set_state(probe, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  gst_element_set_state(probe, GST_STATE_NULL);
  gst_object_unref(probe);
  return works ? "autoaudiosink sync=false" : silent;
}

void PipelineRelease::operator()(GstElement* pipeline) const {
  // An element must be back in NULL before its last reference goes; this also stops the pipeline's
  // streaming threads.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
}

// Takes over a floating `source` whatever the outcome: it is sunk and released when `rest` does
// not parse, and otherwise belongs to the pipeline.
Pipeline pipelineFrom(GstElement* source, const std::string& rest, std::string* error) {
  GError* parseError = nullptr;
  // TRUE gives the bin ghost pads for its unlinked ends; without them the link below would find no
  // pad.
  GstElement* tail = gst_parse_bin_from_description(rest.c_str(), TRUE, &parseError);
  if (!tail) {
    if (error) *error = parseError ? parseError->message : "cannot build " + rest;
    if (parseError) g_error_free(parseError);
    gst_object_unref(gst_object_ref_sink(source));
    return nullptr;
  }
  if (parseError) g_error_free(parseError);
  Pipeline pipeline(gst_pipeline_new(nullptr));
  gst_bin_add_many(GST_BIN(pipeline.get()), source, tail, nullptr);
  if (!gst_element_link(source, tail)) {
    if (error) *error = "the source does not fit " + rest;
    return nullptr;
  }
  return pipeline;
}

// The handler runs on whichever thread posts the message, so `onError` must be fit for streaming
// threads. Every message is dropped here, so none waits on the bus for a later reader.
void handleBus(GstElement* pipeline, std::function<void(const std::string&)> onError) {
  using Handler = std::function<void(const std::string&)>;
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_set_sync_handler(
      bus,
      [](GstBus*, GstMessage* message, gpointer data) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
          GError* error = nullptr;
          gst_message_parse_error(message, &error, nullptr);
          std::string text = std::string(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + ": " +
                             (error ? error->message : "error");
          if (error) g_error_free(error);
          (*static_cast<Handler*>(data))(text);
        }
        gst_message_unref(message);  // a dropped message is the handler's to free
        return GST_BUS_DROP;
      },
      new Handler(std::move(onError)), [](gpointer data) { delete static_cast<Handler*>(data); });
  gst_object_unref(bus);
}

// The search goes into nested bins, so it also finds elements in the bin that pipelineFrom adds.
// The caller gets a borrowed pointer and must not unref it.
GstElement* element(GstElement* pipeline, const char* name) {
  GstElement* e = gst_bin_get_by_name(GST_BIN(pipeline), name);
  if (e) gst_object_unref(e);  // the pipeline keeps its own reference
  return e;
}

// Dropping discards this one buffer and lets the stream go on; a buffer that cannot be mapped goes
// the same way.
GstPadProbeReturn dropUnacceptableVp8(GstPad*, GstPadProbeInfo* info, gpointer) {
  GstMapInfo map;
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_DROP;
  bool ok = acceptableVp8Frame({map.data, map.size});
  gst_buffer_unmap(buffer, &map);
  return ok ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

// ---- pictures for the display tree ----

void FrameMailbox::put(GstSample* sample) {
  GstVideoInfo info;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstCaps* caps = gst_sample_get_caps(sample);
  if (!buffer || !caps || !gst_video_info_from_caps(&info, caps)) return;
  // The copy below reads one plane of four-byte pixels, so other formats are ignored and the
  // previous picture stays.
  if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRA) return;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return;
  int width = GST_VIDEO_FRAME_WIDTH(&frame), height = GST_VIDEO_FRAME_HEIGHT(&frame);
  // A row may be padded beyond width * 4 bytes, so rows are found by stride and packed tightly
  // into pixels_.
  int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
  auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    pixels_.resize(size_t(width) * height);
    // BGRA bytes are 0xAARRGGBB words on this byte order; made opaque, they
    // are premultiplied as they stand.
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
      uint32_t* out = &pixels_[size_t(y) * width];
      for (int x = 0; x < width; ++x) out[x] = row[x] | 0xFF000000u;
    }
    width_ = width;
    height_ = height;
    // At most one delivery is pending. If three frames come before the UI thread runs, the first
    // posts, the others overwrite the pixels, and only the third is shown.
    post = !posted_;
    posted_ = true;
  }
  gst_video_frame_unmap(&frame);
  if (post) postToUi([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->deliver();
    });
}

void FrameMailbox::deliver() {
  auto view = view_.lock();
  std::lock_guard lock(mutex_);
  // Cleared before the early return: left set, it would keep put() from ever posting again.
  posted_ = false;
  if (!view || width_ <= 0) return;
  if (!surface_ || surface_->width() != width_ || surface_->height() != height_)
    surface_ = std::make_shared<BitmapSurface>(width_, height_, false, 0xFF000000);
  std::memcpy(surface_->data(), pixels_.data(), pixels_.size() * 4);
  surface_->touch();
  view->setFrame(surface_);
  ++shown_;
}

}  // namespace saltlab::media
