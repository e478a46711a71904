#include "platform/services/webrtc_peer.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>

#include <mutex>
#include <thread>

#include "platform/diagnostics.h"

namespace saltlab::media {

namespace {

// The public fields of webrtcbin's session description (a boxed type that
// its library registers): all we read or make of it. Copies are made with
// the type's own copy function, so the library allocates what it frees.
struct SessionDescriptionFields {
  int type;
  GstSDPMessage* sdp;
};

int enumValue(const char* typeName, const char* nick) {
  GType type = g_type_from_name(typeName);
  if (!type) return -1;
  auto* klass = static_cast<GEnumClass*>(g_type_class_ref(type));
  GEnumValue* v = g_enum_get_value_by_nick(klass, nick);
  int value = v ? v->value : -1;
  g_type_class_unref(klass);
  return value;
}

bool hasProperty(gpointer object, const char* name) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(object), name) != nullptr;
}

// Runs `fn` on the user-interface thread with the core, if it still lives.
template <class Core, class Fn>
void onUi(const std::weak_ptr<Core>& weak, Fn fn) {
  postToUi([weak, fn = std::move(fn)]() mutable {
    if (auto core = weak.lock()) fn(*core);
  });
}

template <class T>
void deleteBoxed(gpointer data) {
  delete static_cast<T*>(data);
}

const char* const kVideoRtpCaps = "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";
const char* const kAudioRtpCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=97,clock-rate=48000,encoding-params=(string)2";

// Received VP8, checked frame by frame before the decoder, into pictures of our size.
const char* const kVideoDecode =
    "rtpvp8depay name=depay wait-for-keyframe=true ! vp8dec max-errors=-1 ! videoconvert ! videoscale ! "
    "video/x-raw,format=BGRA,width=160,height=120 ! appsink name=pictures sync=false async=false max-buffers=1 drop=true";

}  // namespace

// ---- what a playing stream's subscribers share ----

bool Reception::admit(uint64_t feed) {
  bool ok;
  {
    std::lock_guard lock(mutex_);
    double now = steadyMs();
    ok = follower_.follows(feed, now);
    if (ok) follower_.heard(now);
  }
  ++(ok ? accepted_ : dropped_);
  return ok;
}

void Reception::gone(uint64_t feed) {
  std::lock_guard lock(mutex_);
  follower_.gone(feed);
}

std::optional<uint64_t> Reception::following() {
  std::lock_guard lock(mutex_);
  follower_.expire(steadyMs());
  return follower_.followed();
}

void Reception::showIn(std::shared_ptr<FrameMailbox> mailbox) {
  std::lock_guard lock(mutex_);
  mailbox_ = std::move(mailbox);
}

void Reception::picture(GstSample* sample) {
  std::shared_ptr<FrameMailbox> mailbox;
  {
    std::lock_guard lock(mutex_);
    mailbox = mailbox_;
  }
  if (mailbox) mailbox->put(sample);
}

MediaStreamStats Reception::stats() {
  MediaStreamStats s;
  s.accepted = accepted_;
  s.dropped = dropped_;
  s.audioBuffers = sound_;
  std::lock_guard lock(mutex_);
  s.framesShown = mailbox_ ? mailbox_->shown() : 0;
  return s;
}

// ---- the peer connection ----

struct WebRtcPeer::Core : std::enable_shared_from_this<Core> {
  Pipeline pipeline;
  GstElement* webrtc = nullptr;  // the pipeline's
  PeerEvents events;
  std::mutex mutex;
  GstElement* sources[2] = {nullptr, nullptr};  // publisher: video, audio (our references)
  // The synchronisation source of each, in its caps (so in our offer) and
  // written into every packet sent: the devices' packets are shared by every
  // stream that sends them.
  uint32_t ssrc[2] = {0, 0};
  std::atomic<uint64_t> sent{0};
  // Publisher, user-interface thread: an offer asked for; webrtcbin ready
  // for it (every sink pad has its caps); the offer made.
  bool offerWanted = false, negotiable = false, offered = false;

  ~Core() {
    {
      std::lock_guard lock(mutex);
      for (auto*& s : sources)
        if (s) {
          gst_object_unref(s);
          s = nullptr;
        }
    }
    pipeline.reset();  // joins the streaming threads
  }

