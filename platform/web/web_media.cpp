/*
 * Runs the classroom's media in a browser page: the C++ objects stand for connections, streams and
 * devices, while the page's script does the work and reports back through the two exported
 * functions at the end. Integer ids cross between the two sides, and two maps lead from an id back
 * to its connection or video display. webClassroomSettings checks the addresses, makePageMedia
 * takes the result, and a connection then goes through connect, openStream, publish and play.
 * Video displays are page elements that placeVideoViews keeps in position, once
 * placeVideoViewsOver has named the stage.
 */
#include "platform/web/web_media.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/display/media_display.h"
#include "platform/services/class_code.h"
#include "platform/web/web_stage.h"

extern "C" {
void saltlab_classroom_connect(int id, const char* url, const char* turnUrl, const char* turnUser, const char* turnPassword);
void saltlab_classroom_enter(int id, const char* group, const char* code);
void saltlab_classroom_publish(int id, const char* name, int camera, int microphone);
void saltlab_classroom_play(int id, const char* name);
void saltlab_classroom_leave(int id);
void saltlab_classroom_view(int view, int connection, int local);
void saltlab_classroom_view_place(int view, double x, double y, double w, double h, int shown);
void saltlab_classroom_view_remove(int view);
char* saltlab_classroom_setting(const char* name);
}

