/*
 * Translates between the media server's JSON and C++ values, in both directions, and keeps no
 * state between calls. An incoming text passes checks of size, syntax and kind; its fields are
 * then read through a checking reader, and the plugin and session-description parts go to helpers
 * of their own. A failed check yields no message at all rather than a partial one. Outgoing
 * requests start from a common envelope, gain a body where the plugin is addressed, and are
 * written as compact text. The caller supplies session, handle and transaction each time.
 */
#include "platform/services/janus_messages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace saltlab::media {

namespace {

// Sent when attaching and demanded back in plugindata, so both directions must agree on it.
constexpr const char* kPlugin = "janus.plugin.videoroom";

// Reads fields of one object and remembers the first that was wrong.
class Fields {
 public:
  // Holds the object by reference, so it must outlive this reader; callers keep it in a named
  // variable. `why` may be null. `where` is put before the key: "publisher " and "id" give
  // "publisher id: missing".
  Fields(const QJsonObject& object, std::string* why, std::string where) : o_(object), why_(why), where_(std::move(where)) {}

  // Reading goes on after a failure, with 0, empty or absent values standing in, so results count
  // only once this has been checked.
  bool ok() const { return ok_; }
  bool has(const char* key) const { return o_.contains(QLatin1String(key)); }

  // A server identifier, 1 .. kMaxId; 0 when absent and not required.
  uint64_t id(const char* key, bool required = false) {
    QJsonValue v = o_.value(QLatin1String(key));
    if (v.isUndefined()) return required ? fail(key, "missing"), 0 : 0;
    // A fraction or a non-number yields the default -1 and fails the range test. 9007199254740991
    // is accepted, 9007199254740992 is refused. JSON null counts as present, so it is refused too.
    qint64 n = v.toInteger(-1);
    if (!v.isDouble() || n < 1 || uint64_t(n) > kMaxId) return fail(key, "not an identifier"), 0;
    return uint64_t(n);
  }

  int integer(const char* key) {
    QJsonValue v = o_.value(QLatin1String(key));
    if (v.isUndefined()) return 0;
    // The default lies outside the accepted range, so 1.5 is refused instead of being rounded.
    qint64 n = v.toInteger(INT64_MIN);
    if (!v.isDouble() || n < -1000000 || n > 1000000) return fail(key, "not a small whole number"), 0;
    return int(n);
  }

  std::string text(const char* key, size_t longest = kMaxText, bool required = false) {
    QJsonValue v = o_.value(QLatin1String(key));
    if (v.isUndefined()) {
      if (required) fail(key, "missing");
      return {};
    }
    if (!v.isString()) return fail(key, "not text"), std::string();
    std::string s = v.toString().toStdString();
    // The limit counts UTF-8 bytes, not characters: a text of 200 two-byte letters is 400 bytes
    // and exceeds kMaxText.
    if (s.size() > longest) return fail(key, "too long"), std::string();
    return s;
  }

  // Keeps an absent field apart from an explicit false, which matters for the answer to "exists".
  std::optional<bool> boolean(const char* key) {
    QJsonValue v = o_.value(QLatin1String(key));
    if (v.isUndefined()) return std::nullopt;
    if (!v.isBool()) return fail(key, "not true or false"), std::nullopt;
    return v.toBool();
  }

  std::optional<QJsonObject> object(const char* key, bool required = false) {
    QJsonValue v = o_.value(QLatin1String(key));
    if (v.isUndefined()) {
      if (required) fail(key, "missing");
      return std::nullopt;
    }
    if (!v.isObject()) return fail(key, "not an object"), std::nullopt;
    return v.toObject();
  }

  QJsonValue raw(const char* key) const { return o_.value(QLatin1String(key)); }

  void fail(const char* key, const char* what) {
    // The first failure keeps its reason; later ones from the same reader do not overwrite it.
    if (!ok_) return;
    ok_ = false;
    if (why_) *why_ = where_ + key + ": " + what;
  }