  bool build(int latencyMs, const std::string& turnServer, std::string* error) {
    pipeline.reset(gst_pipeline_new(nullptr));
    webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!webrtc) return fail(error, "this machine lacks webrtcbin");
    gst_bin_add(GST_BIN(pipeline.get()), webrtc);
    gst_util_set_object_arg(G_OBJECT(webrtc), "bundle-policy", "max-bundle");
    g_object_set(webrtc, "latency", guint(latencyMs), nullptr);
    if (!turnServer.empty()) g_object_set(webrtc, "turn-server", turnServer.c_str(), nullptr);
    if (!quietIce(error)) return false;
    std::weak_ptr<Core> weak = weak_from_this();
    g_signal_connect_data(webrtc, "on-ice-candidate", G_CALLBACK(onCandidate), new std::weak_ptr<Core>(weak),
                          [](gpointer d, GClosure*) { deleteBoxed<std::weak_ptr<Core>>(d); }, GConnectFlags(0));
    g_signal_connect_data(webrtc, "notify::ice-gathering-state", G_CALLBACK(onGathering),
                          new std::weak_ptr<Core>(weak),
                          [](gpointer d, GClosure*) { deleteBoxed<std::weak_ptr<Core>>(d); }, GConnectFlags(0));
    g_signal_connect_data(webrtc, "notify::connection-state", G_CALLBACK(onConnection), new std::weak_ptr<Core>(weak),
                          [](gpointer d, GClosure*) { deleteBoxed<std::weak_ptr<Core>>(d); }, GConnectFlags(0));
    handleBus(pipeline.get(), [weak](const std::string& text) {
      onUi(weak, [text](Core& c) {
        if (c.events.failed) c.events.failed(text);
      });
    });
    return true;
  }

  // No UPnP (its discovery multicasts on the network) and no ICE over TCP:
  // candidates are the machine's own addresses, over UDP.
  bool quietIce(std::string* error) {
    GObject* ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice) return fail(error, "webrtcbin has no ICE agent");
    if (hasProperty(ice, "ice-tcp")) g_object_set(ice, "ice-tcp", FALSE, nullptr);
    GObject* agent = nullptr;
    if (hasProperty(ice, "agent")) g_object_get(ice, "agent", &agent, nullptr);
    bool quiet = agent && hasProperty(agent, "upnp");
    if (quiet) g_object_set(agent, "upnp", FALSE, "ice-tcp", FALSE, nullptr);
    if (agent) g_object_unref(agent);
    g_object_unref(ice);
    return quiet || fail(error, "cannot turn the ICE agent's UPnP off");
  }

  // A sending m-line fed by an application source of RTP packets.
  bool addSender(int index, const char* caps, std::string* error) {
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    if (!src) return fail(error, "this machine lacks appsrc");
    ssrc[index] = g_random_int_range(1, G_MAXINT32);
    GstCaps* c = gst_caps_from_string(caps);
    gst_caps_set_simple(c, "ssrc", G_TYPE_UINT, ssrc[index], nullptr);
    g_object_set(src, "caps", c, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "max-bytes",
                 guint64(256 * 1024), nullptr);
    gst_caps_unref(c);
    if (hasProperty(src, "leaky-type")) gst_util_set_object_arg(G_OBJECT(src), "leaky-type", "downstream");
    gst_bin_add(GST_BIN(pipeline.get()), src);
    GstPad* sink = gst_element_request_pad_simple(webrtc, "sink_%u");
    GstPad* out = gst_element_get_static_pad(src, "src");
    // A receiver's request for a key frame stops at our source: pass it on to
    // the camera's encoder.
    if (index == 0 && events.keyFrame)
      gst_pad_add_probe(
          out, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
          [](GstPad*, GstPadProbeInfo* info, gpointer d) {
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            if (event && gst_video_event_is_force_key_unit(event)) (*static_cast<std::function<void()>*>(d))();
            return GST_PAD_PROBE_OK;
          },
          new std::function<void()>(events.keyFrame), deleteBoxed<std::function<void()>>);
    bool linked = sink && gst_pad_link(out, sink) == GST_PAD_LINK_OK;
    gst_object_unref(out);
    if (linked) {
      GObject* transceiver = nullptr;
      g_object_get(sink, "transceiver", &transceiver, nullptr);
      if (transceiver) {
        gst_util_set_object_arg(transceiver, "direction", "sendonly");
        g_object_unref(transceiver);
      }
    }
    if (sink) gst_object_unref(sink);
    if (!linked) return fail(error, "cannot link a sender to webrtcbin");
    std::lock_guard lock(mutex);
    sources[index] = GST_ELEMENT(gst_object_ref(src));
    return true;
  }

  // webrtcbin says negotiation is needed once every sink pad has received
  // caps (and again whenever that changes): only then does an offer carry
  // every source.
  void awaitNegotiation() {
    g_signal_connect_data(webrtc, "on-negotiation-needed", G_CALLBACK(onNegotiationNeeded),
                          new std::weak_ptr<Core>(weak_from_this()),
                          [](gpointer d, GClosure*) { deleteBoxed<std::weak_ptr<Core>>(d); }, GConnectFlags(0));
  }

  // Makes the one offer of this peer once it is both wanted and possible.
  void offerWhenReady() {
    if (!offerWanted || !negotiable || offered) return;
    offered = true;
    g_signal_emit_by_name(webrtc, "create-offer", nullptr, descriptionPromise("offer"));
  }

  static void onNegotiationNeeded(GstElement*, gpointer data) {
    onUi(*static_cast<std::weak_ptr<Core>*>(data), [](Core& c) {
      c.negotiable = true;
      c.offerWhenReady();
    });
  }

  bool play(std::string* error) {
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
      return fail(error, "webrtcbin does not start");
    return true;
  }

  // Sets a description of ours, made from its text.
  bool setLocal(const char* nick, const std::string& sdp) {
    gpointer description = makeDescription(nick, sdp);
    if (!description) return false;
    g_signal_emit_by_name(webrtc, "set-local-description", description, nullptr);
    g_boxed_free(g_type_from_name("GstWebRTCSessionDescription"), description);
    return true;
  }

  static gpointer makeDescription(const char* nick, const std::string& sdp) {
    GType type = g_type_from_name("GstWebRTCSessionDescription");
    // The kind of description, by its value in GStreamer's ABI (the enum's
    // type is registered only once something asks for it by type).
    int sdpType = std::string(nick) == "offer" ? 1 : std::string(nick) == "answer" ? 3 : -1;
    GstSDPMessage* message = nullptr;
    if (!type || sdpType < 0 || gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK) {
      if (message) gst_sdp_message_free(message);
      return nullptr;
    }
    SessionDescriptionFields fields{sdpType, message};
    gpointer description = g_boxed_copy(type, &fields);
    gst_sdp_message_free(message);
    return description;
  }

  // A promise whose reply carries a description under `field` ("offer" or
  // "answer"): its text is set as ours on the user-interface thread.
  GstPromise* descriptionPromise(const char* field) {
    struct Wait {
      std::weak_ptr<Core> core;
      std::string field;
    };
    return gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
          auto* wait = static_cast<Wait*>(data);
          std::string sdp, why = "no " + wait->field + " made";
          if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
            const GstStructure* reply = gst_promise_get_reply(promise);
            const GValue* value = reply ? gst_structure_get_value(reply, wait->field.c_str()) : nullptr;
            if (value && G_VALUE_HOLDS_BOXED(value)) {
              auto* d = static_cast<SessionDescriptionFields*>(g_value_get_boxed(value));
              if (d && d->sdp) {
                gchar* text = gst_sdp_message_as_text(d->sdp);
                sdp = text ? text : "";
                g_free(text);
              }
            } else if (reply && gst_structure_has_field(reply, "error")) {
              GError* error = nullptr;
              gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
              if (error) {
                why = error->message;
                g_error_free(error);
              }
            }
          }
          gst_promise_unref(promise);
          std::string field = wait->field;
          onUi(wait->core, [sdp, why, field](Core& c) {
            if (sdp.empty() || !c.setLocal(field.c_str(), sdp)) {
              if (c.events.failed) c.events.failed(why);
            } else if (c.events.description) {
              c.events.description(sdp);
            }
          });
        },
        new Wait{weak_from_this(), field}, [](gpointer d) { delete static_cast<Wait*>(d); });
  }

  // Reports a description the peer refused.
  GstPromise* checkPromise() {
    return gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
          std::string why;
          if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
            const GstStructure* reply = gst_promise_get_reply(promise);
            if (reply && gst_structure_has_field(reply, "error")) {
              GError* error = nullptr;
              gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
              why = error ? error->message : "refused";
              if (error) g_error_free(error);
            }
          }
          gst_promise_unref(promise);
          if (!why.empty())
            onUi(*static_cast<std::weak_ptr<Core>*>(data), [why](Core& c) {
              if (c.events.failed) c.events.failed("the server's description: " + why);
            });
        },
        new std::weak_ptr<Core>(weak_from_this()), deleteBoxed<std::weak_ptr<Core>>);
  }

  static void onCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
    std::string text = candidate ? candidate : "";
    if (text.empty()) return;
    onUi(*static_cast<std::weak_ptr<Core>*>(data), [mline, text](Core& c) {
      if (c.events.candidate) c.events.candidate(int(mline), text);
    });
  }

  static void onGathering(GstElement* webrtc, GParamSpec*, gpointer data) {
    int state = -1;
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    if (state != enumValue("GstWebRTCICEGatheringState", "complete")) return;
    onUi(*static_cast<std::weak_ptr<Core>*>(data), [](Core& c) {
      if (c.events.candidate) c.events.candidate(0, "");
    });
  }

  static void onConnection(GstElement* webrtc, GParamSpec*, gpointer data) {
    int state = -1;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    if (state != enumValue("GstWebRTCPeerConnectionState", "failed")) return;
    onUi(*static_cast<std::weak_ptr<Core>*>(data), [](Core& c) {
      if (c.events.failed) c.events.failed("the peer connection failed");
    });
  }

  static bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
  }
};

