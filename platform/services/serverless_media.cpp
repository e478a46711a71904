// The serverless media group: participants on one local network meet by IP
// multicast at an address and ports derived from the group name. A published
// stream sends each RTP packet of its camera (VP8) and microphone (Opus)
// behind our header (platform/services/media_wire.h); a played stream takes
// in what the group sends, lets through only its group's and stream's
// packets from one other participant at a time, and decodes them into its
// video display and the speakers.
#include <arpa/inet.h>
#include <gst/app/gstappsink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/diagnostics.h"
#include "platform/display/media_display.h"
#include "platform/services/class_code.h"
#include "platform/services/gst_media.h"
#include "platform/services/media_group.h"
#include "platform/services/multicast_interface.h"

namespace saltlab::media {

namespace {

// Reports to an object's handler later, unless the object is gone by then.
// Objects and their reports both live on the user-interface thread.
void report(const std::shared_ptr<int>& alive, MediaStatusHandler* handler, MediaStatus status,
            std::string detail) {
  // The task holds a weak_ptr to the object's alive token, not the object, so a queued report
  // doesn't prolong its life. The handler pointer leads into the object and may be read only after
  // the expired() test. Destruction happens on this same thread, so it can't slip in between the
  // two.
  postToUi([alive = std::weak_ptr<int>(alive), handler, status, detail = std::move(detail)] {
    if (alive.expired() || !*handler) return;
    MediaStatusHandler h = *handler;  // the handler may replace itself
    h({status, detail});
  });
}

// Reads errno, so it has to run before another system call overwrites the reason;
// GroupSender::fail appends it to its message.
std::string errnoText() { return std::strerror(errno); }

// ---- sending ----

// Sends a stream's packets to its group: a UDP socket per kind, connected to
// the group's address (so a network without a way there shows at once), its
// multicast limited to the local network (a time to live of 1) and looped
// back, so participants on one machine hear each other.
class GroupSender : public PacketSink {
 public:
  // Opens nothing yet: open() has to succeed before the sender is handed to anything that sends.
  GroupSender(std::string group, uint64_t self, const ClassKeys& keys)
      : group_(std::move(group)), self_(self), seal_(keys.seal) {}
  ~GroupSender() override {
    // Entries still at -1 were never opened. After an open() that failed halfway, this closes the
    // sockets it did make.
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }

  // Stops at the first failing step and leaves the sockets made so far to the destructor.
  bool open(const GroupAddress& at, const MulticastInterface& via, std::string* error) {
    for (Kind kind : {Kind::Video, Kind::Audio}) {
      int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      // Stored before any check, so the destructor finds the socket whichever later step fails.
      fds_[index(kind)] = fd;
      if (fd < 0) return fail(error, "no socket: ");
      int ttl = 1, loop = 1;
      sockaddr_in to{};
      to.sin_family = AF_INET;
      // GroupAddress keeps its address and ports in host byte order; the socket call needs network
      // order.
      to.sin_addr.s_addr = htonl(at.address);
      to.sin_port = htons(at.port(kind));
      ip_mreqn out{};
      out.imr_ifindex = int(via.index);
      if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0 ||
          setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0)
        return fail(error, "cannot set up multicast: ");
      // Chosen before connect(), because connecting to a multicast address looks up the route
      // through the interface selected here.
      if (setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out) != 0)
        return fail(error, "cannot send multicast on " + via.name + ": ");
      // Connecting a UDP socket sends nothing. It fixes the destination, which lets send() do
      // without an address, and it reports a missing route now instead of at the first packet.
      if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return fail(error, "no way to " + at.text() + ": ");
    }
    return true;
  }

  // Names the stream that outgoing packets carry; while it is empty, nothing is sent.
  // GroupReceiver::play sets it too, because a stream that only plays still needs a name on its
  // requests for key frames.
  void publish(std::string stream) {
    std::lock_guard lock(mutex_);
    stream_ = std::move(stream);
  }

