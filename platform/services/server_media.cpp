// The media group through a classroom server: a media server's video-room
// plugin, reached over a WebSocket. A group meets in the room numbered from
// its name and class code (classKeys), behind the pin derived from the code;
// a room we make ourselves also gets a random secret, so nobody can edit,
// kick from or destroy it. Each connection has one member per group in that room;
// a published stream sends the camera and microphone through its member as
// one WebRTC peer, and a played stream subscribes to every other publisher of
// the played name, one WebRTC peer per feed, showing one of them at a time
// by the same rule as the serverless group. When the server is lost, or
// ends our place in the room (a kick, the room destroyed, our publication
// hung up), the member joins again with a fresh handle after a growing
// wait, making the room again where the server lets it, and publishes and
// subscribes anew, each time with new peer connections.
#include <QCoreApplication>
#include <QTimer>
#include <map>
#include <set>

#include "platform/diagnostics.h"
#include "platform/display/media_display.h"
#include "platform/services/class_code.h"
#include "platform/services/gst_media.h"
#include "platform/services/janus_session.h"
#include "platform/services/webrtc_peer.h"

namespace saltlab::media {

namespace {

// Buffering of received media, in ms: a little over the jitter of a school's
// way to its server, far under webrtcbin's default that delays the first picture.
constexpr int kJitterMs = 100;
// Publishers a room of ours takes at once: a class and its teacher.
constexpr int kRoomPublishers = 40;
// A peer connection that failed is made again after this.
constexpr int kRenegotiateMs = 2000;

using Alive = std::shared_ptr<int>;

// Runs `fn` later on the user-interface thread, unless `alive` is gone by then.
void later(const Alive& alive, int ms, std::function<void()> fn) {
  QTimer::singleShot(ms, QCoreApplication::instance(), [weak = std::weak_ptr<int>(alive), fn = std::move(fn)] {
    if (!weak.expired()) fn();
  });
}

void report(const Alive& alive, MediaStatusHandler* handler, MediaStatus status, std::string detail) {
  postToUi([weak = std::weak_ptr<int>(alive), handler, status, detail = std::move(detail)] {
    if (weak.expired() || !*handler) return;
    MediaStatusHandler h = *handler;  // the handler may replace itself
    h({status, detail});
  });
}

// Hands a peer's ICE candidates to the server on `handle`.
std::function<void(int, const std::string&)> trickleTo(const std::shared_ptr<ServerSession>& session, uint64_t handle) {
  return [session, handle](int mline, const std::string& candidate) {
    session->send(handle, [=](uint64_t s, const std::string& t) { return trickle(s, handle, t, mline, candidate); });
  };
}

// What hears a member: the streams of its group on the connection.
class MemberListener {
 public:
  virtual ~MemberListener() = default;
  virtual void joined() = 0;            // the member is in the room (again)
  virtual void publishersChanged() = 0;
  virtual void left() = 0;              // the member is out of the room: its peers are gone
  // An event on the member's handle about our own publication.
  virtual void ownEvent(const ServerMessage&) {}
  // The class code is refused (it keeps trying).
  virtual void wrongCode() {}
};

// Our participant in a group's room: joins (making the room where the
// server lets us), keeps the room's list of publishers, and carries at most
// one publication.
class RoomMember : public std::enable_shared_from_this<RoomMember> {
 public:
  RoomMember(std::shared_ptr<ServerSession> session, std::string group, const std::string& code, SessionTiming timing)
      : session_(std::move(session)), group_(std::move(group)), timing_(timing) {
    ClassKeys keys = classKeys(group_, code);
    room_ = keys.room;
    pin_ = keys.pin;
    coded_ = !code.empty();
  }

  ~RoomMember() {
    if (handle_) session_->detach(handle_);
  }

  void listen(MemberListener* l) { listeners_.insert(l); }
  void unlisten(MemberListener* l) {
    listeners_.erase(l);
    if (publisher_ == l) publisher_ = nullptr;
  }
  // The one stream that publishes through this member; false when taken.
  bool claimPublication(MemberListener* l) {
    if (publisher_ && publisher_ != l) return false;
    publisher_ = l;
    return true;
  }