namespace {

// What a subscriber's streaming threads need: the feed and where it goes.
struct Tap {
  uint64_t feed;
  std::shared_ptr<Reception> reception;
};

Tap* copyTap(const Tap* t) { return new Tap(*t); }
void freeTap(gpointer d) { delete static_cast<Tap*>(d); }

void probe(GstElement* e, const char* pad, GstPadProbeType type, GstPadProbeCallback callback, const Tap* tap) {
  if (!e) return;
  GstPad* p = gst_element_get_static_pad(e, pad);
  if (!p) return;
  gst_pad_add_probe(p, type, callback, copyTap(tap), freeTap);
  gst_object_unref(p);
}

// A received pad: the followed feed's RTP goes on to a decoder; the rest is dropped.
void onReceivedPad(GstElement* webrtc, GstPad* pad, gpointer data) {
  auto* tap = static_cast<Tap*>(data);
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const GstStructure* s = caps && gst_caps_get_size(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
  const char* media = s ? gst_structure_get_string(s, "media") : nullptr;
  const char* encoding = s ? gst_structure_get_string(s, "encoding-name") : nullptr;
  std::string description;
  bool video = false;
  if (media && encoding && g_str_equal(media, "video") && g_ascii_strcasecmp(encoding, "VP8") == 0) {
    description = kVideoDecode;
    video = true;
  } else if (media && encoding && g_str_equal(media, "audio") && g_ascii_strcasecmp(encoding, "OPUS") == 0) {
    description = "rtpopusdepay ! opusdec name=opus max-errors=-1 plc=true ! audioconvert ! audioresample ! " +
                  soundSink(tap->reception->playSound());
  } else {
    description = "fakesink sync=false async=false";
  }
  if (caps) gst_caps_unref(caps);
  GError* error = nullptr;
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  if (error) g_error_free(error);
  if (!bin) return;
  GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(webrtc));
  if (!pipeline) {
    gst_object_unref(gst_object_ref_sink(bin));
    return;
  }
  gst_bin_add(GST_BIN(pipeline), bin);
  gst_object_unref(pipeline);
  gst_pad_add_probe(
      pad, GST_PAD_PROBE_TYPE_BUFFER,
      [](GstPad*, GstPadProbeInfo*, gpointer d) {
        auto* t = static_cast<Tap*>(d);
        return t->reception->admit(t->feed) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
      },
      copyTap(tap), freeTap);
  if (video) {
    // A key frame announcing a huge picture never reaches the decoder.
    GstElement* depay = gst_bin_get_by_name(GST_BIN(bin), "depay");
    probe(depay, "src", GST_PAD_PROBE_TYPE_BUFFER, dropUnacceptableVp8, tap);
    if (depay) gst_object_unref(depay);
    if (GstElement* pictures = gst_bin_get_by_name(GST_BIN(bin), "pictures")) {
      GstAppSinkCallbacks callbacks{};
      callbacks.new_sample = [](GstAppSink* sink, gpointer d) {
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) return GST_FLOW_OK;
        static_cast<Tap*>(d)->reception->picture(sample);
        gst_sample_unref(sample);
        return GST_FLOW_OK;
      };
      gst_app_sink_set_callbacks(GST_APP_SINK(pictures), &callbacks, copyTap(tap), freeTap);
      gst_object_unref(pictures);
    }
  } else if (GstElement* opus = gst_bin_get_by_name(GST_BIN(bin), "opus")) {
    probe(opus, "src", GST_PAD_PROBE_TYPE_BUFFER,
          [](GstPad*, GstPadProbeInfo*, gpointer d) {
            static_cast<Tap*>(d)->reception->sound();
            return GST_PAD_PROBE_OK;
          },
          tap);
    gst_object_unref(opus);
  }
  gst_element_sync_state_with_parent(bin);
  GstPad* in = gst_element_get_static_pad(bin, "sink");
  if (in) {
    gst_pad_link(pad, in);
    gst_object_unref(in);
  }
}

}  // namespace