 private:
  const QJsonObject& o_;
  std::string* why_;
  std::string where_;
  bool ok_ = true;
};

// "unpublished" or "leaving": a publisher's id, or "ok" for ourselves.
void departure(Fields& f, const char* key, std::optional<uint64_t>& who, bool& self) {
  // An absent key changes nothing. "ok" sets `self`, and 7 sets `who` to 7. Any other value fails
  // in id() and leaves `who` at 0, so the caller must check ok() before using it.
  QJsonValue v = f.raw(key);
  if (v.isUndefined()) return;
  if (v.isString() && v.toString() == "ok") {
    self = true;
    return;
  }
  who = f.id(key);
}

// A missing list is fine and adds nothing. On failure `out` may already hold earlier entries, so
// the caller has to discard it, as roomData does.
bool publishers(const QJsonValue& v, std::vector<Publisher>& out, std::string* why) {
  if (v.isUndefined()) return true;
  // The count is checked before any entry is read: 64 entries pass, 65 are refused.
  if (!v.isArray() || v.toArray().size() > qsizetype(kMaxPublishers)) {
    if (why) *why = "publishers: not a list of at most " + std::to_string(kMaxPublishers);
    return false;
  }
  for (const QJsonValue& entry : v.toArray()) {
    if (!entry.isObject()) {
      if (why) *why = "publishers: an entry is not an object";
      return false;
    }
    QJsonObject o = entry.toObject();
    Fields f(o, why, "publisher ");
    Publisher p{.id = f.id("id", true), .display = f.text("display")};
    if (!f.ok()) return false;
    out.push_back(std::move(p));
  }
  return true;
}

std::optional<RoomData> roomData(const QJsonObject& pluginData, std::string* why) {
  Fields outer(pluginData, why, "plugindata ");
  if (outer.text("plugin", kMaxText, true) != kPlugin) {
    // A missing plugin name has already left its own reason; only a wrong name needs this one.
    if (outer.ok() && why) *why = "plugindata plugin: not the video room";
    return std::nullopt;
  }
  auto data = outer.object("data", true);
  if (!data) return std::nullopt;
  Fields f(*data, why, "videoroom ");
  RoomData r;
  std::string what = f.text("videoroom");
  // An unknown word becomes Other and does not refuse the message, unlike an unknown "janus" kind.
  r.what = what == "joined"      ? RoomData::What::Joined
           : what == "event"     ? RoomData::What::Event
           : what == "attached"  ? RoomData::What::Attached
           : what == "success"   ? RoomData::What::Success
           : what == "destroyed" ? RoomData::What::Destroyed
                                 : RoomData::What::Other;
  r.room = f.id("room");
  r.id = f.id("id");
  r.privateId = f.id("private_id");
  departure(f, "unpublished", r.unpublished, r.selfGone);
  bool left = false;
  // Leaving also ends our publishing, so "leaving": "ok" sets both selfLeft and selfGone, while
  // "unpublished": "ok" sets selfGone alone.
  departure(f, "leaving", r.leaving, left);
  r.selfLeft = left;
  r.selfGone |= left;
  r.configured = f.text("configured") == "ok";
  r.started = f.text("started") == "ok";
  r.exists = f.boolean("exists");
  r.errorCode = f.integer("error_code");
  r.error = f.text("error");
  if (!f.ok()) return std::nullopt;
  // id() gives 0 for an absent field and never accepts a 0 that was sent, so 0 here means missing.
  if (r.what == RoomData::What::Joined && (r.room == 0 || r.id == 0)) {
    if (why) *why = "videoroom joined: without room or id";
    return std::nullopt;
  }
  if (!publishers(data->value("publishers"), r.publishers, why)) return std::nullopt;
  return r;
}

std::optional<Jsep> jsep(const QJsonObject& o, std::string* why) {
  Fields f(o, why, "jsep ");
  std::string type = f.text("type", kMaxText, true);
  std::string sdp = f.text("sdp", kMaxSdp, true);
  if (!f.ok()) return std::nullopt;
  if (type != "offer" && type != "answer") {
    if (why) *why = "jsep type: neither offer nor answer";
    return std::nullopt;
  }
  // "Required" only demands that the key is there; an empty string gets past text() and is caught
  // here.
  if (sdp.empty()) {
    if (why) *why = "jsep sdp: empty";
    return std::nullopt;
  }
  return Jsep{type == "offer" ? Jsep::Type::Offer : Jsep::Type::Answer, std::move(sdp)};
}

struct Kind {
  const char* name;
  ServerMessage::Type type;
};
// The kinds of message accepted from the server. A kind without an entry here is refused whole, so
// a new one needs both a ServerMessage::Type and a row.
const Kind kKinds[] = {
    {"success", ServerMessage::Type::Success}, {"error", ServerMessage::Type::Error},
    {"ack", ServerMessage::Type::Ack},         {"event", ServerMessage::Type::Event},
    {"webrtcup", ServerMessage::Type::WebrtcUp}, {"media", ServerMessage::Type::Media},
    {"hangup", ServerMessage::Type::Hangup},   {"slowlink", ServerMessage::Type::SlowLink},
    {"detached", ServerMessage::Type::Detached}, {"timeout", ServerMessage::Type::Timeout},
    {"trickle", ServerMessage::Type::Trickle},
};

std::string text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// The common envelope. A session or handle of 0 is left out, not sent as 0. Identifiers up to
// kMaxId fit the signed type that Qt's JSON values take.
QJsonObject base(const char* kind, uint64_t session, uint64_t handle, const std::string& transaction) {
  QJsonObject o{{"janus", kind}, {"transaction", QString::fromStdString(transaction)}};
  if (session) o["session_id"] = qint64(session);
  if (handle) o["handle_id"] = qint64(handle);
  return o;
}

// Wraps a plugin request for a handle. Without `jsepType` no session description is attached and
// `sdp` is ignored.
std::string message(uint64_t session, uint64_t handle, const std::string& transaction, const QJsonObject& body,
                    const char* jsepType = nullptr, const std::string& sdp = {}) {
  QJsonObject o = base("message", session, handle, transaction);
  o["body"] = body;
  if (jsepType) o["jsep"] = QJsonObject{{"type", jsepType}, {"sdp", QString::fromStdString(sdp)}};
  return text(o);
}

}  // namespace