  bool joined() const { return joined_; }
  uint64_t handle() const { return handle_; }
  uint64_t id() const { return id_; }
  uint64_t privateId() const { return privateId_; }
  uint64_t room() const { return room_; }
  const std::string& pin() const { return pin_; }
  const std::map<uint64_t, std::string>& publishers() const { return publishers_; }
  const std::shared_ptr<ServerSession>& session() { return session_; }

  // The session is up: into the room.
  void enter() {
    if (entering_ || joined_) return;
    entering_ = true;
    session_->attach(
        [weak = weak_from_this()](uint64_t handle) {
          if (auto self = weak.lock()) self->attached(handle);
        },
        [weak = weak_from_this()](const ServerMessage& m) {
          if (auto self = weak.lock()) self->event(m);
        });
  }

  // The server ended our place in the room, or what we do in it cannot go
  // on: out of it, and in again after a while with a fresh handle.
  void rejoin(const std::string& why) {
    uint64_t handle = handle_;
    handle_ = 0;
    lost();
    if (handle) session_->detach(handle);
    retry(why);
  }

  // The session is gone, and the handle with it.
  void lost() {
    bool was = joined_;
    handle_ = id_ = privateId_ = 0;
    joined_ = entering_ = false;
    publishers_.clear();
    if (was) each([](MemberListener* l) { l->left(); });
  }

 private:
  template <class Fn>
  void each(Fn fn) {
    std::vector<MemberListener*> now(listeners_.begin(), listeners_.end());
    for (auto* l : now)
      if (listeners_.count(l)) fn(l);
  }

  void attached(uint64_t handle) {
    handle_ = handle;
    session_->send(handle_, [this](uint64_t s, const std::string& t) { return roomExists(s, handle_, t, room_); },
                  guarded([this](const ServerMessage& m) {
                    if (m.room && m.room->exists == true) return join();
                    if (m.room && m.room->exists == false) return create();
                    retry("cannot ask for room " + std::to_string(room_) + ": " + why(m));
                  }));
  }

  void create() {
    session_->send(handle_,
                  [this](uint64_t s, const std::string& t) {
                    return createRoom(s, handle_, t, room_, group_, kRoomPublishers, pin_, secret_);
                  },
                  guarded([this](const ServerMessage& m) {
                    // 427: someone made it first.
                    bool made = m.room && (m.room->errorCode == 0 || m.room->errorCode == 427) &&
                                m.type == ServerMessage::Type::Success;
                    if (made) return join();
                    // With a code, a room the school has not set up is a code nobody gave out.
                    if (coded_) each([](MemberListener* l) { l->wrongCode(); });
                    retry("the server has no room " + std::to_string(room_) + " for the group \"" + group_ +
                          "\" with this class code and does not let us make one (" + why(m) +
                          "): set it up in its video-room settings");
                  }));
  }

  void join() {
    session_->send(handle_, [this](uint64_t s, const std::string& t) { return joinAsPublisher(s, handle_, t, room_, pin_); },
                  guarded([this](const ServerMessage& m) {
                    if (!m.room || m.room->what != RoomData::What::Joined) {
                      // 433: not authorised (the room's pin is not this code's).
                      if (m.room && m.room->errorCode == 433) each([](MemberListener* l) { l->wrongCode(); });
                      // 426: the room went between our question and the join.
                      return retry("cannot join room " + std::to_string(room_) + ": " + why(m));
                    }
                    id_ = m.room->id;
                    privateId_ = m.room->privateId;
                    joined_ = true;
                    entering_ = false;
                    failures_ = 0;
                    for (auto& p : m.room->publishers) addPublisher(p);
                    diag("media: in room " + std::to_string(room_) + " of \"" + group_ + "\" as " + std::to_string(id_));
                    each([](MemberListener* l) { l->joined(); });
                    each([](MemberListener* l) { l->publishersChanged(); });
                  }));
  }