namespace saltlab {

namespace {

// The IPv6 loopback is compared with its brackets, because hostOf keeps them.
bool loopbackHost(const std::string& host) {
  return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// The host of scheme://host[:port][/...], or "" when it has a user part.
std::string hostOf(const std::string& url, size_t schemeEnd) {
  // schemeEnd is where "://" begins: 3 for a wss address, so the host starts at 6.
  size_t start = schemeEnd + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // Text before '@' is not the host: "localhost:1@elsewhere" would otherwise be cut at the colon
  // and pass for localhost.
  if (authority.find('@') != std::string::npos) return "";
  // An IPv6 host has colons of its own, so it is cut after the bracket: "[::1]:8080" gives
  // "[::1]". With no closing bracket, npos + 1 wraps to 0 and the host comes out empty, which the
  // caller refuses.
  if (!authority.empty() && authority[0] == '[') return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

// The page's answer is heap memory to be freed here; a null one reads as not set.
std::string setting(const char* name) {
  char* text = saltlab_classroom_setting(name);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

// Connections and video elements draw on one sequence. It starts at 1, which leaves 0 to mean
// none.
int nextId() {
  static int id = 0;
  return ++id;
}

class PageConnection;
class PageStream;
// The pointers do not own: each connection enters itself when made and takes itself out when
// destroyed.
std::map<int, PageConnection*>& connections() {
  static std::map<int, PageConnection*> c;
  return c;
}

// One <video> element over the stage, where a video display of the lessons is.
struct ViewPlace {
  // Weak, so that the map does not keep a display alive.
  std::weak_ptr<VideoDisplay> view;
  // No real box has a width of -1, so the first pass tells the page even about a hidden display.
  Rect last{-1, -1, -1, -1};
  bool shown = false;
};
std::map<int, ViewPlace>& views() {
  static std::map<int, ViewPlace> v;
  return v;
}
WebStage* host = nullptr;

// Remembers its connection's id, which show needs to ask the page for the local picture.
class PageCamera : public Camera {
 public:
  explicit PageCamera(int connection) : connection(connection) {}
  std::string name() const override { return "the browser's camera"; }
  int connection;
};
class PageMicrophone : public Microphone {
 public:
  std::string name() const override { return "the browser's microphone"; }
};

// A video display of the lessons with its element; the element goes with it.
struct ViewSource {
  // Copying is barred because the destructor removes the element: a copy's end would take it from
  // the other.
  explicit ViewSource(int view) : id(view) {}
  ViewSource(const ViewSource&) = delete;
  ViewSource& operator=(const ViewSource&) = delete;
  int id;
  ~ViewSource() {
    views().erase(id);
    saltlab_classroom_view_remove(id);
  }
};

// Each call makes a fresh id, map entry and element. An earlier ViewSource that setSource replaces
// cleans up under its own old id once its last reference goes, so the new entry is untouched.
int showIn(const std::shared_ptr<VideoDisplay>& view, int connection, bool local) {
  if (!view) return 0;
  int id = nextId();
  views()[id] = {.view = view};
  view->setSource(std::make_shared<ViewSource>(id));
  saltlab_classroom_view(id, connection, local ? 1 : 0);
  // The lessons place the display after showing in it: placed from the event loop.
  emscripten_async_call([](void*) { placeVideoViews(); }, nullptr, 0);
  return id;
}

class PageStream : public MediaStream {
 public:
  PageStream(PageConnection& c, GroupSpec spec);
  ~PageStream() override;
  void attachCamera(std::shared_ptr<Camera> camera) override { camera_ = std::move(camera); }
  void attachAudio(std::shared_ptr<Microphone> microphone) override { microphone_ = std::move(microphone); }
  void publish(const std::string& name) override;
  void play(const std::string& name) override;
  void report(MediaStatus status, const std::string& detail) {
    if (!onStatus) return;
    MediaStatusHandler h = onStatus;  // may replace itself, or end this stream
    h({status, detail});
  }
  // PageConnection::status reads both: news of peers reaches only a stream that plays, and
  // StreamConnected reaches each stream once.
  bool playing = false, connectedReported = false;
  // A token for the stream's lifetime: weak pointers to it expire when the stream is destroyed.
  // Its value is not used.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

 private:
  // The stream's destructor uses this reference, so the connection must outlive its streams.
  PageConnection& connection_;
  GroupSpec spec_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<Microphone> microphone_;
};

class PageConnection : public MediaConnection {
 public:
  explicit PageConnection(const WebClassroomSettings& s) : settings_(s), id_(nextId()) { connections()[id_] = this; }
  ~PageConnection() override {
    // Out of the map first, so that a report made while the page is leaving finds no connection.
    connections().erase(id_);
    if (connecting_) saltlab_classroom_leave(id_);
  }
  void connect() override {
    // The flag is not set back, so a connection asks the page to connect once and later calls do
    // nothing.
    if (connecting_) return;
    connecting_ = true;
    saltlab_classroom_connect(id_, settings_.serverUrl.c_str(), settings_.turnUrl.c_str(), settings_.turnUser.c_str(),
                              settings_.turnPassword.c_str());
  }
  std::unique_ptr<MediaStream> openStream(const GroupSpec& group) override {
    auto stream = std::make_unique<PageStream>(*this, group);
    // The class code must already be in its normalised form. The failure is told from the event
    // loop, because the caller can set onStatus only once it holds the stream. The stream may be
    // gone by then, so the token is tested before the bare pointer is used.
    if (!up_ || !group.multicastEnabled || media::normalisedClassCode(group.classCode) != group.classCode) {
      std::weak_ptr<int> weak = stream->alive;
      PageStream* s = stream.get();
      later([weak, s] {
        if (!weak.expired()) s->report(MediaStatus::StreamFailed, "the connection is not up, or the group is not one to stream in");
      });
      return stream;
    }
    // Only the first accepted stream enters the room; later ones on this connection share it, and
    // their group is not sent.
    if (!entered_) {
      entered_ = true;
      saltlab_classroom_enter(id_, group.name.c_str(), group.classCode.c_str());
    }
    return stream;
  }

  void status(const std::string& what, const std::string& detail, double retryInMs) {
    static const std::map<std::string, MediaStatus> kinds = {
        {"ConnectSucceeded", MediaStatus::ConnectSucceeded}, {"ConnectFailed", MediaStatus::ConnectFailed},
        {"ConnectRetrying", MediaStatus::ConnectRetrying},   {"Reconnected", MediaStatus::Reconnected},
        {"StreamConnected", MediaStatus::StreamConnected},   {"WrongCode", MediaStatus::WrongCode},
        {"PeerShown", MediaStatus::PeerShown},               {"NobodyElse", MediaStatus::NobodyElse}};
    auto kind = kinds.find(what);
    if (kind == kinds.end()) return diag("media: the page reported " + what.substr(0, 40));
    MediaStatus st = kind->second;
    // Set before the handler runs, so that the handler can open a stream at once.
    if (st == MediaStatus::ConnectSucceeded) up_ = true;
    bool forConnection = st == MediaStatus::ConnectSucceeded || st == MediaStatus::ConnectFailed ||
                         st == MediaStatus::ConnectRetrying || st == MediaStatus::Reconnected;
    if (forConnection) {
      if (!onStatus) return;
      // Nothing of this object is touched after the call, as the handler may replace itself or end
      // the connection.
      MediaStatusHandler h = onStatus;
      h({.status = st, .detail = detail, .retryInMs = retryInMs});
      return;
    }
    // Each stream hears it in turn, unless one handler ended the others.
    std::vector<std::pair<std::weak_ptr<int>, PageStream*>> now;
    // The loop below needs this copy: a stream's destructor erases it from streams, which would
    // upset a loop over that list. A stream opened by a handler does not hear this report.
    for (PageStream* s : streams) now.emplace_back(s->alive, s);
    for (auto& [weak, s] : now) {
      if (weak.expired()) continue;
      if (st == MediaStatus::StreamConnected) {
        if (s->connectedReported) continue;
        // Set before reporting, so that a repeat arriving inside the handler is skipped.
        s->connectedReported = true;
      }
      if ((st == MediaStatus::PeerShown || st == MediaStatus::NobodyElse) && !s->playing) continue;
      s->report(st, detail);
    }
  }

  // Only noted here; PageMedia looks the values up when asked for a device or the note. Until this
  // report, a connection has no camera or microphone.
  void devices(bool camera, bool microphone, const std::string& note) {
    camera_ = camera;
    microphone_ = microphone;
    note_ = note;
  }

  int id() const { return id_; }
  bool camera() const { return camera_; }
  bool microphone() const { return microphone_; }
  const std::string& note() const { return note_; }
  // Not owned: streams enter and remove themselves.
  std::vector<PageStream*> streams;

 private:
  // The C callback takes one plain pointer, so the function is moved to the heap and deleted after
  // it has run. A delay of 0 still means after the present code has returned to the browser.
  static void later(std::function<void()> fn) {
    auto* f = new std::function<void()>(std::move(fn));
    emscripten_async_call(
        [](void* p) {
          auto* g = static_cast<std::function<void()>*>(p);
          (*g)();
          delete g;
        },
        f, 0);
  }
  WebClassroomSettings settings_;
  int id_;
  bool connecting_ = false, up_ = false, entered_ = false;
  bool camera_ = false, microphone_ = false;
  std::string note_;
};

PageStream::PageStream(PageConnection& c, GroupSpec spec) : connection_(c), spec_(std::move(spec)) {
  connection_.streams.push_back(this);
}
PageStream::~PageStream() { std::erase(connection_.streams, this); }

void PageStream::publish(const std::string& name) {
  // Only whether a device is attached crosses over, so attachCamera and attachAudio have to come
  // before publish; attaching later tells the page nothing.
  saltlab_classroom_publish(connection_.id(), name.c_str(), camera_ ? 1 : 0, microphone_ ? 1 : 0);
}
void PageStream::play(const std::string& name) {
  // Set first, so that a peer reported during the call below is not skipped.
  playing = true;
  saltlab_classroom_play(connection_.id(), name.c_str());
}

class PageMedia : public MediaService {
 public:
  explicit PageMedia(const WebClassroomSettings& s) : settings_(s) {}
  std::unique_ptr<MediaConnection> makeConnection() override {
    auto c = std::make_unique<PageConnection>(settings_);
    latest_ = c->id();
    return c;
  }
  // What the page's devices gave when the room was entered (asked for on joining).
  std::shared_ptr<Camera> defaultCamera() override {
    auto c = connections().find(latest_);
    if (c == connections().end() || !c->second->camera()) return nullptr;
    return std::make_shared<PageCamera>(latest_);
  }
  std::shared_ptr<Microphone> defaultMicrophone() override {
    auto c = connections().find(latest_);
    if (c == connections().end() || !c->second->microphone()) return nullptr;
    return std::make_shared<PageMicrophone>();
  }
  void show(const std::shared_ptr<Camera>& camera, const std::shared_ptr<VideoDisplay>& view) override {
    // A camera of another class gives a null cast and is ignored.
    if (auto* c = dynamic_cast<PageCamera*>(camera.get())) showIn(view, c->connection, true);
  }
  void show(MediaStream& stream, const std::shared_ptr<VideoDisplay>& view) override {
    (void)stream;
    // The page finds the remote picture by connection, so the newest connection's id stands in for
    // the stream.
    showIn(view, latest_, false);
  }
  std::string deviceNote() const override {
    auto c = connections().find(latest_);
    return c == connections().end() ? "" : c->second->note();
  }

 private:
  WebClassroomSettings settings_;
  // An id rather than a pointer: before the first connection, or after the newest is gone, lookups
  // find nothing and give null or an empty note.
  int latest_ = 0;
};

}  // namespace

// notice must not be null. When the server is missing or refused, the notice is filled in and the
// settings come back with no address; a refused TURN server leaves the classroom server in place.
WebClassroomSettings webClassroomSettings(std::string* notice) {
  WebClassroomSettings s;
  std::string url = setting("server");
  if (url.empty()) {
    *notice = "this classroom needs a classroom server, and none is set up for this web page";
    return s;
  }
  size_t scheme = url.find("://");
  std::string name = scheme == std::string::npos ? "" : url.substr(0, scheme);
  std::string host = scheme == std::string::npos ? "" : hostOf(url, scheme);
  // The scheme is compared as written, so one in capitals is refused.
  if (host.empty() || (name != "wss" && !(name == "ws" && loopbackHost(host)))) {
    diag("media: classroom server " + shownAddress(url) + " refused: it must be a wss:// address (ws:// only on loopback)");
    *notice = "this classroom needs a classroom server, and the one set up for this web page is not a safe address";
    return s;
  }
  s.serverUrl = url;
  std::string turn = setting("turn");
  if (!turn.empty()) {
    // turns:HOST:PORT (turn: only to this machine's loopback), as the desktop takes it.
    size_t colon = turn.find(':'), port = turn.rfind(':');
    // Splits at the first and last colon: "turns:host:5349" has them at 5 and 10, giving "turns",
    // "host" and "5349". With a single colon the two positions coincide, host and digits stay
    // empty, and the form is refused.
    std::string scheme = turn.substr(0, colon), host = port > colon ? turn.substr(colon + 1, port - colon - 1) : "";
    std::string digits = port > colon ? turn.substr(port + 1) : "";
    bool form = !host.empty() && host.find_first_of("/@?#") == std::string::npos && !digits.empty() &&
                digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos;
    bool safe = form && (scheme == "turns" || (scheme == "turn" && loopbackHost(host)));
    if (safe) {
      // User and password are asked for only once the address has been accepted.
      s.turnUrl = turn;
      s.turnUser = setting("turnUser");
      s.turnPassword = setting("turnPassword");
    } else {
      diag("media: TURN server " + turn + " refused: not of the form turns:HOST:PORT");
    }
  }
  return s;
}

std::unique_ptr<MediaService> makePageMedia(const WebClassroomSettings& settings) {
  return std::make_unique<PageMedia>(settings);
}

// Only the address is kept, so the stage must live as long as placeVideoViews may run.
void placeVideoViewsOver(WebStage& stage) { host = &stage; }

void placeVideoViews() {
  if (!host) return;
  for (auto& [id, place] : views()) {
    auto view = place.view.lock();
    if (!view) continue;
    Stage* stage = view->stage();
    bool shown = stage != nullptr && view->visible();
    // A display counts as shown only when it is on a stage and it and every ancestor are visible.
    for (const DisplayObject* o = view->parent(); shown && o; o = o->parent()) shown = o->visible();
    Rect r = shown ? host->stageToCss(view->bounds(stage)) : Rect{};
    // The page is told only of changes. A hidden display has an empty box, so moving it while
    // hidden sends nothing.
    if (shown == place.shown && r.x == place.last.x && r.y == place.last.y && r.width == place.last.width &&
        r.height == place.last.height)
      continue;
    place.shown = shown;
    place.last = r;
    saltlab_classroom_view_place(id, r.x, r.y, r.width, r.height, shown ? 1 : 0);
  }
}

void reportClassroom(int connection, const std::string& status, const std::string& detail, double retryInMs) {
  // A report may come after its connection has ended; the id is then not found and the report is
  // dropped.
  auto c = connections().find(connection);
  if (c != connections().end()) c->second->status(status, detail, retryInMs);
}

void reportDevices(int connection, bool camera, bool microphone, const std::string& note) {
  auto c = connections().find(connection);
  if (c != connections().end()) c->second->devices(camera, microphone, note);
}

}  // namespace saltlab

extern "C" {

// Null is replaced first, because a std::string must not be made from a null pointer.
EMSCRIPTEN_KEEPALIVE void saltlab_classroom_report(int connection, const char* status, const char* detail, double retryInMs) {
  saltlab::reportClassroom(connection, status ? status : "", detail ? detail : "", retryInMs);
}

EMSCRIPTEN_KEEPALIVE void saltlab_classroom_devices(int connection, int camera, int microphone, const char* note) {
  saltlab::reportDevices(connection, camera != 0, microphone != 0, note ? note : "");
}

}  // extern "C"