uint64_t roomOf(std::string_view groupName) {
  uint64_t h = 14695981039346656037ull;
  // Bytes are taken as unsigned: sign extension would give names with non-ASCII letters another
  // room on platforms where char is signed. Upper and lower case give different rooms.
  for (unsigned char c : groupName) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Shifting by 53 brings the top 11 bits down onto the lowest 11 before the mask cuts them off,
  // so they still affect the number. A result of 0 is no valid identifier and becomes 1.
  uint64_t room = (h ^ (h >> 53)) & kMaxId;
  return room ? room : 1;
}

std::optional<ServerMessage> parseServerMessage(std::string_view text, std::string* why) {
  // Checked before the parser sees the text: 65536 bytes pass, 65537 do not.
  if (text.size() > kMaxServerMessage) {
    if (why) *why = "oversized (" + std::to_string(text.size()) + " bytes)";
    return std::nullopt;
  }
  QJsonParseError error{};
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error);
  if (error.error != QJsonParseError::NoError) {
    if (why) *why = "not JSON: " + error.errorString().toStdString();
    return std::nullopt;
  }
  if (!doc.isObject()) {
    if (why) *why = "not a JSON object";
    return std::nullopt;
  }
  QJsonObject o = doc.object();
  Fields f(o, why, "");
  std::string kind = f.text("janus", kMaxText, true);
  // Stops here so that a missing "janus" is reported as missing, not as an unexpected empty kind.
  if (!f.ok()) return std::nullopt;
  const Kind* k = nullptr;
  for (auto& candidate : kKinds)
    if (kind == candidate.name) k = &candidate;
  if (!k) {
    // The kind may be up to 256 bytes long, so the report quotes only its first 32.
    if (why) *why = "unexpected kind of message \"" + kind.substr(0, 32) + "\"";
    return std::nullopt;
  }
  ServerMessage m;
  m.type = k->type;
  // A bad value in these fields is only noted in `f`; the ok() checks further down refuse the
  // message.
  m.transaction = f.text("transaction");
  m.session = f.id("session_id");
  m.sender = f.id("sender");
  if (auto data = f.object("data")) {
    Fields d(*data, why, "data ");
    m.dataId = d.id("id");
    if (!d.ok()) return std::nullopt;
  }
  // These are errors of the server itself. The plugin's own errors arrive inside plugindata and
  // end up in RoomData.
  if (m.type == ServerMessage::Type::Error) {
    auto e = f.object("error", true);
    if (!e) return std::nullopt;
    Fields ef(*e, why, "error ");
    m.errorCode = ef.integer("code");
    m.reason = ef.text("reason");
    if (!ef.ok()) return std::nullopt;
  }
  if (m.type == ServerMessage::Type::Hangup) m.reason = f.text("reason");
  if (m.type == ServerMessage::Type::Media) {
    m.mediaType = f.text("type");
    m.receiving = f.boolean("receiving").value_or(false);
  }
  // An event must carry plugindata. For other kinds it is optional but checked just as strictly
  // when present, as in a success that answers a plugin request.
  auto pluginData = f.object("plugindata", m.type == ServerMessage::Type::Event);
  if (!f.ok()) return std::nullopt;
  // The assignment is meant: it stores the parsed part and tests in one step whether there is one.
  if (pluginData && !(m.room = roomData(*pluginData, why))) return std::nullopt;
  if (auto j = f.object("jsep")) {
    if (!(m.jsep = jsep(*j, why))) return std::nullopt;
  }
  // A "jsep" that is not an object reads as absent above; this last check keeps it from passing as
  // a message without one.
  if (!f.ok()) return std::nullopt;
  return m;
}