  void event(const ServerMessage& m) {
    if (m.type == ServerMessage::Type::Detached) {
      handle_ = 0;
      bool was = joined_;
      lost();
      if (was) retry("the server let go of our place in the room");
      return;
    }
    if (m.room && joined_ && (m.room->what == RoomData::What::Destroyed || m.room->selfLeft))
      return rejoin(m.room->what == RoomData::What::Destroyed ? "the room was destroyed" : "we were sent out of the room");
    if (publisher_ && (m.type != ServerMessage::Type::Event || m.jsep || (m.room && m.room->selfGone))) {
      publisher_->ownEvent(m);
      if (!joined_) return;  // it sent us out to join again
    }
    if (!m.room || m.type != ServerMessage::Type::Event) return;
    bool changed = false;
    for (auto& p : m.room->publishers) changed |= addPublisher(p);
    for (auto gone : {m.room->unpublished, m.room->leaving})
      if (gone) changed |= publishers_.erase(*gone) > 0;
    if (changed) each([](MemberListener* l) { l->publishersChanged(); });
  }

  // Whether the list changed.
  bool addPublisher(const Publisher& p) {
    if (p.id == id_) return false;
    auto at = publishers_.find(p.id);
    if (at != publishers_.end() && at->second == p.display) return false;
    publishers_[p.id] = p.display;
    return true;
  }

  // A step failed: leave the handle and enter again after a while.
  void retry(const std::string& why) {
    diag("media: " + why);
    entering_ = false;
    if (handle_) session_->detach(handle_);
    handle_ = 0;
    ++failures_;
    if (retryPending_) return;
    retryPending_ = true;
    double wait = reconnectWaitMs(failures_, timing_.reconnectFirstMs * 2, timing_.reconnectLongestMs, 0.5);
    later(alive_, int(wait), [this] {
      retryPending_ = false;
      if (session_->up()) enter();
    });
  }

  static std::string why(const ServerMessage& m) {
    if (m.type == ServerMessage::Type::Error) return "error " + std::to_string(m.errorCode) + " " + m.reason;
    if (m.room && m.room->errorCode) return "error " + std::to_string(m.room->errorCode) + " " + m.room->error;
    return "an unexpected answer";
  }

  ServerSession::Reply guarded(std::function<void(const ServerMessage&)> fn) {
    return [weak = std::weak_ptr<int>(alive_), fn = std::move(fn)](const ServerMessage& m) {
      if (!weak.expired()) fn(m);
    };
  }

  Alive alive_ = std::make_shared<int>(0);
  std::shared_ptr<ServerSession> session_;
  std::string group_;
  uint64_t room_ = 0;
  std::string pin_;
  // Only a room we make ourselves gets it; nobody needs to know it.
  std::string secret_ = randomSecret();
  bool coded_ = false;
  SessionTiming timing_;
  uint64_t handle_ = 0, id_ = 0, privateId_ = 0;
  bool joined_ = false, entering_ = false, retryPending_ = false;
  int failures_ = 0;
  std::map<uint64_t, std::string> publishers_;
  std::set<MemberListener*> listeners_;
  MemberListener* publisher_ = nullptr;
};

// What the devices' pipelines send to: the publication's current peer.
class PeerSink : public PacketSink {
 public:
  void to(WebRtcPeer* peer) {
    std::lock_guard lock(mutex_);
    peer_ = peer;
  }
  void sendRtp(Kind kind, std::span<const uint8_t> rtp) override {
    std::lock_guard lock(mutex_);
    if (peer_) peer_->push(kind, rtp);
  }