  void sendRtp(Kind kind, std::span<const uint8_t> rtp) override {
    // One buffer per calling thread, reused from packet to packet: it saves an allocation each
    // time, and camera and microphone threads can't overwrite each other's datagram.
    thread_local std::vector<uint8_t> datagram;
    {
      std::lock_guard lock(mutex_);
      if (stream_.empty()) return;
      // Video and audio count separately, so three video packets and two audio packets use 0, 1, 2
      // and 0, 1. The number is used up even when writePacket refuses the packet. After 4294967295
      // the count goes on at 0.
      uint32_t sequence = sequence_[index(kind)]++;
      if (!writePacket(datagram, kind, group_, stream_, self_, sequence, rtp)) return;
    }
    // Needs no lock: the datagram belongs to this thread and seal_ is not changed after
    // construction. It comes after writePacket, once the datagram is filled.
    sealDatagram(datagram, seal_);
    // With MSG_DONTWAIT a full socket buffer costs this packet instead of stalling the media
    // thread. Only datagrams taken whole are counted.
    if (send(fds_[index(kind)], datagram.data(), datagram.size(), MSG_DONTWAIT) == ssize_t(datagram.size())) ++sent_;
  }

  // Asks `target` for a key frame, on the video port. Any thread.
  void askKeyFrame(uint64_t target) {
    std::vector<uint8_t> datagram;
    uint8_t who[8];
    // Writes the id with its highest byte first, whatever the machine's byte order:
    // 0x0102030405060708 gives 0x01 for i = 0 (shift 56) and 0x08 for i = 7 (shift 0).
    for (int i = 0; i < 8; ++i) who[i] = uint8_t(target >> (56 - 8 * i));
    {
      std::lock_guard lock(mutex_);
      if (stream_.empty()) return;
      // Requests travel on the video port but count with asked_, so they leave no gaps in the
      // video sequence numbers.
      if (!writePacket(datagram, Kind::KeyFrameRequest, group_, stream_, self_, asked_++, who)) return;
    }
    sealDatagram(datagram, seal_);
    (void)send(fds_[0], datagram.data(), datagram.size(), MSG_DONTWAIT);
  }

  // Counts RTP packets only; requests for key frames are not included.
  uint64_t sent() const { return sent_; }

 private:
  // Anything but Video maps to 1, so this must not be used for KeyFrameRequest, which would land
  // on the audio socket. That is why askKeyFrame names fds_[0] itself.
  static int index(Kind kind) { return kind == Kind::Video ? 0 : 1; }
  static bool fail(std::string* error, const std::string& what) {
    if (error) *error = what + errnoText();
    return false;
  }
  int fds_[2] = {-1, -1};
  // Guards stream_, sequence_ and asked_, which the user-interface thread and the media threads
  // share. fds_ is written only by open(), before the sender is shared.
  std::mutex mutex_;
  std::string group_, stream_;
  uint64_t self_;
  std::array<uint8_t, 32> seal_;
  uint32_t sequence_[2] = {0, 0};
  uint32_t asked_ = 0;
  std::atomic<uint64_t> sent_{0};
};

// Where a connection's requests for key frames go: the camera its
// published stream sends. Any thread.
class KeyFrames {
 public:
  // Kept as a weak reference, so a camera nobody else holds can go away; requests then do nothing.
  // A null camera has the same effect.
  void sending(std::weak_ptr<Camera> camera) {
    std::lock_guard lock(mutex_);
    camera_ = std::move(camera);
  }
  void wanted() {
    // The strong reference is taken under the lock but used after it, so the camera can't vanish
    // during the request and sending() needn't wait for it. Cameras other than GstCamera ignore
    // requests.
    std::shared_ptr<Camera> camera;
    {
      std::lock_guard lock(mutex_);
      camera = camera_.lock();
    }
    if (auto* c = dynamic_cast<GstCamera*>(camera.get())) c->core().requestKeyFrame();
  }

 private:
  std::mutex mutex_;
  std::weak_ptr<Camera> camera_;
};

// ---- receiving ----

