// The signalling messages of the classroom server: a media server's JSON API
// over a WebSocket ("janus-protocol"), and its video-room plugin. What comes
// from the server is checked field by field before anything acts on it;
// what goes to it is built here. No GStreamer, no sockets: the fuzzer builds
// this with the JSON library alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace saltlab::media {

// Larger messages are refused unread: an answer of ours carries two media
// descriptions of a few kilobytes and a room's list of publishers.
inline constexpr size_t kMaxServerMessage = 64 * 1024;
inline constexpr size_t kMaxSdp = 32 * 1024;
inline constexpr size_t kMaxPublishers = 64;
inline constexpr size_t kMaxText = 256;  // transactions, displays, reasons, candidates
// Identifiers the server hands out are whole numbers a JSON reader can hold
// exactly (below 2^53), never 0.
inline constexpr uint64_t kMaxId = (uint64_t(1) << 53) - 1;

// The video room a group meets in: a number from its name (FNV-1a, 64 bits,
// folded into 1 .. 2^53 - 1), so every participant finds the same room
// without asking anyone. The derivation is part of the protocol (a school's
// server configures the room by this number).
uint64_t roomOf(std::string_view groupName);

struct Publisher {
  uint64_t id = 0;
  std::string display;  // what it published under: our stream name
};

struct Jsep {
  enum class Type { Offer, Answer };
  Type type = Type::Offer;
  std::string sdp;
};

// What the video-room plugin said, from "plugindata": {"data": {...}}.
struct RoomData {
  enum class What { Joined, Event, Attached, Success, Destroyed, Other };
  What what = What::Other;
  uint64_t room = 0;
  uint64_t id = 0;         // joined: our publisher id; attached: the feed subscribed
  uint64_t privateId = 0;  // joined
  std::vector<Publisher> publishers;  // joined or event: publishers now in the room
  std::optional<uint64_t> unpublished, leaving;  // event: a publisher that stopped or left
  bool selfGone = false;   // event: "unpublished" or "leaving" is "ok", our own
  bool selfLeft = false;   // event: "leaving" is "ok": we are out of the room (kicked)
  bool configured = false, started = false;
  std::optional<bool> exists;  // success of "exists"
  int errorCode = 0;       // plugin error (0: none)
  std::string error;
};

struct ServerMessage {
  enum class Type { Success, Error, Ack, Event, WebrtcUp, Media, Hangup, SlowLink, Detached, Timeout, Trickle };
  Type type = Type::Ack;
  std::string transaction;  // empty when the server sent none
  uint64_t session = 0, sender = 0;
  uint64_t dataId = 0;      // success of create or attach: the new session or handle
  int errorCode = 0;        // error
  std::string reason;       // error or hangup
  std::optional<RoomData> room;
  std::optional<Jsep> jsep;
  std::string mediaType;    // media: "audio" or "video"
  bool receiving = false;   // media
};

// The message in `text`, or nothing (and why, in `why`): not JSON, not an
// object, oversized, a "janus" kind we do not know, or a field of the wrong
// type or out of its range. Fields we do not use are not looked at.
std::optional<ServerMessage> parseServerMessage(std::string_view text, std::string* why = nullptr);

// ---- what we send ----
// Each gives the message's JSON text; `session` and `handle` are 0 where
// the message has none.

std::string createSession(const std::string& transaction);
std::string keepalive(uint64_t session, const std::string& transaction);
std::string attachVideoRoom(uint64_t session, const std::string& transaction);
std::string detachHandle(uint64_t session, uint64_t handle, const std::string& transaction);

// Plugin requests on a handle.
std::string roomExists(uint64_t session, uint64_t handle, const std::string& transaction, uint64_t room);
// A room of our own for a group: VP8 and Opus, `publishers` at once, not
// listed, subscribers only with a publisher's private id. `pin` (when not
// empty) is asked of whoever joins; `secret` of whoever would edit, kick
// from or destroy the room.
std::string createRoom(uint64_t session, uint64_t handle, const std::string& transaction, uint64_t room,
                       const std::string& description, int publishers, const std::string& pin,
                       const std::string& secret);
// `pin`: the room's ("" for a room without one).
std::string joinAsPublisher(uint64_t session, uint64_t handle, const std::string& transaction, uint64_t room,
                            const std::string& pin);
// Sends our offer for what we publish under `display`.
std::string publish(uint64_t session, uint64_t handle, const std::string& transaction, bool audio, bool video,
                    const std::string& display, const std::string& offerSdp);
std::string unpublish(uint64_t session, uint64_t handle, const std::string& transaction);
std::string joinAsSubscriber(uint64_t session, uint64_t handle, const std::string& transaction, uint64_t room,
                             uint64_t feed, uint64_t privateId, const std::string& pin);
std::string startSubscription(uint64_t session, uint64_t handle, const std::string& transaction,
                              const std::string& answerSdp);
// One local ICE candidate, or (empty `candidate`) the end of them.
std::string trickle(uint64_t session, uint64_t handle, const std::string& transaction, int mlineIndex,
                    const std::string& candidate);

}  // namespace saltlab::media