 private:
  std::mutex mutex_;
  WebRtcPeer* peer_ = nullptr;
};

// One feed of another participant, received through its own handle.
class Subscription {
 public:
  // `ended` hears (later, on the user-interface thread) that the feed's
  // peer connection is gone for good: the server hung it up or it failed.
  Subscription(RoomMember& member, uint64_t feed, std::shared_ptr<Reception> reception, std::string turnServer,
               std::function<void()> ended)
      : member_(member),
        session_(member.session()),
        feed_(feed),
        reception_(std::move(reception)),
        turnServer_(std::move(turnServer)),
        ended_(std::move(ended)) {
    session_->attach(
        [this, weak = std::weak_ptr<int>(alive_), session = session_](uint64_t handle) {
          if (weak.expired()) return session->detach(handle);
          handle_ = handle;
          join();
        },
        [this, weak = std::weak_ptr<int>(alive_)](const ServerMessage& m) {
          if (!weak.expired()) event(m);
        });
  }

  ~Subscription() {
    peer_.reset();
    if (handle_) session_->detach(handle_);
    reception_->gone(feed_);
  }

 private:
  void join() {
    uint64_t room = member_.room(), privateId = member_.privateId(), feed = feed_, handle = handle_;
    std::string pin = member_.pin();
    session_->send(handle_,
                  [=](uint64_t s, const std::string& t) { return joinAsSubscriber(s, handle, t, room, feed, privateId, pin); },
                  [this, weak = std::weak_ptr<int>(alive_)](const ServerMessage& m) {
                    if (!weak.expired()) event(m);
                  });
  }

  void event(const ServerMessage& m) {
    if (m.type == ServerMessage::Type::Hangup) {
      diag("media: feed " + std::to_string(feed_) + " hung up: " + m.reason);
      peer_.reset();
      end();
      return;
    }
    if (!m.jsep) {
      if (m.room && m.room->errorCode) diag("media: feed " + std::to_string(feed_) + ": " + m.room->error);
      return;
    }
    if (m.jsep->type != Jsep::Type::Offer) return diag("media: feed " + std::to_string(feed_) + ": not an offer");
    // An offer again (the server renegotiates): a new peer for it.
    std::string error;
    PeerEvents events{
        .description =
            [this, handle = handle_](const std::string& sdp) {
              session_->send(handle, [=](uint64_t s, const std::string& t) { return startSubscription(s, handle, t, sdp); });
            },
        .candidate = trickleTo(session_, handle_),
        .failed = [this](const std::string& why) {
          diag("media: feed " + std::to_string(feed_) + ": " + why);
          end();
        }};
    peer_.reset();
    peer_ = WebRtcPeer::subscriber(feed_, reception_, kJitterMs, turnServer_, std::move(events), &error);
    if (!peer_) return diag("media: cannot receive feed " + std::to_string(feed_) + ": " + error);
    if (!peer_->remote(true, m.jsep->sdp)) {
      diag("media: feed " + std::to_string(feed_) + ": the server's offer is not a valid description");
      peer_.reset();
    }
  }

  // Said once; the owner drops this subscription then (never from inside it).
  void end() {
    if (ended_) postToUi([weak = std::weak_ptr<int>(alive_), ended = std::exchange(ended_, nullptr)] {
      if (!weak.expired()) ended();
    });
  }

  Alive alive_ = std::make_shared<int>(0);
  RoomMember& member_;
  std::shared_ptr<ServerSession> session_;
  uint64_t feed_;
  std::shared_ptr<Reception> reception_;
  std::string turnServer_;
  std::function<void()> ended_;
  uint64_t handle_ = 0;
  std::unique_ptr<WebRtcPeer> peer_;
};

class ServerStream : public StatsStream, MemberListener {
 public:
  ServerStream(GroupSpec spec, std::shared_ptr<RoomMember> member, const MediaSettings& settings)
      : spec_(std::move(spec)), member_(std::move(member)), settings_(settings) {
    std::string why;
    if (!member_) why = "the connection is not up";
    else if (!spec_.multicastEnabled) why = "the group \"" + spec_.name + "\" allows no streaming";
    else if (normalisedClassCode(spec_.classCode) != spec_.classCode) why = "not a class code";
    if (!why.empty()) {
      diag("media: stream in \"" + spec_.name + "\" failed: " + why);
      report(alive_, &onStatus, MediaStatus::StreamFailed, why);
      member_.reset();
      return;
    }
    member_->listen(this);
    if (member_->joined()) joined();
  }