std::string receivePipeline(const GroupAddress& at, const MulticastInterface& via, const std::string& soundSink) {
  std::string address = at.text();
  // Builds the head of one branch. The caps must be spelled out because a UDP source can't tell
  // what arrives; they describe the RTP packet that is left once onDatagram has removed our
  // header.
  auto source = [&](const char* name, uint16_t port, const char* caps) {
    return std::string("udpsrc name=") + name + " address=" + address + " port=" + std::to_string(port) +
           " multicast-iface=\"" + via.name + "\" mtu=2048 retrieve-sender-address=false caps=\"" + caps + "\" ! ";
  };
  // Two independent branches in one pipeline. The names video, audio, depay, opus and pictures are
  // looked up by GroupReceiver::start and must match. Decoding errors don't stop either branch
  // (max-errors=-1), lost sound is concealed (plc), and the picture sink keeps just the newest
  // frame, so a slow display skips frames instead of falling behind.
  return source("video", at.videoPort, "application/x-rtp,media=video,encoding-name=VP8,clock-rate=90000,payload=96") +
         "rtpvp8depay name=depay wait-for-keyframe=true ! vp8dec max-errors=-1 ! videoconvert ! videoscale ! "
         "video/x-raw,format=BGRA,width=160,height=120 ! "
         "appsink name=pictures sync=false async=false max-buffers=1 drop=true " +
         source("audio", at.audioPort, "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,payload=97") +
         "rtpopusdepay ! opusdec name=opus max-errors=-1 plc=true ! audioconvert ! audioresample ! " + soundSink;
}

// Two sides meet here. GStreamer's streaming threads enter through the pad probes and onPicture;
// the user-interface thread calls play, showIn and stats and runs the timers. What both touch is
// either under mutex_ or atomic.
class GroupReceiver {
 public:
  // `following` hears, on the user-interface thread, when someone (else)
  // is shown (true) and when nobody is any more (false; at first, too).
  // `asker` sends its requests for key frames; `keyFrames` hears those of others.
  GroupReceiver(std::string group, uint64_t self, GroupAddress at, MulticastInterface via, const ClassKeys& keys,
                const MediaSettings& settings, std::function<void(bool)> following,
                std::shared_ptr<GroupSender> asker, std::shared_ptr<KeyFrames> keyFrames)
      : filter_(std::move(group), self,
                [seal = keys.seal](std::span<const uint8_t> d) { return sealValid(d, seal); },
                settings.silenceMs),
        at_(at),
        via_(std::move(via)),
        playSound_(settings.playSound),
        following_(std::move(following)),
        asker_(std::move(asker)),
        keyFrames_(std::move(keyFrames)) {}

