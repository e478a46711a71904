// Where a serverless media group meets, and which of the datagrams heard
// there a receiver lets through. No toolkit here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/services/media_wire.h"

namespace saltlab::media {

// A group's meeting place: a multicast address of the local scope
// (239.255.0.0/16, never in 239.255.255.x where the discovery protocols of
// the local network live) and two ports, all derived from the group name
// and the class code (`place`, from classKeys; 0 for the open class: the
// name alone), so every participant finds the same ones without a server.
// The derivation is part of the protocol: changing it splits old and new peers.
struct GroupAddress {
  uint32_t address = 0;  // IPv4, host order
  uint16_t videoPort = 0;
  uint16_t audioPort = 0;
  std::string text() const;  // dotted address
  uint16_t port(Kind kind) const { return kind == Kind::Video ? videoPort : audioPort; }
};
GroupAddress groupAddress(std::string_view groupName, uint64_t place = 0);

// What becomes of one received datagram.
enum class Verdict {
  Accepted,
  Forged,         // no valid seal of the class (or too large to have one): nothing of it was read
  Malformed,      // sealed, but not one of ours, or broken
  WrongPort,      // a kind that does not belong on the port it came in on
  ForeignGroup,   // another group's
  ForeignStream,  // not the stream being played (or nothing is played yet)
  Own,            // sent by this participant
  OtherPeer,      // a second publisher while the one shown is still heard
  Late,           // a sequence already taken, or too far from those of its sender and kind
  KeyFrameWanted,  // another participant asks this one for a key frame (it has just begun showing it)
};

// Which sequence numbers (per sender and kind, one more per datagram,
// modulo 2^32) are taken. Ahead of the newest seen by at most kAhead: taken
// (the ones between may still come). Behind it by less than kBehind and not
// seen yet: taken (came out of order); seen already: a replay, refused.
// Anything farther is refused, unless kRestartRun datagrams in a row
// continue from it (each one more than the one before) while nothing in the
// window has come for kRestartQuietMs: then the sender has started its count
// afresh, and the window moves there. So a datagram with a far sequence
// (forged, replayed from long ago, or the first of a restarted sender)
// changes nothing, and old datagrams replayed between live ones never move
// the window.
class SequenceWindow {
 public:
  static constexpr uint32_t kAhead = 1024;
  static constexpr uint32_t kBehind = 64;
  static constexpr int kRestartRun = 4;
  static constexpr double kRestartQuietMs = 250;
  bool take(uint32_t sequence, double nowMs);
  void reset() { *this = SequenceWindow(); }

 private:
  std::optional<uint32_t> newest_;
  uint64_t seen_ = 0;  // bit i: newest - i was taken
  std::optional<uint32_t> restart_;  // the last of a run far from the window
  int run_ = 0;
  double lastInWindow_ = 0;
};

// The remote view's rule with several publishers: it follows one peer at a
// time, the first heard, until nothing of it has been heard for `silenceMs`;
// then the next one heard takes its place. A peer known to have gone gives
// way at once. Not thread-safe; the caller locks.
class FollowedPeer {
 public:
  explicit FollowedPeer(double silenceMs) : silenceMs_(silenceMs) {}
  // Whether something of `peer` heard at `nowMs` belongs to the one
  // followed; `tookOver` tells when the peer has just become that one.
  bool follows(uint64_t peer, double nowMs, bool* tookOver = nullptr);
  // Something of the followed peer was let through at `nowMs`.
  void heard(double nowMs) { lastHeard_ = nowMs; }
  void gone(uint64_t peer) {
    if (peer_ == peer) peer_.reset();
  }
  // Lets go of the followed peer once it has been silent for `silenceMs`
  // at `nowMs`, with nothing else heard; whether it did.
  bool expire(double nowMs) {
    if (!peer_ || nowMs - lastHeard_ < silenceMs_) return false;
    peer_.reset();
    return true;
  }
  std::optional<uint64_t> followed() const { return peer_; }

 private:
  double silenceMs_;
  std::optional<uint64_t> peer_;
  double lastHeard_ = 0;
};

// Decides for one playing stream which datagrams reach its decoders. A
// datagram whose seal `sealed` refuses is dropped before anything of it is
// read. With several publishers it follows one peer at a time (FollowedPeer
// above). Within the followed peer, each kind's sequence numbers go through
// a SequenceWindow: replays and strays are dropped. Not thread-safe; the
// caller locks.
class IncomingFilter {
 public:
  using SealCheck = std::function<bool(std::span<const uint8_t> datagram)>;
  IncomingFilter(std::string group, uint64_t self, SealCheck sealed, double silenceMs = 2000);
  // The stream name to let through (none at first: nothing passes).
  void play(std::string stream) { stream_ = std::move(stream); }
  // `payload` gets the RTP packet of an accepted datagram.
  Verdict admit(std::span<const uint8_t> datagram, Kind port, double nowMs, std::span<const uint8_t>* payload);
  std::optional<uint64_t> followed() const { return peer_.followed(); }
  // See FollowedPeer::expire.
  bool expire(double nowMs) { return peer_.expire(nowMs); }
  // The peer that became the one followed since the last call, if one did:
  // it is asked for a key frame, so its picture shows without waiting for
  // its next one.
  std::optional<uint64_t> takeNewlyFollowed() { return std::exchange(newlyFollowed_, std::nullopt); }

 private:
  std::string group_, stream_;
  uint64_t self_;
  SealCheck sealed_;
  FollowedPeer peer_;
  SequenceWindow sequences_[2];
  std::optional<uint64_t> newlyFollowed_;
};

}  // namespace saltlab::media