  ~ServerStream() override {
    stopSending();
    subscriptions_.clear();
    peer_.reset();
    if (member_) member_->unlisten(this);
  }

  void attachCamera(std::shared_ptr<Camera> camera) override {
    stopSending();
    camera_ = std::move(camera);
    republish();
  }

  void attachAudio(std::shared_ptr<Microphone> microphone) override {
    stopSending();
    microphone_ = std::move(microphone);
    republish();
  }

  void publish(const std::string& name) override {
    if (!connected_) return fail("publishing on a stream that is not connected");
    if (name.empty() || name.size() > kMaxText) return fail("a stream name must have 1 to 256 bytes");
    if (!member_->claimPublication(this)) return fail("another stream of this connection publishes in the group");
    published_ = name;
    republish();
  }

  void play(const std::string& name) override {
    if (!connected_) return fail("playing on a stream that is not connected");
    if (name.empty() || name.size() > kMaxText) return fail("a stream name must have 1 to 256 bytes");
    played_ = name;
    publishersChanged();
    if (!watch_) watchFollowed();
  }

  void showIn(const std::shared_ptr<VideoDisplay>& view) {
    view_ = view;
    reception_->showIn(view ? std::make_shared<FrameMailbox>(view) : nullptr);
  }

  MediaStreamStats stats() override {
    MediaStreamStats s = reception_->stats();
    s.sent = sentBefore_ + (peer_ ? peer_->sent() : 0);
    return s;
  }

 private:
  // Who is shown: nobody at first; a feed silent for the silence time (or
  // gone) is let go even when nothing else comes, the view cleared then.
  // Checked ten times a second.
  void watchFollowed() {
    report(alive_, &onStatus, MediaStatus::NobodyElse, "");
    watch_ = std::make_unique<QTimer>();
    QObject::connect(watch_.get(), &QTimer::timeout, [this] {
      std::optional<uint64_t> now = reception_->following();
      if (now == shown_) return;
      shown_ = now;
      bool someone = now.has_value();
      if (!someone)
        if (auto view = view_.lock()) view->clearFrame();
      report(alive_, &onStatus, someone ? MediaStatus::PeerShown : MediaStatus::NobodyElse, "");
    });
    watch_->start(100);
  }

  // ---- the member's news ----

  void joined() override {
    if (!connected_) {
      connected_ = true;
      report(alive_, &onStatus, MediaStatus::StreamConnected,
             "group \"" + spec_.name + "\" in room " + std::to_string(member_->room()));
    }
    republish();
  }

  void publishersChanged() override {
    if (played_.empty() || !member_->joined()) return;
    std::set<uint64_t> wanted;
    for (auto& [id, display] : member_->publishers())
      if (display == played_) wanted.insert(id);
    std::erase_if(subscriptions_, [&](auto& s) { return !wanted.count(s.first); });
    for (uint64_t feed : wanted)
      if (!subscriptions_.count(feed))
        subscriptions_.emplace(feed, std::make_unique<Subscription>(*member_, feed, reception_, settings_.turnServer, [this, feed] {
          // A fresh subscription, with a new handle and peer, after a while.
          subscriptions_.erase(feed);
          later(alive_, kRenegotiateMs, [this] { publishersChanged(); });
        }));
  }

  void left() override {
    onServer_ = false;  // gone with the member's place in the room
    dropPeer();
    subscriptions_.clear();
  }

  void ownEvent(const ServerMessage& m) override {
    if (m.type == ServerMessage::Type::Hangup) {
      onServer_ = false;  // the server has let go of it
      member_->rejoin("our publication hung up: " + m.reason);
    }
  }

  void wrongCode() override { report(alive_, &onStatus, MediaStatus::WrongCode, "class code refused"); }

  // ---- publishing ----