std::unique_ptr<WebRtcPeer> WebRtcPeer::publisher(bool audio, bool video, int latencyMs, const std::string& turnServer,
                                                  PeerEvents events, std::string* error) {
  auto core = std::make_shared<Core>();
  core->events = std::move(events);
  if (!core->build(latencyMs, turnServer, error)) return nullptr;
  core->awaitNegotiation();
  if (video && !core->addSender(0, kVideoRtpCaps, error)) return nullptr;
  if (audio && !core->addSender(1, kAudioRtpCaps, error)) return nullptr;
  if (!core->play(error)) return nullptr;
  return std::unique_ptr<WebRtcPeer>(new WebRtcPeer(std::move(core)));
}

std::unique_ptr<WebRtcPeer> WebRtcPeer::subscriber(uint64_t feed, std::shared_ptr<Reception> reception, int latencyMs,
                                                   const std::string& turnServer, PeerEvents events,
                                                   std::string* error) {
  auto core = std::make_shared<Core>();
  core->events = std::move(events);
  if (!core->build(latencyMs, turnServer, error)) return nullptr;
  g_signal_connect_data(core->webrtc, "pad-added", G_CALLBACK(onReceivedPad), new Tap{feed, std::move(reception)},
                        [](gpointer d, GClosure*) { freeTap(d); }, GConnectFlags(0));
  if (!core->play(error)) return nullptr;
  return std::unique_ptr<WebRtcPeer>(new WebRtcPeer(std::move(core)));
}