  // Builds the pipeline, hooks in the filter, then starts it. If it returns false, no timer is
  // running and pipeline_ is empty, so the receiver can simply be thrown away.
  bool start(std::string* error) {
    GError* parseError = nullptr;
    GstElement* built = gst_parse_launch(receivePipeline(at_, via_, soundSink(playSound_)).c_str(), &parseError);
    // The parser can return a partly built pipeline together with an error, so both have to be
    // released.
    if (parseError) {
      if (error) *error = parseError->message;
      g_error_free(parseError);
      if (built) gst_object_unref(built);
      return false;
    }
    pipeline_.reset(built);
    // The probes keep the addresses of these entries and of this object, so a started receiver
    // must not be moved or copied.
    ports_[0] = {this, Kind::Video};
    ports_[1] = {this, Kind::Audio};
    auto datagrams = GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST);
    // Placed right behind the sources and before the pipeline plays, so no datagram reaches a
    // depayloader unfiltered.
    probe("video", "src", datagrams, onDatagram, &ports_[0]);
    probe("audio", "src", datagrams, onDatagram, &ports_[1]);
    // Sits between the depayloader and the decoder, where packets have already been joined into
    // VP8 frames.
    probe("depay", "src", GST_PAD_PROBE_TYPE_BUFFER, dropUnacceptableVp8, this);
    probe("opus", "src", GST_PAD_PROBE_TYPE_BUFFER, onSound, this);
    GstAppSinkCallbacks pictures{};
    pictures.new_sample = [](GstAppSink* sink, gpointer self) {
      return static_cast<GroupReceiver*>(self)->onPicture(sink);
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(element(pipeline_.get(), "pictures")), &pictures, this, nullptr);
    // Hops to the user-interface thread before touching the receiver. The token is tested there,
    // so an error still queued when the receiver is destroyed does nothing.
    handleBus(pipeline_.get(), [alive = std::weak_ptr<int>(alive_), this](const std::string& text) {
      postToUi([alive, this, text] {
        if (alive.expired()) return;
        diag("media: receiving: " + text);
        restartSoon();
      });
    });
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      if (error) *error = "cannot join " + at_.text();
      pipeline_.reset();
      return false;
    }
    // Comes last, so a failed start doesn't also report that nobody is there.
    watchFollowed();
    return true;
  }

  void play(std::string stream) {
    // The name goes to the sender before the filter starts accepting: the first accepted peer may
    // trigger askKeyFrame at once, and without a name that request would be dropped.
    asker_->publish(stream);
    std::lock_guard lock(mutex_);
    filter_.play(std::move(stream));
  }

  void showIn(std::shared_ptr<FrameMailbox> mailbox) {
    std::lock_guard lock(mutex_);
    // A null mailbox is allowed; onPicture then discards the pictures.
    mailbox_ = std::move(mailbox);
  }

  MediaStreamStats stats() {
    std::lock_guard lock(mutex_);
    MediaStreamStats s;
    s.accepted = accepted_;
    s.dropped = dropped_;
    s.audioBuffers = sound_;
    // Read from the current mailbox, not added up over those that showIn has replaced.
    s.framesShown = mailbox_ ? mailbox_->shown() : 0;
    return s;
  }

 private:
  // A probe callback gets a single pointer, but onDatagram needs both the receiver and the port
  // the datagram came in on.
  struct Port {
    GroupReceiver* self = nullptr;
    Kind kind = Kind::Video;
  };

  void probe(const char* name, const char* pad, GstPadProbeType type, GstPadProbeCallback callback, void* data) {
    // Looking up the pad returns a reference of our own, given back below; the probe stays on the
    // pad without it.
    GstPad* p = gst_element_get_static_pad(element(pipeline_.get(), name), pad);
    gst_pad_add_probe(p, type, callback, data, nullptr);
    gst_object_unref(p);
  }

  // Lets go of a peer silent for the silence time even when nothing else
  // comes, and says who is shown whenever that changes. Checked ten times a
  // second, so a silent peer goes at most 0.1 s after its time.
  void watchFollowed() {
    following_(false);
    // Runs on the user-interface thread. The filter is asked under the lock, but following_ is
    // called after it is released, so the callback doesn't hold up the streaming threads.
    auto check = [alive = std::weak_ptr<int>(alive_), this] {
      if (alive.expired()) return;
      std::optional<uint64_t> now;
      {
        std::lock_guard lock(mutex_);
        filter_.expire(steadyMs());
        now = filter_.followed();
      }
      // Compares ids, not just presence: going from peer 5 to peer 7 calls following_(true) again,
      // going from 5 to none calls following_(false), and an unchanged peer calls nothing.
      if (now == shown_) return;
      shown_ = now;
      following_(now.has_value());
    };
    watch_ = std::make_unique<QTimer>();
    QObject::connect(watch_.get(), &QTimer::timeout, check);
    watch_->start(100);
  }

  // A pipeline that stopped on an error starts again, at most once a second.
  void restartSoon() {
    // One failure can put several errors on the bus; the pending flag folds them into one restart.
    if (restartPending_ || !pipeline_) return;
    restartPending_ = true;
    // Times are in milliseconds. After a restart at 5000, an error at 5300 waits 1000 - 300 = 700,
    // and one at 6500 waits 0. The initial lastRestart_ of -1e9 lets the first restart run without
    // delay.
    double wait = std::max(0.0, 1000 - (steadyMs() - lastRestart_));
    QTimer::singleShot(int(wait), QCoreApplication::instance(), [alive = std::weak_ptr<int>(alive_), this] {
      if (alive.expired()) return;
      restartPending_ = false;
      lastRestart_ = steadyMs();
      // Going down to NULL clears the error and closes the sockets; PLAYING opens them and joins
      // the group again. The probes and the filter's state survive this.
      gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
      gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    });
  }

  // Every datagram: let through the RTP packet inside it, or drop it.
  static GstPadProbeReturn onDatagram(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* port = static_cast<Port*>(data);
    GroupReceiver& self = *port->self;
    // The probe also asks for buffer lists, because one it didn't ask for would pass by
    // unfiltered.
    if (!(GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER)) {
      ++self.dropped_;  // the sources hand over single datagrams only
      return GST_PAD_PROBE_DROP;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_DROP;
    std::span<const uint8_t> rtp;
    Verdict verdict;
    std::optional<uint64_t> newlyFollowed;
    {
      std::lock_guard lock(self.mutex_);
      // On acceptance rtp is a view into the mapped datagram, not a copy. The lock covers both
      // calls, so the newly followed peer is the one this datagram brought.
      verdict = self.filter_.admit({map.data, map.size}, port->kind, steadyMs(), &rtp);
      newlyFollowed = self.filter_.takeNewlyFollowed();
    }
    // Turns the view into a position while the mapping still stands: a packet starting 80 bytes
    // into the datagram gives offset 80. The values are used only for accepted packets.
    size_t offset = rtp.data() - map.data, size = rtp.size();
    gst_buffer_unmap(buffer, &map);
    // Done outside the lock, since it makes a system call. The depayloader waits for a key frame,
    // so without this request a new peer's picture would appear only at its next regular one.
    if (newlyFollowed) self.asker_->askKeyFrame(*newlyFollowed);
    // Someone asks our camera for a key frame. Such a datagram holds nothing to decode, so it is
    // dropped and counted as dropped below.
    if (verdict == Verdict::KeyFrameWanted) self.keyFrames_->wanted();
    if (verdict != Verdict::Accepted) {
      ++self.dropped_;
      return GST_PAD_PROBE_DROP;
    }
    ++self.accepted_;
    // The new buffer shares the datagram's memory and keeps its timestamps. Replacing the buffer
    // in a probe makes us responsible for the old one, hence the unref; the pipeline takes over
    // the new one.
    GstBuffer* inner = gst_buffer_copy_region(buffer, GST_BUFFER_COPY_ALL, offset, size);
    gst_buffer_unref(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = inner;
    return GST_PAD_PROBE_OK;
  }

  static GstPadProbeReturn onSound(GstPad*, GstPadProbeInfo*, gpointer data) {
    ++static_cast<GroupReceiver*>(data)->sound_;
    return GST_PAD_PROBE_OK;
  }

  GstFlowReturn onPicture(GstAppSink* sink) {
    // The pulled sample is ours to release, with or without a mailbox. It can be null when the
    // sink is stopping, which is not an error.
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    std::shared_ptr<FrameMailbox> mailbox;
    {
      std::lock_guard lock(mutex_);
      mailbox = mailbox_;
    }
    if (mailbox) mailbox->put(sample);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  }

  // Lifetime token: its value means nothing. Callbacks queued on the user-interface thread hold it
  // weakly and give up once it has expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // Guards filter_ and mailbox_.
  std::mutex mutex_;
  IncomingFilter filter_;
  std::shared_ptr<FrameMailbox> mailbox_;
  GroupAddress at_;
  MulticastInterface via_;
  bool playSound_;
  Port ports_[2];
  std::atomic<uint64_t> accepted_{0}, dropped_{0}, sound_{0};
  // The restart fields and shown_ are touched only on the user-interface thread and need no lock.
  bool restartPending_ = false;
  double lastRestart_ = -1e9;
  std::function<void(bool)> following_;
  std::optional<uint64_t> shown_;
  std::shared_ptr<GroupSender> asker_;
  std::shared_ptr<KeyFrames> keyFrames_;
  std::unique_ptr<QTimer> watch_;
  // Last, so the pipeline (and its streaming threads) goes first.
  Pipeline pipeline_;
};

// ---- streams, connections, the service ----

class ServerlessStream : public StatsStream {
 public:
  // Failure doesn't throw: it leaves sender_ null, which publish and play test, and the stream
  // stays unusable. The result is posted, so the owner can still set onStatus after construction.
  ServerlessStream(GroupSpec spec, uint64_t self, bool connectionUp, const MediaSettings& settings,
                   std::shared_ptr<KeyFrames> keyFrames)
      : spec_(std::move(spec)), self_(self), settings_(settings), keyFrames_(std::move(keyFrames)) {
    std::string why;
    if (!connectionUp) why = "the connection is not up";
    else if (!spec_.multicastEnabled) why = "the group \"" + spec_.name + "\" allows no streaming";
    else if (!validName(spec_.name)) why = "the group name must have 1 to 64 bytes";
    else if (normalisedClassCode(spec_.classCode) != spec_.classCode) why = "not a class code";
    else {
      // Everything participants must agree on is computed from the group name and class code: the
      // place key goes into the address, the seal key into the packets. Two machines with the same
      // pair therefore meet without exchanging anything.
      keys_ = classKeys(spec_.name, spec_.classCode);
      at_ = groupAddress(spec_.name, keys_.place);
      auto sender = std::make_shared<GroupSender>(spec_.name, self_, keys_);
      via_ = multicastInterface();
      if (sender->open(at_, via_, &why)) sender_ = std::move(sender);
    }
    if (sender_) {
      report(alive_, &onStatus, MediaStatus::StreamConnected,
             "group \"" + spec_.name + "\" at " + at_.text() + " on " + via_.name);
    } else {
      diag("media: stream in \"" + spec_.name + "\" failed: " + why);
      report(alive_, &onStatus, MediaStatus::StreamFailed, why);
    }
  }

  // The devices are shared and may outlive the stream, so they must be told to stop sending to it.
  ~ServerlessStream() override { stopSending(); }

  void attachCamera(std::shared_ptr<Camera> camera) override {
    // Stops while camera_ still names the old camera; after the assignment, the old one could no
    // longer be detached and would go on sending.
    stopSending();
    camera_ = std::move(camera);
    // Requests for key frames must reach the new camera. Before publishing this is left alone,
    // because keyFrames_ is shared with the connection's other streams.
    if (published_) keyFrames_->sending(camera_);
    startSending();
  }

  void attachAudio(std::shared_ptr<Microphone> microphone) override {
    stopSending();
    microphone_ = std::move(microphone);
    startSending();
  }

  // May be called again to change the name; the devices then go on under the new one.
  void publish(const std::string& name) override {
    if (!sender_) return fail("publishing on a stream that is not connected");
    if (!validName(name)) return fail("a stream name must have 1 to 64 bytes");
    sender_->publish(name);
    published_ = true;
    keyFrames_->sending(camera_);
    startSending();
  }

  void play(const std::string& name) override {
    if (!sender_) return fail("playing on a stream that is not connected");
    if (!validName(name)) return fail("a stream name must have 1 to 64 bytes");
    // Built on the first play; later calls only change the name of the stream let through.
    if (!receiver_) {
      // Called once already inside start(), before receiver_ is set, so it must not use receiver_.
      // Clearing the view keeps the last picture of a departed peer from standing still on the
      // screen.
      auto following = [this](bool someone) {
        if (!someone)
          if (auto view = view_.lock()) view->clearFrame();
        report(alive_, &onStatus, someone ? MediaStatus::PeerShown : MediaStatus::NobodyElse, "");
      };
      auto receiver = std::make_unique<GroupReceiver>(spec_.name, self_, at_, via_, keys_, settings_, following,
                                                      sender_, keyFrames_);
      std::string why;
      // The local receiver is discarded on failure, so another play() tries from the beginning.
      if (!receiver->start(&why)) return fail(why);
      receiver_ = std::move(receiver);
      // showIn may have come before play; its mailbox has been waiting in mailbox_.
      if (mailbox_) receiver_->showIn(mailbox_);
    }
    receiver_->play(name);
  }

  // Works before or after play. A null view removes the mailbox, and the view itself is held
  // weakly.
  void showIn(const std::shared_ptr<VideoDisplay>& view) {
    view_ = view;
    mailbox_ = view ? std::make_shared<FrameMailbox>(view) : nullptr;
    if (receiver_) receiver_->showIn(mailbox_);
  }

  MediaStreamStats stats() override {
    MediaStreamStats s = receiver_ ? receiver_->stats() : MediaStreamStats{};
    s.sent = sender_ ? sender_->sent() : 0;
    return s;
  }

 private:
  void fail(const std::string& why) {
    diag("media: " + why);
    report(alive_, &onStatus, MediaStatus::StreamFailed, why);
  }

  // Does nothing until the stream is both connected and published, so attaching devices and
  // publishing may come in either order.
  void startSending() {
    if (published_ && sender_) sendDevices(camera_.get(), microphone_.get(), sender_, true);
  }

  // Doesn't test published_, so it can be called in any state, as the destructor and both attach
  // methods do.
  void stopSending() {
    if (sender_) sendDevices(camera_.get(), microphone_.get(), sender_, false);
  }

  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  GroupSpec spec_;
  uint64_t self_;
  MediaSettings settings_;
  ClassKeys keys_;
  GroupAddress at_;
  MulticastInterface via_;
  std::weak_ptr<VideoDisplay> view_;
  std::shared_ptr<GroupSender> sender_;
  std::shared_ptr<KeyFrames> keyFrames_;
  std::unique_ptr<GroupReceiver> receiver_;
  std::shared_ptr<FrameMailbox> mailbox_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<Microphone> microphone_;
  bool published_ = false;
};

// Joins two 32-bit draws: 0x1 for the high half and 0x2 for the low give 0x100000002. Zero is
// drawn again, so it is never an id.
uint64_t randomSender() {
  std::random_device device;
  uint64_t id = 0;
  while (id == 0) id = (uint64_t(device()) << 32) ^ device();
  return id;
}

class ServerlessConnection : public MediaConnection {
 public:
  explicit ServerlessConnection(const MediaSettings& settings) : settings_(settings) {}

  // Without a server there is nothing to reach: the connection is up when
  // the media elements it needs are on this machine.
  void connect() override {
    // Only the first call does anything. Later ones report nothing, and a failed connection stays
    // failed.
    if (state_ != State::Idle) return;
    std::string why;
    if (gstStarted(&why)) {
      // Checked up front so that a missing plugin shows at connect, not at the first play. An
      // element added to receivePipeline belongs in this list too.
      std::string missing = firstMissingElement({"udpsrc", "appsink", "valve", "videoconvert", "videoscale",
                                                 "videorate", "vp8enc", "vp8dec", "rtpvp8pay", "rtpvp8depay",
                                                 "audioconvert", "audioresample", "opusenc", "opusdec",
                                                 "rtpopuspay", "rtpopusdepay"});
      if (!missing.empty()) why = "this machine lacks the media element " + missing;
    }
    // An empty reason means success, so a failing step has to leave its text in why.
    state_ = why.empty() ? State::Up : State::Failed;
    if (!why.empty()) diag("media: cannot connect: " + why);
    report(alive_, &onStatus, why.empty() ? MediaStatus::ConnectSucceeded : MediaStatus::ConnectFailed,
           why.empty() ? "serverless" : why);
  }

  std::unique_ptr<MediaStream> openStream(const GroupSpec& group) override {
    // The state is passed as it is now: a stream opened before connect() fails, and connecting
    // later doesn't revive it.
    return std::make_unique<ServerlessStream>(group, self_, state_ == State::Up, settings_, keyFrames_);
  }

 private:
  enum class State { Idle, Up, Failed };
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  MediaSettings settings_;
  // One id for all streams of the connection, so the played one can recognise packets its
  // published sibling sent, which multicast loopback brings back.
  uint64_t self_ = randomSender();
  State state_ = State::Idle;
  // Shared by its streams: the played one hears requests, the published one's camera answers.
  std::shared_ptr<KeyFrames> keyFrames_ = std::make_shared<KeyFrames>();
};

class ServerlessMedia : public DeviceMedia {
 public:
  explicit ServerlessMedia(const MediaSettings& settings) : DeviceMedia(settings) {}

  std::unique_ptr<MediaConnection> makeConnection() override {
    return std::make_unique<ServerlessConnection>(settings_);
  }

  void show(MediaStream& stream, const std::shared_ptr<VideoDisplay>& view) override {
    // A stream of another kind is ignored.
    if (auto* s = dynamic_cast<ServerlessStream*>(&stream)) s->showIn(view);
  }
  using DeviceMedia::show;
};

}  // namespace

// The one function here visible outside; callers see only the MediaService interface.
std::unique_ptr<MediaService> makeServerlessMedia(const MediaSettings& settings) {
  return std::make_unique<ServerlessMedia>(settings);
}

}  // namespace saltlab::media