  // Sends what is attached under the published name, afresh.
  void republish() {
    dropPeer();
    if (published_.empty() || !member_ || !member_->joined()) return;
    bool video = dynamic_cast<GstCamera*>(camera_.get()) != nullptr;
    bool audio = dynamic_cast<GstMicrophone*>(microphone_.get()) != nullptr;
    if (!video && !audio) return;  // nothing to send, and nothing is sent
    std::shared_ptr<ServerSession> session = member_->session();
    uint64_t handle = member_->handle();
    std::string display = published_;
    PeerEvents events{
        .description =
            [this, session, handle, audio, video, display](const std::string& sdp) {
              onServer_ = true;
              session->send(handle,
                           [=](uint64_t s, const std::string& t) { return media::publish(s, handle, t, audio, video, display, sdp); },
                           [this, weak = std::weak_ptr<int>(alive_)](const ServerMessage& m) {
                             if (!weak.expired()) answered(m);
                           });
            },
        .candidate = trickleTo(session, handle),
        .failed =
            [this](const std::string& why) {
              // Never the same dead connection again: a fresh place and peer.
              if (member_->joined()) member_->rejoin("publishing: " + why);
            },
        .keyFrame =
            [camera = std::weak_ptr<Camera>(camera_)] {
              if (auto c = camera.lock())
                if (auto* g = dynamic_cast<GstCamera*>(c.get())) g->core().requestKeyFrame();
            }};
    std::string error;
    peer_ = WebRtcPeer::publisher(audio, video, kJitterMs, settings_.turnServer, std::move(events), &error);
    if (!peer_) return fail("cannot publish: " + error);
    sink_->to(peer_.get());
    sendDevices(camera_.get(), microphone_.get(), sink_, true);
    // Made once webrtcbin has the caps of every source (see offer()).
    peer_->offer();
  }

  void answered(const ServerMessage& m) {
    if (!peer_) return;
    if (!m.jsep || m.jsep->type != Jsep::Type::Answer || !m.room || m.room->errorCode) {
      std::string why = m.room && m.room->errorCode            ? m.room->error
                        : m.type == ServerMessage::Type::Error ? "error " + std::to_string(m.errorCode) + " " + m.reason
                                                               : "no answer to our offer";
      member_->rejoin("the server refused our publication: " + why);
      return;
    }
    if (!peer_->remote(false, m.jsep->sdp)) diag("media: the server's answer is not a valid description");
  }

  // Ends our peer connection; and our publication on the server, where
  // the server still holds one (it refuses a second).
  void dropPeer() {
    if (onServer_ && member_ && member_->joined()) {
      uint64_t handle = member_->handle();
      member_->session()->send(handle, [handle](uint64_t s, const std::string& t) { return unpublish(s, handle, t); });
    }
    onServer_ = false;
    if (!peer_) return;
    sink_->to(nullptr);
    sentBefore_ += peer_->sent();
    peer_.reset();
  }

  void stopSending() { sendDevices(camera_.get(), microphone_.get(), sink_, false); }

  void fail(const std::string& why) {
    diag("media: " + why);
    report(alive_, &onStatus, MediaStatus::StreamFailed, why);
  }

  Alive alive_ = std::make_shared<int>(0);
  GroupSpec spec_;
  std::shared_ptr<RoomMember> member_;
  MediaSettings settings_;
  bool connected_ = false;
  std::string published_, played_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<Microphone> microphone_;
  std::shared_ptr<PeerSink> sink_ = std::make_shared<PeerSink>();
  std::unique_ptr<WebRtcPeer> peer_;
  uint64_t sentBefore_ = 0;
  bool onServer_ = false;  // a publication of ours is on the server
  std::shared_ptr<Reception> reception_ = std::make_shared<Reception>(settings_.silenceMs, settings_.playSound);
  std::map<uint64_t, std::unique_ptr<Subscription>> subscriptions_;
  std::weak_ptr<VideoDisplay> view_;
  std::unique_ptr<QTimer> watch_;
  std::optional<uint64_t> shown_;
};

class ServerConnection : public MediaConnection {
 public:
  explicit ServerConnection(const MediaSettings& settings)
      : settings_(settings),
        timing_{.reconnectFirstMs = settings.reconnectFirstMs, .reconnectLongestMs = settings.reconnectLongestMs} {}

