// Where a serverless media group meets, and which of the datagrams heard
// there a receiver lets through. No toolkit here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/media_wire.h"

namespace saltlab::media {

// A group's meeting place: a multicast address of the local scope
// (239.255.0.0/16, never in 239.255.255.x where the discovery protocols of
// the local network live) and two ports, all derived from the group name
// alone, so every participant finds the same ones without a server. The
// derivation is part of the protocol: changing it splits old and new peers.
struct GroupAddress {
  uint32_t address = 0;  // IPv4, host order
  uint16_t videoPort = 0;
  uint16_t audioPort = 0;
  std::string text() const;  // dotted address
  uint16_t port(Kind kind) const { return kind == Kind::Video ? videoPort : audioPort; }
};
GroupAddress groupAddress(std::string_view groupName);

// What becomes of one received datagram.
enum class Verdict {
  Accepted,
  Malformed,      // not one of ours, or broken
  WrongPort,      // a kind that does not belong on the port it came in on
  ForeignGroup,   // another group's
  ForeignStream,  // not the stream being played (or nothing is played yet)
  Own,            // sent by this participant
  OtherPeer,      // a second publisher while the one shown is still heard
  Late,           // not newer than the last accepted of its sender and kind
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
  std::optional<uint64_t> followed() const { return peer_; }

 private:
  double silenceMs_;
  std::optional<uint64_t> peer_;
  double lastHeard_ = 0;
};

// Decides for one playing stream which datagrams reach its decoders. With
// several publishers it follows one peer at a time (FollowedPeer above).
// Within the followed peer, a datagram must
// be newer (by its sequence, modulo 2^32) than the last accepted of its kind:
// duplicates and late ones are dropped. Not thread-safe; the caller locks.
class IncomingFilter {
 public:
  IncomingFilter(std::string group, uint64_t self, double silenceMs = 2000);
  // The stream name to let through (none at first: nothing passes).
  void play(std::string stream) { stream_ = std::move(stream); }
  // `payload` gets the RTP packet of an accepted datagram.
  Verdict admit(std::span<const uint8_t> datagram, Kind port, double nowMs, std::span<const uint8_t>* payload);
  std::optional<uint64_t> followed() const { return peer_.followed(); }

 private:
  std::string group_, stream_;
  uint64_t self_;
  FollowedPeer peer_;
  std::optional<uint32_t> lastSequence_[2];
};

}  // namespace saltlab::media