WebRtcPeer::~WebRtcPeer() = default;

void WebRtcPeer::offer() {
  core_->offerWanted = true;
  core_->offerWhenReady();
}

bool WebRtcPeer::remote(bool isOffer, const std::string& sdp) {
  gpointer description = Core::makeDescription(isOffer ? "offer" : "answer", sdp);
  if (!description) return false;
  g_signal_emit_by_name(core_->webrtc, "set-remote-description", description, core_->checkPromise());
  g_boxed_free(g_type_from_name("GstWebRTCSessionDescription"), description);
  // webrtcbin takes its operations in turn: the answer follows the offer set.
  if (isOffer) g_signal_emit_by_name(core_->webrtc, "create-answer", nullptr, core_->descriptionPromise("answer"));
  return true;
}

void WebRtcPeer::push(Kind kind, std::span<const uint8_t> rtp) {
  if (rtp.size() < kRtpFixedHeader) return;
  int index = kind == Kind::Video ? 0 : 1;
  std::lock_guard lock(core_->mutex);
  GstElement* src = core_->sources[index];
  if (!src) return;
  GstBuffer* buffer = gst_buffer_new_memdup(rtp.data(), rtp.size());
  uint8_t ssrc[4] = {uint8_t(core_->ssrc[index] >> 24), uint8_t(core_->ssrc[index] >> 16),
                     uint8_t(core_->ssrc[index] >> 8), uint8_t(core_->ssrc[index])};
  gst_buffer_fill(buffer, 8, ssrc, 4);
  if (gst_app_src_push_buffer(GST_APP_SRC(src), buffer) == GST_FLOW_OK) ++core_->sent;
}

uint64_t WebRtcPeer::sent() const { return core_->sent; }

namespace {

std::mutex warmUpMutex;
std::thread warmUpThread;
bool warmedUp = false;

}  // namespace

void warmUpDtls() {
  std::lock_guard lock(warmUpMutex);
  if (warmedUp) return;
  warmedUp = true;
  warmUpThread = std::thread([] {
    if (GstElement* e = gst_element_factory_make("dtlsdec", nullptr)) gst_object_unref(gst_object_ref_sink(e));
  });
}

void finishDtlsWarmUp() {
  std::lock_guard lock(warmUpMutex);
  if (warmUpThread.joinable()) warmUpThread.join();
}

}  // namespace saltlab::media