  ~ServerConnection() override {
    if (session_) {
      session_->onUp = session_->onDown = nullptr;
      session_->onRetrying = nullptr;
    }
  }

  // Up once the server has given a session; until then (and whenever it is
  // lost) it keeps trying, waiting longer after each failure.
  void connect() override {
    if (state_ != State::Idle) return;
    std::string why;
    if (gstStarted(&why)) {
      std::string missing = firstMissingElement({"webrtcbin", "nicesrc", "nicesink", "dtlsdec", "dtlsenc", "srtpenc",
                                                 "srtpdec", "appsrc", "appsink", "rtpvp8depay", "vp8dec",
                                                 "rtpopusdepay", "opusdec", "videoconvert", "videoscale"});
      if (!missing.empty()) why = "this machine lacks the media element " + missing;
    }
    if (!why.empty()) {
      state_ = State::Failed;
      diag("media: cannot connect: " + why);
      report(alive_, &onStatus, MediaStatus::ConnectFailed, why);
      return;
    }
    state_ = State::Connecting;
    warmUpDtls();
    session_ = std::make_shared<ServerSession>(settings_.serverUrl, timing_);
    session_->onUp = [this] {
      if (state_ == State::Connecting) {
        state_ = State::Up;
        report(alive_, &onStatus, MediaStatus::ConnectSucceeded, "classroom server " + settings_.serverUrl);
      } else {
        report(alive_, &onStatus, MediaStatus::Reconnected, "classroom server " + settings_.serverUrl);
      }
      for (auto& [group, member] : members_) member->enter();
    };
    session_->onDown = [this] {
      for (auto& [group, member] : members_) member->lost();
    };
    session_->onRetrying = [this](double waitMs) {
      postToUi([weak = std::weak_ptr<int>(alive_), this, waitMs] {
        if (weak.expired() || !onStatus) return;
        MediaStatusHandler h = onStatus;
        h({.status = MediaStatus::ConnectRetrying, .detail = "classroom server unreachable", .retryInMs = waitMs});
      });
    };
    session_->start();
  }

  std::unique_ptr<MediaStream> openStream(const GroupSpec& group) override {
    std::shared_ptr<RoomMember> member;
    if (state_ == State::Up && group.multicastEnabled) {
      auto& m = members_[{group.name, group.classCode}];
      if (!m) {
        m = std::make_shared<RoomMember>(session_, group.name, group.classCode, timing_);
        if (session_->up()) m->enter();
      }
      member = m;
    }
    return std::make_unique<ServerStream>(group, std::move(member), settings_);
  }

 private:
  enum class State { Idle, Connecting, Up, Failed };
  Alive alive_ = std::make_shared<int>(0);
  MediaSettings settings_;
  SessionTiming timing_;
  State state_ = State::Idle;
  std::shared_ptr<ServerSession> session_;
  // Kept while the connection lives: a group's place in its room does not
  // come and go with its streams.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<RoomMember>> members_;
};

class ServerMedia : public DeviceMedia {
 public:
  explicit ServerMedia(const MediaSettings& settings) : DeviceMedia(settings) {}
  ~ServerMedia() override { finishDtlsWarmUp(); }

  std::unique_ptr<MediaConnection> makeConnection() override { return std::make_unique<ServerConnection>(settings_); }

  void show(MediaStream& stream, const std::shared_ptr<VideoDisplay>& view) override {
    if (auto* s = dynamic_cast<ServerStream*>(&stream)) s->showIn(view);
  }
  using DeviceMedia::show;
};

}  // namespace

std::unique_ptr<MediaService> makeServerMedia(const MediaSettings& settings) {
  return std::make_unique<ServerMedia>(settings);
}

}  // namespace saltlab::media