std::string createSession(const std::string& transaction) { return text(base("create", 0, 0, transaction)); }

std::string keepalive(uint64_t session, const std::string& transaction) {
  return text(base("keepalive", session, 0, transaction));
}

std::string attachVideoRoom(uint64_t session, const std::string& transaction) {
  QJsonObject o = base("attach", session, 0, transaction);
  o["plugin"] = kPlugin;
  return text(o);
}

std::string detachHandle(uint64_t session, uint64_t handle, const std::string& transaction) {
  return text(base("detach", session, handle, transaction));
}

std::string roomExists(uint64_t session, uint64_t handle, const std::string& transaction, uint64_t room) {
  return message(session, handle, transaction, {{"request", "exists"}, {"room", qint64(room)}});
}

std::string createRoom(uint64_t session, uint64_t handle, const std::string& transaction, uint64_t room,
                       const std::string& description, int publishers, const std::string& pin,
                       const std::string& secret) {
  // The room requires a private id of subscribers, so joinAsSubscriber has to send the one
  // received on joining as publisher. Pin and secret are added only when set, so an empty string
  // is not sent as a password.
  QJsonObject body{{"request", "create"},
                   {"room", qint64(room)},
                   {"description", QString::fromStdString(description)},
                   {"publishers", publishers},
                   {"is_private", true},
                   {"require_pvtid", true},
                   {"permanent", false},
                   {"bitrate", 256000},
                   {"fir_freq", 1},
                   {"audiocodec", "opus"},
                   {"videocodec", "vp8"}};
  if (!pin.empty()) body["pin"] = QString::fromStdString(pin);
  if (!secret.empty()) body["secret"] = QString::fromStdString(secret);
  return message(session, handle, transaction, body);
}

std::string joinAsPublisher(uint64_t session, uint64_t handle, const std::string& transaction, uint64_t room,
                            const std::string& pin) {
  // Joining publishes nothing yet: the display name and the offer follow in publish().
  QJsonObject body{{"request", "join"}, {"ptype", "publisher"}, {"room", qint64(room)}};
  if (!pin.empty()) body["pin"] = QString::fromStdString(pin);
  return message(session, handle, transaction, body);
}

std::string publish(uint64_t session, uint64_t handle, const std::string& transaction, bool audio, bool video,
                    const std::string& display, const std::string& offerSdp) {
  return message(session, handle, transaction,
                 {{"request", "publish"}, {"audio", audio}, {"video", video}, {"display", QString::fromStdString(display)}},
                 "offer", offerSdp);
}

std::string unpublish(uint64_t session, uint64_t handle, const std::string& transaction) {
  return message(session, handle, transaction, {{"request", "unpublish"}});
}

std::string joinAsSubscriber(uint64_t session, uint64_t handle, const std::string& transaction, uint64_t room,
                             uint64_t feed, uint64_t privateId, const std::string& pin) {
  // The list of streams names a single feed, so each request subscribes to one publisher.
  QJsonObject body{{"request", "join"},
                   {"ptype", "subscriber"},
                   {"room", qint64(room)},
                   {"streams", QJsonArray{QJsonObject{{"feed", qint64(feed)}}}}};
  // Left out when 0, which is what the parser gives when the server sent none.
  if (privateId) body["private_id"] = qint64(privateId);
  if (!pin.empty()) body["pin"] = QString::fromStdString(pin);
  return message(session, handle, transaction, body);
}

std::string startSubscription(uint64_t session, uint64_t handle, const std::string& transaction,
                              const std::string& answerSdp) {
  // Carries our answer to the server's offer, where publish() carries an offer of our own.
  return message(session, handle, transaction, {{"request", "start"}}, "answer", answerSdp);
}

std::string trickle(uint64_t session, uint64_t handle, const std::string& transaction, int mlineIndex,
                    const std::string& candidate) {
  QJsonObject o = base("trickle", session, handle, transaction);
  // An empty candidate becomes {"completed": true}, and `mlineIndex` is then unused. Otherwise the
  // index tells which media section of the description the candidate belongs to.
  if (candidate.empty()) o["candidate"] = QJsonObject{{"completed", true}};
  else o["candidate"] = QJsonObject{{"candidate", QString::fromStdString(candidate)}, {"sdpMLineIndex", mlineIndex}};
  return text(o);
}

}  // namespace saltlab::media
